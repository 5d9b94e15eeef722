#pragma once
// Turns the owner's orientation by an angular velocity that a constant
// torque changes every step. The inertia is that of a solid sphere of the
// owner's mass and radius 1.

#include <cstdint>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class MassComponent;
class PositionalCog;

class RotateComponent : public Component {
 public:
  static constexpr uint32_t kCompID = 106;

  RotateComponent();
  ~RotateComponent() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Takes the mass, sets the unit-sphere inertia and starts turning at
  // Momentum.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Rotate Component"; }

  // Diagonal inertia 0.4 * MassVal * r^2 and its inverse (zero for a body
  // without mass, which then never turns).
  void SetSphereInertia(float radius);
  // R * inverse inertia * R^T for the owner's orientation R.
  Matrix WorldInverseInertia() const;
  void Step(float dt);

  const Matrix& GetInertia() const { return mInertia; }
  const Matrix& GetInverseInertia() const { return mInverseInertia; }

  Vector3 AngularVelocity;
  // Never consumed: it acts in every step.
  Vector3 Torque;
  // The angular velocity the component starts with.
  Vector3 Momentum;

 private:
  PositionalCog* mBody = nullptr;
  MassComponent* mMass = nullptr;
  Matrix mInertia;
  Matrix mInverseInertia;
};
