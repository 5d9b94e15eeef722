#pragma once
// The engine with the real graphics module (the other modules stand-ins,
// or real ones a test names), started in the staged game folder
// (QV_GAME_DIR) or in a folder of the test's own, past the GUI's fade from
// black.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "support/EngineHost.h"

namespace test {

inline std::string GameDir() {
  const char* dir = std::getenv("QV_GAME_DIR");
  return dir ? dir : ".";
}

// Changes the working folder for its lifetime.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) {
    char buffer[4096];
    if (getcwd(buffer, sizeof(buffer))) mPrevious = buffer;
    EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
  }
  ~WorkingFolder() {
    if (!mPrevious.empty() && chdir(mPrevious.c_str()) != 0) ADD_FAILURE() << mPrevious;
  }

 private:
  std::string mPrevious;
};

// The real graphics module, stand-ins for the rest.
inline ModuleFactories GraphicsOnly() {
  ModuleFactories factories = StubModules();
  factories.graphics = &CreateGraphicsZaxel;
  return factories;
}

class GraphicsHostTest : public ::testing::Test {
 protected:
  // The factories name the modules that run for real (graphics among them).
  void StartIn(const std::string& folder, ModuleFactories factories = GraphicsOnly()) {
    mFolder = std::make_unique<WorkingFolder>(folder);
    host = std::make_unique<EngineHost>(factories);
    host->Start();
    graphics = GraphicsZaxel::Instance();
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(graphics->GetDevice(), nullptr);
    // Every start fades in from black; the tests here look at the scene.
    GuiSystem& gui = *graphics->GetGuiSystem();
    while (gui.IsFading()) gui.Render();
  }
  void SetUp() override { StartIn(GameDir()); }
  void TearDown() override {
    host.reset();
    mFolder.reset();
  }

  std::unique_ptr<EngineHost> host;
  GraphicsZaxel* graphics = nullptr;

 private:
  std::unique_ptr<WorkingFolder> mFolder;
};

}  // namespace test
