#pragma once
// The select component (CompID 302): makes a cog a unit the players can
// see, select and own. Only ObjectName is streamed; the owning player and
// the kind are set by the game controller and the unit at run time.

#include <cstdint>
#include <string>

#include "zaxel/Component.h"

class SelectComp : public Component {
 public:
  static constexpr uint32_t kCompID = 302;
  // Kinds of unit.
  static constexpr int kResource = 2;
  static constexpr int kBasePoint = 4;
  static constexpr int kBase = 8;
  static constexpr int kQueen = 16;
  static constexpr int kResourceSpawner = 32;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // The display name: the component has no fixed type name.
  const char* GetTypeName() const override { return ObjectName.c_str(); }

  std::string ObjectName;
  // The owning player; 0 is the neutral player.
  int player = 0;
  // Named functions called on the owner when it is selected (with the
  // selecting player's number) and deselected.
  std::string OnSelect = "OnSelect";
  std::string OnDeselect = "OnDeselect";
  int kind = 0;
};
