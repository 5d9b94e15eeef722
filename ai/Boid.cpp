#include "ai/Boid.h"

namespace {

// Frees what is left at process exit.
struct SparePool {
  BoidList boids;
  ~SparePool() {
    for (Boid* boid : boids) delete boid;
  }
};

SparePool& Pool() {
  static SparePool pool;
  return pool;
}

}  // namespace

BoidList& BoidPool::Spare() { return Pool().boids; }

void BoidPool::FreeAll() {
  BoidList& boids = Pool().boids;
  for (Boid* boid : boids) delete boid;
  boids.clear();
}
