#pragma once
// Integrates the owner's position and velocity from the force accumulated
// for the step. Every step ends by setting the force to a linear damping of
// the new velocity, to which the next step's forces add.

#include <cstdint>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class MassComponent;
class PositionalCog;
class QuadTreeComp;

class MobileComponent : public Component {
 public:
  static constexpr uint32_t kCompID = 100;
  // Force per unit of velocity that every step starts with, against it.
  static constexpr float kDamping = 8.0f;

  ~MobileComponent() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Takes the owner's mass and quad-tree components and joins the module.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Mobile Component"; }

  void Step(float dt);

  PositionalCog* GetBody() const { return mBody; }
  MassComponent* GetMass() const { return mMass; }

  Vector3 Force;

 private:
  PositionalCog* mBody = nullptr;
  MassComponent* mMass = nullptr;
  QuadTreeComp* mQuadTree = nullptr;
};
