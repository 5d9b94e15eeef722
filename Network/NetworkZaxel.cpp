#include "Network/NetworkZaxel.h"

namespace {

NetworkZaxel* gInstance = nullptr;

}  // namespace

NetworkZaxel::NetworkZaxel() = default;

NetworkZaxel::~NetworkZaxel() {
  ShutDown();
  if (gInstance == this) gInstance = nullptr;
}

NetworkZaxel* NetworkZaxel::Instance() { return gInstance; }

Zaxel* CreateNetworkZaxel() {
  gInstance = new NetworkZaxel();
  return gInstance;
}

void NetworkZaxel::Start() {}

void NetworkZaxel::ShutDown() {}

void NetworkZaxel::RegisterTypes() {}

void NetworkZaxel::Update() {}

void NetworkZaxel::Reset() {}
