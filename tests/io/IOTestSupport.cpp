/*
 * Builds the input files the IO tests need, runs an engine on them and records what comes back. A
 * test calls StartHost, which writes the configuration and starts the core, and then MakeProbe,
 * which needs that running core to create a cog and load a control file into it. Commands that
 * reach a probe are appended to one static list, so the order of calls across several probes can
 * be checked. That list and the fed input state outlive a single test, which is why SetUp clears
 * them.
 */
#include "IOTestSupport.h"

#include <fstream>

#include "platform/dinput/DInput.h"

namespace iotest {
namespace {

// Runs during static initialisation, so the type name MakeProbe passes to CreateCog is registered
// before a test starts.
CogTypeRegistrar<IOProbe> sProbeRegistrar("IOProbe");

const char* Bool(bool value) { return value ? "true" : "false"; }

std::string BindingElement(const char* element, const Binding& binding) {
  return std::string("<") + element + "><bool name=\"SignalPress\">" + Bool(binding.press) +
         "</bool><bool name=\"SignalRelease\">" + Bool(binding.release) +
         "</bool><string name=\"CommandName\">" + binding.command +
         "</string><string name=\"ButtonName\">" + EscapeXML(binding.button) + "</string></" +
         element + ">\n";
}

}  // namespace

// Commands in a control file are matched by these strings, so a binding can only reach a function
// that is listed here.
void IOProbe::Register(CogClass& type) {
  type.AddComponent<&IOProbe::mControl>(ControlMap::kCompID);
  type.AddComponent<&IOProbe::mText>(TextStreamComp::kCompID);
  type.AddFunction("Fire", &IOProbe::Fire);
  type.AddFunction("Jump", &IOProbe::Jump);
  type.AddFunction("Quit", &IOProbe::Quit);
  type.AddFunction("Left", &IOProbe::Left);
  type.AddFunction("Alpha", &IOProbe::Alpha);
  type.AddFunction("Zulu", &IOProbe::Zulu);
  type.AddFunction("Hold", &IOProbe::Hold);
  type.AddFunction("Moved", &IOProbe::Moved);
  type.AddFunction("UpdateText", &IOProbe::UpdateText);
  type.AddFunction("Click", &IOProbe::Click);
}

std::vector<std::string>& IOProbe::Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::vector<ClickView>& IOProbe::ClickViews() {
  static std::vector<ClickView> views;
  return views;
}

void IOProbe::Click() {
  Record("Click");
  IOZaxel* io = IOZaxel::Instance();
  // Taken while the command runs, so it shows the module's state as a handler sees it. Entry n
  // belongs to the nth recorded "Click".
  ClickViews().push_back(
      {io->IsPrimaryButtonDown(), io->IsTextInputActive(), io->GetMouseDeltaX()});
}

std::string ControlFile::Text() const {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream>\n<serializable>\n";
  text += "<string name=\"CommandList\">" + commandList + "</string>\n";
  text += std::string("<bool name=\"IsActive\">") + Bool(active) + "</bool>\n";
  text += std::string("<bool name=\"MouseMove\">") + Bool(mouseMove) + "</bool>\n";
  text += "<string name=\"MoveCommand\">" + moveCommand + "</string>\n";
  // The size attribute comes from the vector, so a command bound twice counts twice: two "Left"
  // bindings give size 2 and two Key elements.
  text += "<set name=\"Keys\" size=\"" + std::to_string(keys.size()) + "\">\n";
  for (const Binding& binding : keys) text += BindingElement("Key", binding);
  text += "</set>\n<set name=\"MouseKeys\" size=\"" + std::to_string(buttons.size()) + "\">\n";
  for (const Binding& binding : buttons) text += BindingElement("MouseButton", binding);
  text += "</set>\n</serializable>\n</Stream>\n";
  return text;
}

std::string IOConfigText(bool mouseForeground, bool mouseExclusive, bool keyboardForeground,
                         bool keyboardExclusive, int32_t primaryInput) {
  return std::string("<?xml version=\"1.0\"?>\n<Stream>\n<serializable>\n") +
         "<bool name=\"MouseForeground\">" + Bool(mouseForeground) + "</bool>\n" +
         "<bool name=\"MouseExclusive\">" + Bool(mouseExclusive) + "</bool>\n" +
         "<bool name=\"KeyboardForeground\">" + Bool(keyboardForeground) + "</bool>\n" +
         "<bool name=\"KeyboardExclusive\">" + Bool(keyboardExclusive) + "</bool>\n" +
         "<int name=\"PrimaryInput\">" + std::to_string(primaryInput) + "</int>\n" +
         "</serializable>\n</Stream>\n";
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // A fresh scratch folder has no Config directory, and opening the stream would not create one.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void IOTest::SetUp() {
  mScratch = std::make_unique<test::ScratchDir>();
  mFolder = mScratch->Path();
  dinput::ResetInputState();
  dinput::ClearInjectedFailures();
  IOProbe::Calls().clear();
  IOProbe::ClickViews().clear();
}

void IOTest::TearDown() {
  // The host goes first, while its folder still exists.
  host.reset();
  dinput::ClearInjectedFailures();
  dinput::ResetInputState();
  mScratch.reset();
}

void IOTest::StartHost(const std::string& ioConfig) {
  WriteFile(mFolder / "Config/IOConfig.xml",
            ioConfig.empty() ? IOConfigText(true, false, true, false, 0) : ioConfig);
  // The real IO factory has to replace the stub before the host is built from this table.
  ModuleFactories factories = test::StubModules();
  factories.io = &CreateIOZaxel;
  host = std::make_unique<test::EngineHost>(factories);
  host->Start();
}

IOProbe* IOTest::MakeProbe(const ControlFile& file, const char* tag) {
  // The counter gives a test's probes separate files: controls1.xml, then controls2.xml.
  std::string name = "controls" + std::to_string(++mFiles) + ".xml";
  WriteFile(mFolder / name, file.Text());
  auto* probe = static_cast<IOProbe*>(host->core->GetCogControl().CreateCog("IOProbe"));
  probe->mTag = tag;
  // Must be set before Setup, which loads the file named here.
  probe->mControl.ControlMapFile = name;
  probe->Setup(0);
  return probe;
}

}  // namespace iotest
