#pragma once
// Drag: takes Scalar times the owner's velocity off the Mobile Component's
// force, also while the owner is at rest.

#include <cstdint>

#include "zaxel/Component.h"

class MobileComponent;
class PositionalCog;

class AirResistanceComponent : public Component {
 public:
  static constexpr uint32_t kCompID = 105;

  ~AirResistanceComponent() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Air Resistance Component"; }

  // Nothing without a Mobile Component.
  void Step();

  float Scalar = 0.0f;

 private:
  PositionalCog* mBody = nullptr;
  MobileComponent* mMobile = nullptr;
};
