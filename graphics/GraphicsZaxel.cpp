#include "graphics/GraphicsZaxel.h"

namespace {

GraphicsZaxel* gInstance = nullptr;

}  // namespace

GraphicsZaxel::GraphicsZaxel() = default;

GraphicsZaxel::~GraphicsZaxel() {
  if (gInstance == this) gInstance = nullptr;
}

GraphicsZaxel* GraphicsZaxel::Instance() { return gInstance; }

Zaxel* CreateGraphicsZaxel() {
  gInstance = new GraphicsZaxel();
  return gInstance;
}

void GraphicsZaxel::Start() {}

void GraphicsZaxel::ShutDown() {}

void GraphicsZaxel::RegisterTypes() {}

void GraphicsZaxel::Update() {}

void GraphicsZaxel::Reset() {}
