#include "ai/AIZaxel.h"

namespace {

AIZaxel* gInstance = nullptr;

}  // namespace

AIZaxel::AIZaxel() = default;

AIZaxel::~AIZaxel() {
  if (gInstance == this) gInstance = nullptr;
}

AIZaxel* AIZaxel::Instance() { return gInstance; }

Zaxel* CreateAIZaxel() {
  gInstance = new AIZaxel();
  return gInstance;
}

void AIZaxel::Start() {}

void AIZaxel::ShutDown() {}

void AIZaxel::RegisterTypes() {}

void AIZaxel::Update() {}

void AIZaxel::Reset() {}
