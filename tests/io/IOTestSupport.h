#pragma once
// What the IO tests share: a probe cog holding a control map and a text
// stream whose named functions record themselves, control-map files built
// from a list of bindings, and a fixture that runs the core with the real IO
// module in a scratch game folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "io/ControlMap.h"
#include "io/IOZaxel.h"
#include "io/TextStreamComp.h"
#include "support/EngineHost.h"
#include "zaxel/Cog.h"

namespace iotest {

// What a probe's "Click" saw of the IO module.
struct ClickView {
  bool primaryDown;
  bool textInputActive;
  int32_t deltaX;
};

class IOProbe : public CogOf<IOProbe, PlainCog> {
 public:
  static void Register(CogClass& type);

  ControlMap mControl;
  TextStreamComp mText;
  std::string mTag = "owner";

  // Every named function of every probe, as "tag:Name", in call order.
  static std::vector<std::string>& Calls();
  static std::vector<ClickView>& ClickViews();

  void Fire() { Record("Fire"); }
  void Jump() { Record("Jump"); }
  void Quit() { Record("Quit"); }
  void Left() { Record("Left"); }
  void Alpha() { Record("Alpha"); }
  void Zulu() { Record("Zulu"); }
  void Hold() { Record("Hold"); }
  void Moved() { Record("Moved"); }
  void UpdateText() { Record("UpdateText"); }
  void Click();

 private:
  void Record(const char* name) { Calls().push_back(mTag + ":" + name); }
};

struct Binding {
  std::string command;
  std::string button;
  bool press = true;
  bool release = false;
};

struct ControlFile {
  std::string commandList;
  bool active = true;
  bool mouseMove = false;
  std::string moveCommand;
  std::vector<Binding> keys;
  std::vector<Binding> buttons;

  // The control-map document.
  std::string Text() const;
};

std::string IOConfigText(bool mouseForeground, bool mouseExclusive, bool keyboardForeground,
                         bool keyboardExclusive, int32_t primaryInput);

void WriteFile(const std::filesystem::path& path, const std::string& text);

// The core with the real IO module (and stand-ins for the rest), run in a
// scratch folder holding Config/IOConfig.xml.
class IOTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the configuration (the default one when empty) and starts the core.
  void StartHost(const std::string& ioConfig = std::string());
  // A probe set up with the control file (written to its own file first).
  IOProbe* MakeProbe(const ControlFile& file, const char* tag = "owner");
  void RunFrame() { host->RunFrames(1); }

  std::unique_ptr<test::ScratchDir> mScratch;
  std::filesystem::path mFolder;
  std::unique_ptr<test::EngineHost> host;
  int mFiles = 0;
};

}  // namespace iotest
