#pragma once
// Stand-ins for test hosts, fuzz targets and benchmarks: a shell without
// windows and modules that do nothing. Needs no test framework.

#include <cstdio>
#include <string>
#include <vector>

#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"
#include "zaxel/Zaxel.h"

namespace test {

// A shell without windows: records the boxes it was asked to show and runs
// a given number of frames.
class HeadlessPlatform : public Platform {
 public:
  void ShowWarning(const std::string& message, const std::string& location) override {
    warnings.push_back(location + ": " + message);
    if (echo) std::fprintf(stderr, "%s\n", warnings.back().c_str());
  }
  void ShowFatalError(const std::string& expression, const std::string& location,
                      const std::string& message) override {
    fatalErrors.push_back(expression + " | " + location + " | " + message);
    if (echo) std::fprintf(stderr, "%s\n", fatalErrors.back().c_str());
  }
  bool PumpMessages() override { return framesLeft-- > 0; }
  std::string GetOSName() override { return "Test OS"; }
  void ShowMainWindow() override { mainWindowShown = true; }

  int framesLeft = 0;
  bool echo = false;  // also print the boxes on stderr (programs without a test runner)
  bool mainWindowShown = false;
  std::vector<std::string> warnings;
  std::vector<std::string> fatalErrors;
};

// A module that does nothing, under the type name it is given.
class StubZaxel : public Zaxel {
 public:
  explicit StubZaxel(const char* typeName) : mTypeName(typeName) {}
  void Start() override {}
  void ShutDown() override {}
  void RegisterTypes() override {}
  void Update() override {}
  void Reset() override {}
  const char* GetTypeName() const override { return mTypeName; }

 private:
  const char* mTypeName;
};

template <int N>
Zaxel* MakeStub() {
  static const char* const kNames[] = {"StubAudio",   "StubIO",       "StubAI",   "StubNetwork",
                                       "StubPhysics", "StubGraphics", "StubLogic"};
  return new StubZaxel(kNames[N]);
}

// Every module a stand-in; replace the fields of the modules under test
// with their real factories (CreatePhysicsZaxel, ...).
inline ModuleFactories StubModules() {
  return ModuleFactories{&MakeStub<0>, &MakeStub<1>, &MakeStub<2>, &MakeStub<3>,
                         &MakeStub<4>, &MakeStub<5>, &MakeStub<6>};
}

}  // namespace test
