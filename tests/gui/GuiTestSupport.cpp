/*
 * Runs the engine with the real graphics module inside a throwaway game folder and supplies the
 * cogs and the screen that tests drive there. StartGui builds the folder, makes it the working
 * directory and then starts the host, so relative paths resolve inside it; TearDown destroys the
 * host before it leaves and deletes the folder. Probes are created by their registered type name,
 * and the calls they receive land in one static list that StartGui empties. A probe with a screen
 * file fills a ProbeScreen from it and hands it to its widget component.
 */
#include "gui/GuiTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/WidgetLayout.h"
#include "support/BackBuffer.h"
#include "zaxel/CoreEngine.h"

namespace guitest {

// ---- the probe cogs ----

CogTypeRegistrar<GuiProbe> sGuiProbe("GuiProbe");
CogTypeRegistrar<ParticleProbe> sParticleProbe("ParticleProbe");

// The strings are the names that callers use, with signatures that differ from handler to handler.
// Renaming a method without its string still compiles.
void GuiProbe::Register(CogClass& type) {
  type.AddComponent<&GuiProbe::mWidgets>(WidgetComp::kCompID);
  type.AddFunction("Enter", &GuiProbe::Enter);
  type.AddFunction("ProbePressed", &GuiProbe::ProbePressed);
  type.AddFunction("CellPressed", &GuiProbe::CellPressed);
  type.AddFunction("Numbered", &GuiProbe::Numbered);
}

std::vector<std::string>& GuiProbe::Calls() {
  static std::vector<std::string> calls;
  return calls;
}

void GuiProbe::Enter(bool entered, std::string name) {
  Calls().push_back(std::string("Enter ") + (entered ? "true " : "false ") + name);
}

void GuiProbe::ReadXML(XMLReader& reader) { reader.Read("ScreenFile", ScreenFile); }

void GuiProbe::Init(uint32_t) {
  CoreEngine::Instance()->Subscribe("Menu", this);
  if (ScreenFile.empty()) return;
  auto* screen = new ProbeScreen();
  // FileName is not part of the screen's stream, so it is set by hand; SaveLayout later writes
  // back to it. Layout runs last, once the loaded widget is in the component.
  screen->FileName = ScreenFile;
  LoadScreen(ScreenFile, *screen);
  screen->Show();
  mWidgets.AddWidget(screen);
  mWidgets.Layout();
}

void ParticleProbe::Register(CogClass& type) {
  type.AddComponent<&ParticleProbe::mParticles>(ParticleSystem::kCompID);
  type.AddComponent<&ParticleProbe::mInfo>(BasicGraphicInfo::kCompID);
}

void ParticleProbe::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("particles", static_cast<Component&>(mParticles));
}

// ---- the screen ----

ProbeScreen::ProbeScreen() {
  // The children are members of the screen, and the parent gets their addresses, which is why the
  // class cannot be copied. The list fixes the child order.
  for (Widget* child : std::initializer_list<Widget*>{&Press, &LabelA, &LabelB, &Cell, &Progress,
                                                      &Picture, &Check}) {
    AddChild(child);
  }
}

void ProbeScreen::WriteXML(XMLWriter& writer) {
  Window::WriteXML(writer);
  WriteSerializable(writer, "Press", Press);
  WriteSerializable(writer, "LabelA", LabelA);
  WriteSerializable(writer, "LabelB", LabelB);
  WriteSerializable(writer, "Cell", Cell);
  WriteSerializable(writer, "Progress", Progress);
  WriteSerializable(writer, "Picture", Picture);
  WriteSerializable(writer, "Check", Check);
}

// Reads in the order WriteXML writes, base class first; a new widget has to go at the same place
// in both.
void ProbeScreen::ReadXML(XMLReader& reader) {
  Window::ReadXML(reader);
  ReadSerializable(reader, "Press", Press);
  ReadSerializable(reader, "LabelA", LabelA);
  ReadSerializable(reader, "LabelB", LabelB);
  ReadSerializable(reader, "Cell", Cell);
  ReadSerializable(reader, "Progress", Progress);
  ReadSerializable(reader, "Picture", Picture);
  ReadSerializable(reader, "Check", Check);
}

void ProbeScreen::SaveLayout() { SaveScreen(FileName, *this); }

// ---- files ----

std::string GameDir() {
  const char* dir = std::getenv("QV_GAME_DIR");
  return dir ? dir : ".";
}

void WriteText(const std::string& path, const std::string& text) {
  // A bare name such as "Quiet.xml" has an empty parent path, and then there is no folder to make.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MakeGameFolder(const std::string& name, int width, int height) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("qv_gui_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "Config");
  fs::create_directories(folder / "GUI");
  for (const char* shared : {"Effects", "Textures", "Particles", "Models"}) {
    // Linked, not copied: a test that writes into these folders changes the originals. Deleting
    // the game folder removes the links without following them.
    fs::create_directory_symlink(fs::path(GameDir()) / shared, folder / shared);
  }
  fs::copy_file(fs::path(GameDir()) / "Config/Methods.xml", folder / "Config/Methods.xml");
  for (const char* config : {"Config/IOConfig.xml", "Config/Water.xml"}) {
    fs::copy_file(fs::path(GameDir()) / config, folder / config);
  }
  std::string graphics = ReadText(GameDir() + "/Config/Graphics.xml");
  auto replace = [&](const std::string& key, int value) {
    // Swaps the text between the opening tag and the next '<', so 1024 in ResolutionWidth becomes
    // 800. The file must spell the tag exactly like this.
    std::string open = "<uint name=\"" + key + "\">";
    size_t at = graphics.find(open);
    size_t end = graphics.find('<', at + open.size());
    graphics.replace(at + open.size(), end - at - open.size(), std::to_string(value));
  };
  replace("ResolutionWidth", width);
  replace("ResolutionHeight", height);
  WriteText((folder / "Config/Graphics.xml").string(), graphics);
  return folder.string();
}

// ---- the host ----

void GuiHostTest::StartGui(int width, int height) {
  char buffer[4096];
  if (getcwd(buffer, sizeof(buffer))) mPrevious = buffer;
  std::string folder = MakeGameFolder(
      ::testing::UnitTest::GetInstance()->current_test_info()->name(), width, height);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  ModuleFactories factories = test::StubModules();
  factories.graphics = &CreateGraphicsZaxel;
  host = std::make_unique<test::EngineHost>(factories);
  host->Start();
  graphics = GraphicsZaxel::Instance();
  ASSERT_NE(graphics, nullptr);
  gui = graphics->GetGuiSystem();
  screenWidth = width;
  screenHeight = height;
  GuiProbe::Calls().clear();
}

void GuiHostTest::TearDown() {
  host.reset();
  std::error_code ignored;
  // The folder's path is taken while it is still the working directory. It is deleted only after
  // the change back succeeded, and errors in deleting do not fail the test.
  std::filesystem::path folder = std::filesystem::current_path();
  if (!mPrevious.empty() && chdir(mPrevious.c_str()) == 0)
    std::filesystem::remove_all(folder, ignored);
}

void GuiHostTest::FinishFade() {
  while (gui->IsFading()) gui->Render();
}

std::vector<uint32_t> GuiHostTest::ReadBackBuffer() { return test::ReadBackBuffer(graphics->GetDevice()); }

GuiProbe* GuiHostTest::MakeProbe() {
  Cog* cog = host->core->GetCogControl().CreateCog("GuiProbe");
  cog->Setup(0);
  return static_cast<GuiProbe*>(cog);
}

}  // namespace guitest
