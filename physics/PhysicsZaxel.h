#pragma once

#include "zaxel/Zaxel.h"

class PhysicsZaxel : public Zaxel {
 public:
  PhysicsZaxel();
  ~PhysicsZaxel() override;

  static PhysicsZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  const char* GetName() const override { return "Physics Zaxel"; }
  const char* GetTypeName() const override { return "Physics"; }

  // Clears the height map and the quad tree (the core's shutdown).
  static void ClearSpatialData();
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreatePhysicsZaxel();
