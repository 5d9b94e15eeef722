#include "physics/PhysicsZaxel.h"

namespace {

PhysicsZaxel* gInstance = nullptr;

}  // namespace

PhysicsZaxel::PhysicsZaxel() = default;

PhysicsZaxel::~PhysicsZaxel() {
  if (gInstance == this) gInstance = nullptr;
}

PhysicsZaxel* PhysicsZaxel::Instance() { return gInstance; }

Zaxel* CreatePhysicsZaxel() {
  gInstance = new PhysicsZaxel();
  return gInstance;
}

void PhysicsZaxel::Start() {}

void PhysicsZaxel::ShutDown() {}

void PhysicsZaxel::RegisterTypes() {}

void PhysicsZaxel::Update() {}

void PhysicsZaxel::Reset() {}

void PhysicsZaxel::ClearSpatialData() {}
