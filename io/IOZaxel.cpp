#include "io/IOZaxel.h"

namespace {

IOZaxel* gInstance = nullptr;

}  // namespace

IOZaxel::IOZaxel() = default;

IOZaxel::~IOZaxel() {
  if (gInstance == this) gInstance = nullptr;
}

IOZaxel* IOZaxel::Instance() { return gInstance; }

Zaxel* CreateIOZaxel() {
  gInstance = new IOZaxel();
  return gInstance;
}

void IOZaxel::Start() {}

void IOZaxel::ShutDown() {}

void IOZaxel::RegisterTypes() {}

void IOZaxel::Update() {}

void IOZaxel::Reset() {}
