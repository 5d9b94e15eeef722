#pragma once
// The Ability Info component ("Ability Info", CompID 46): the look of a
// queen's attack formation, the mesh its attacking boids form and how fast
// that formation spins. Its creator is registered by the AI module.

#include <cstdint>
#include <string>

#include "zaxel/Component.h"

class AbilityInfo : public Component {
 public:
  static constexpr uint32_t kCompID = 46;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  const char* GetTypeName() const override { return "Ability Info"; }

  // A shape-mesh file name.
  std::string AttackingMesh;
  // Radians per second; 0 holds the formation facing the enemy.
  float AttackingMeshRotationSpeed = 0.0f;
};
