#pragma once
// The friction coefficients that the collision response uses; it takes part
// in no list.

#include <cstdint>

#include "zaxel/Component.h"

class FrictionComponent : public Component {
 public:
  static constexpr uint32_t kCompID = 104;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  const char* GetTypeName() const override { return "Friction Component"; }

  float Static = 0.0f;
  float Kinetic = 0.0f;
};
