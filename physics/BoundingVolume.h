#pragma once
// The sphere that colliders test: a radius round the owner's position offset
// by CenterMass. Its policy must be below MAX_POLICY; nothing else reads it.

#include <cstdint>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class BoundingVolume : public Component {
 public:
  static constexpr uint32_t kCompID = 200;
  static constexpr uint32_t MAX_POLICY = 2;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // A policy of MAX_POLICY or more is fatal.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Bounding Volume Component"; }

  Vector3 CenterMass;
  float BoundingRadius = 1.0f;
  uint32_t policy = 0;
};
