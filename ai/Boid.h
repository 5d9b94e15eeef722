#pragma once
// One boid of a flock: plain data shared by the flock controller, the boid
// renderer and the dead-boid component. Spare records are recycled through
// the one process-wide BoidPool.

#include <list>

#include "zaxel/ZaxelMath.h"

struct Boid {
  Vector3 position;
  // Direction of travel, unit length in steady state.
  Vector3 heading;
  float speed = 0.0f;
  // Formation point, or the launch target of a hurled boid.
  Vector3 target;
  // The boid renderer's particle accumulator; 1.0 makes it emit at once.
  float emitTimer = 0.0f;
  // Cosine between the heading and the direction to the current aim.
  float aimDot = 0.0f;
  float aimDistance = 0.0f;
  // Physics steps since the boid died.
  unsigned deadFrames = 0;
};

using BoidList = std::list<Boid*>;

// The spare boids, shared by every flock. Flocks take from its end before
// they allocate; dead boids whose fall is over are appended.
class BoidPool {
 public:
  static BoidList& Spare();
  // Deletes every spare boid and empties the pool.
  static void FreeAll();
};
