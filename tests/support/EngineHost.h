#pragma once
// A test host: a core engine over a headless shell, with the real modules a
// test asks for and empty stand-ins for the rest. Fatal assertions throw
// FatalError while a host exists, so tests can examine them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zaxel/Assert.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"
#include "zaxel/Zaxel.h"
#include "support/StubModules.h"

namespace test {

// A fresh working directory for the current test, removed afterwards, so
// tests that write files can run in parallel.
class ScratchDir {
 public:
  ScratchDir() : mPrevious(std::filesystem::current_path()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    mPath = std::filesystem::temp_directory_path() /
            ("qv_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
    std::filesystem::current_path(mPath);
  }
  ~ScratchDir() {
    std::filesystem::current_path(mPrevious);
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return mPath; }

 private:
  std::filesystem::path mPrevious;
  std::filesystem::path mPath;
};

// While it exists, fatal assertions throw FatalError instead of ending the
// process.
class ThrowingAsserts {
 public:
  ThrowingAsserts() : mPrevious(SetFatalHandler(&ThrowFatalError)) {}
  ~ThrowingAsserts() { SetFatalHandler(mPrevious); }
  ThrowingAsserts(const ThrowingAsserts&) = delete;
  ThrowingAsserts& operator=(const ThrowingAsserts&) = delete;

 private:
  FatalHandler mPrevious;
};

class EngineHost {
 public:
  explicit EngineHost(ModuleFactories factories = StubModules())
      : mFactories(factories), mPrevious(SetFatalHandler(&ThrowFatalError)) {
    core = std::make_unique<CoreEngine>(&platform, &mFactories);
  }
  ~EngineHost() {
    core.reset();
    SetFatalHandler(mPrevious);
  }

  // StartCore, then (if asked) the genesis stream and frames of the loop.
  void Start() { core->StartCore(); }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) core->RunFrame();
  }

  HeadlessPlatform platform;
  std::unique_ptr<CoreEngine> core;

 private:
  ModuleFactories mFactories;
  FatalHandler mPrevious;
};

// Runs the statement and returns the fatal assertion it raised; fails the
// test when none was raised.
template <class Body>
FatalError ExpectFatal(Body body) {
  FatalHandler previous = SetFatalHandler(&ThrowFatalError);
  try {
    body();
  } catch (const FatalError& error) {
    SetFatalHandler(previous);
    return error;
  }
  SetFatalHandler(previous);
  ADD_FAILURE() << "expected a fatal assertion";
  return {};
}

}  // namespace test
