// A test host for the input path: the core with the real IO module and the
// platform layer, stand-ins for the other modules, and a cog type whose
// control map's named functions print to the console. Run in a folder that
// holds Config/genesis.xml, Config/IOConfig.xml and the control-map file.

#include <string>

#include "io/ControlMap.h"
#include "io/IOZaxel.h"
#include "io/TextStreamComp.h"
#include "platform/win32/Win32.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"
#include "zaxel/Zaxel.h"

namespace {

constexpr uint32_t kFrameSleepMs = 2;

class InputProbe : public CogOf<InputProbe, PlainCog> {
 public:
  static void Register(CogClass& type) {
    type.AddComponent<&InputProbe::mControl>(ControlMap::kCompID);
    type.AddComponent<&InputProbe::mText>(TextStreamComp::kCompID);
    type.AddFunction("Fire", &InputProbe::Fire);
    type.AddFunction("Click", &InputProbe::Click);
    type.AddFunction("RClick", &InputProbe::RClick);
    type.AddFunction("Moved", &InputProbe::Moved);
    type.AddFunction("PressedEnter", &InputProbe::PressedEnter);
    type.AddFunction("Quit", &InputProbe::Quit);
  }

  void ReadXML(XMLReader& reader) override {
    reader.Read("mControl", static_cast<Component&>(mControl));
  }

  void Fire() { Print("Probe Fire"); }
  void Click() { PrintWithCursor("Probe Click"); }
  void RClick() { PrintWithCursor("Probe RClick"); }
  void Moved() {
    IOZaxel* io = IOZaxel::Instance();
    Print("Probe Moved " + std::to_string(io->GetMouseDeltaX()) + " " +
          std::to_string(io->GetMouseDeltaY()));
  }
  void PressedEnter() {
    if (!mText.IsInputActive()) {
      mText.BeginInput();
      Print("Probe Typing");
      return;
    }
    mText.EndInput();
    Print("Probe Text " + mText.GetText());
  }
  void Quit() {
    Print("Probe Quit");
    CoreEngine::Instance()->Quit();
  }

  ControlMap mControl;
  TextStreamComp mText;

 private:
  static void Print(const std::string& line) { CoreEngine::Instance()->GetConsole().AddLine(line); }
  static void PrintWithCursor(const std::string& what) {
    const win32::POINT* cursor = IOZaxel::Instance()->GetCursor();
    Print(what + " " + std::to_string(cursor->x) + " " + std::to_string(cursor->y));
  }
};

CogTypeRegistrar<InputProbe> sProbeRegistrar("InputProbe");

// The modules this host leaves out. The one in the graphics place keeps the
// loop from spinning, and its first update tells the driver that frames run.
class StandInZaxel : public Zaxel {
 public:
  StandInZaxel(const char* name, bool paces) : mName(name), mPaces(paces) {}
  void Start() override {}
  void ShutDown() override {}
  void RegisterTypes() override {}
  void Update() override {
    if (!mPaces) return;
    if (!mRunning) CoreEngine::Instance()->GetConsole().AddLine("Host Running");
    mRunning = true;
    win32::Sleep(kFrameSleepMs);
  }
  void Reset() override {}
  const char* GetTypeName() const override { return mName; }

 private:
  const char* mName;
  bool mPaces;
  bool mRunning = false;
};

template <int N>
Zaxel* MakeStandIn() {
  static const char* const kNames[] = {"Audio", "AI", "Network", "Physics", "Graphics", "Logic"};
  return new StandInZaxel(kNames[N], N == 4);
}

}  // namespace

int main() {
  const ModuleFactories factories{&MakeStandIn<0>, &CreateIOZaxel,  &MakeStandIn<1>,
                                  &MakeStandIn<2>, &MakeStandIn<3>, &MakeStandIn<4>,
                                  &MakeStandIn<5>};
  const int status = RunEngine(CreatePlatform(), &factories);
  DestroyPlatform();
  return status;
}
