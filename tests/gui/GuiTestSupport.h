#pragma once
// What the GUI tests share: a probe cog that owns a widget component and
// records the named functions it receives, a screen class with one widget
// of each kind, a particle probe cog, a game folder of the test's own (the
// shipped effects and textures, a screen size of its choice) and a host
// that starts the graphics module in it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/BasicGraphicInfo.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "graphics/ParticleSystem.h"
#include "graphics/WidgetComp.h"
#include "graphics/WidgetControls.h"
#include "graphics/WidgetDisplays.h"
#include "graphics/Window.h"
#include "support/EngineHost.h"
#include "zaxel/Cog.h"

namespace guitest {

// Records "Enter <true|false> <name>", "Menu <command>" and the like, for
// every probe, in call order.
class GuiProbe : public CogOf<GuiProbe, PlainCog> {
 public:
  static void Register(CogClass& type);
  static std::vector<std::string>& Calls();

  // Subscribes to "Menu"; with a ScreenFile, loads that screen into the
  // widget component, lays it out and shows it.
  void Init(uint32_t value) override;
  void ReadXML(XMLReader& reader) override;

  void Enter(bool entered, std::string name);
  void ProbePressed() { Calls().push_back("Menu ProbePressed"); }
  void CellPressed() { Calls().push_back("CellPressed"); }
  void Numbered(int32_t number) { Calls().push_back("Numbered " + std::to_string(number)); }

  WidgetComp mWidgets;
  std::string ScreenFile;
};

// A screen with one widget of each kind, in this order in its file and its
// children: Press, LabelA, LabelB, Cell, Progress, Picture, Check.
class ProbeScreen : public Window {
 public:
  ProbeScreen();
  ProbeScreen(const ProbeScreen&) = delete;
  ProbeScreen& operator=(const ProbeScreen&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void SaveLayout() override;

  std::string FileName;
  Button Press;
  TextLabel LabelA;
  TextLabel LabelB;
  IconCell Cell;
  ProgressBar Progress;
  Image Picture;
  Toggle Check;
};

// A positional cog with a Basic Graphic Info and a Particle System.
class ParticleProbe : public CogOf<ParticleProbe, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void ReadXML(XMLReader& reader) override;

  BasicGraphicInfo mInfo;
  ParticleSystem mParticles;
};

// A fresh game folder under the temporary folder: Config/Graphics.xml for
// that size, the shipped Methods.xml, IOConfig.xml and Water.xml, effects,
// textures, particle files and models, an empty GUI folder.
std::string MakeGameFolder(const std::string& name, int width, int height);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
std::string GameDir();

// The core with the real graphics module started in a game folder of its
// own (800 x 600 unless asked otherwise).
class GuiHostTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGui(800, 600); }
  void TearDown() override;
  void StartGui(int width, int height);
  // Runs the GUI's frame until the fade from black is over.
  void FinishFade();
  // The back buffer as 0xAARRGGBB words, top row first.
  std::vector<uint32_t> ReadBackBuffer();
  // A probe cog, set up, whose component holds the widget (owned).
  GuiProbe* MakeProbe();

  std::unique_ptr<test::EngineHost> host;
  GraphicsZaxel* graphics = nullptr;
  GuiSystem* gui = nullptr;
  int screenWidth = 0, screenHeight = 0;

 private:
  std::string mPrevious;
};

}  // namespace guitest
