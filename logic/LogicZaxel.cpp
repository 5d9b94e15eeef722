#include "logic/LogicZaxel.h"

namespace {

LogicZaxel* gInstance = nullptr;

}  // namespace

LogicZaxel::LogicZaxel() = default;

LogicZaxel::~LogicZaxel() {
  if (gInstance == this) gInstance = nullptr;
}

LogicZaxel* LogicZaxel::Instance() { return gInstance; }

Zaxel* CreateLogicZaxel() {
  gInstance = new LogicZaxel();
  return gInstance;
}

void LogicZaxel::Start() {}

void LogicZaxel::ShutDown() {}

void LogicZaxel::RegisterTypes() {}

void LogicZaxel::Update() {}

void LogicZaxel::Reset() {}
