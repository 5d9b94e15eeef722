#pragma once
// Makes a cog a sphere that collides with other colliders, the terrain and
// the world's walls. The physics step runs the collider of every moving
// object: it finds the spheres that overlap its own, tells its owner about
// each contact by name ("CollideObj" for objects, "Collide" for terrain and
// walls), pushes the owner out of the overlap and applies an impulse with
// restitution and friction to both bodies. An object that hits the terrain
// slower than the module's MinSpeed comes to rest.

#include <cstddef>
#include <cstdint>

#include "physics/Plane.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class AccelerateComponent;
class BoundingVolume;
class FrictionComponent;
class MassComponent;
class MobileComponent;
class PositionalCog;
class QuadTreeComp;
class RotateComponent;

// The result of a test: where the tested owner must go so that the shapes
// just touch, the contact point, and the unit normal toward the tested body.
struct Contact {
  Vector3 correctedPosition;
  Vector3 point;
  Vector3 normal;
};

class Collider : public Component {
 public:
  static constexpr uint32_t kCompID = 101;

  ~Collider() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Takes the owner's motion, bounding, friction, mass, rotate and quad-tree
  // components and joins the moving list (with a Mobile Component) or the
  // static list.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Collider"; }

  // One collision step of a moving collider.
  virtual void Step();

  bool TestSphere(const Collider& other, Contact& contact) const;
  bool TestPlane(const Plane& plane, Contact& contact) const;
  // Moves the owner to the corrected position and, while the bodies
  // approach, applies the impulses; other is null for terrain and walls.
  void Respond(const Contact& contact, Collider* other);
  Vector3 VelocityAt(const Vector3& point) const;
  void ApplyImpulse(const Vector3& impulse, const Vector3& point);
  float EffectiveInverseMass(const Collider* other, const Vector3& direction, const Vector3& point) const;

  bool IsMoving() const { return mMobile != nullptr; }
  PositionalCog* GetBody() const { return mBody; }
  BoundingVolume* GetBoundingVolume() const { return mBounding; }
  QuadTreeComp* GetQuadTreeComp() const { return mQuadTree; }

  float Restitution = 1.0f;
  bool CollideWithHeightmap = true;

 private:
  void CollideWithQuadTree();
  struct CandidateScan;
  static void ScanCandidates(void* context, QuadTreeComp* const* candidates, size_t count);
  // TestSphere's first test, cheap enough for every candidate: true when the
  // spheres are surely apart, and TestSphere then fails too.
  inline bool SurelyApart(const Collider& other) const;
  // The same for a sphere of that radius at that position.
  static inline bool SurelyApart(float radius, const Vector3& position, const Collider& other);
  // Bit k set when candidate k of four is not own and has a collider that
  // SurelyApart would not rule out.
  static inline int CandidatesNear(QuadTreeComp* const* four, const QuadTreeComp* own, float radius,
                                   const Vector3& position);
  void CollideWithLists();
  void CollideWithObject(Collider* other);
  void CollideWithTerrain();
  // No gravity acts on the owner (it has no accelerate component, or one
  // without gravity).
  bool Floats() const;
  void CollideWithWalls();
  void ApplyFriction(Collider* other, const Vector3& normal, const Vector3& point, float normalImpulse);
  void ComeToRest();
  void SendCollideObj(const Collider& other, const Contact& contact);
  void SendCollide(const Contact& contact);

  PositionalCog* mBody = nullptr;
  BoundingVolume* mBounding = nullptr;
  MobileComponent* mMobile = nullptr;
  FrictionComponent* mFriction = nullptr;
  MassComponent* mMass = nullptr;
  RotateComponent* mRotate = nullptr;
  QuadTreeComp* mQuadTree = nullptr;
  AccelerateComponent* mAccelerate = nullptr;
};
