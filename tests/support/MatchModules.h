#pragma once
// The modules of a match without sound or input: the real graphics,
// physics, AI, network and logic modules, stand-ins for the rest. Needs no
// test framework.

#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/LogicZaxel.h"
#include "physics/PhysicsZaxel.h"
#include "support/StubModules.h"

namespace test {

inline ModuleFactories MatchModules() {
  ModuleFactories factories = StubModules();
  factories.graphics = &CreateGraphicsZaxel;
  factories.physics = &CreatePhysicsZaxel;
  factories.ai = &CreateAIZaxel;
  factories.network = &CreateNetworkZaxel;
  factories.logic = &CreateLogicZaxel;
  return factories;
}

}  // namespace test
