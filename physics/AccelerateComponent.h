#pragma once
// A constant acceleration, plus the module's gravity when UseGravity is set,
// added to the Mobile Component's force in proportion to the mass, so that
// the acceleration does not depend on it.

#include <cstdint>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class MobileComponent;
class PositionalCog;

class AccelerateComponent : public Component {
 public:
  static constexpr uint32_t kCompID = 103;

  ~AccelerateComponent() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Accelerate Component"; }

  // Nothing while the owner is at rest or without a Mobile Component.
  void Step();

  Vector3 Accel;
  bool UseGravity = true;

 private:
  PositionalCog* mBody = nullptr;
  MobileComponent* mMobile = nullptr;
};
