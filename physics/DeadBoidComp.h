#pragma once
// Makes the boids that the owner's flock killed fall: every physics step it
// moves each dead boid under gravity, stops it on the terrain (bouncing it
// with Restitution and sliding it against Kinetic friction until it lies
// still), and after DeadFrames steps hands it back to the spare pool.

#include <cstddef>
#include <cstdint>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class FlockController;
struct Boid;

class DeadBoidComp : public Component {
 public:
  static constexpr uint32_t kCompID = 107;

  ~DeadBoidComp() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Joins the module only when the owner has a flock controller; warns
  // otherwise.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "DeadBoid Comp"; }

  void Step(float dt);
  // False once the boid's time is over.
  bool UpdateBoid(Boid& boid, float dt);

  FlockController* GetFlock() const { return mFlock; }

  // Step updates the boids this many at a time.
  static constexpr size_t kBatch = 128;

  float Restitution = 0.5f;
  float Kinetic = 0.4f;
  float BoidMass = 1.0f;
  uint32_t DeadFrames = 200;

 private:
  // Updates count boids (at most kBatch) at once, each as UpdateBoid would;
  // alive[k] is its result for boid k.
  void UpdateBatch(Boid* const* boids, size_t count, bool* alive, float dt) const;

  FlockController* mFlock = nullptr;
};
