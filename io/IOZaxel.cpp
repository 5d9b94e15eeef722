/*
 * Opens the keyboard and mouse, copies their state once a frame and passes it on to the text
 * streams and control maps that have registered. Start has to open both devices before Update does
 * anything, and ShutDown brings back that idle condition. Streams run before maps, because the
 * flag they set decides how the maps treat the keys of the same frame. The lists hold plain
 * pointers to components, which have to unregister before they are gone.
 */
#include "io/IOZaxel.h"

#include <algorithm>

#include "io/ControlMap.h"
#include "io/KeyNameTable.h"
#include "io/TextStreamComp.h"
#include "platform/dinput/InputScript.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/ZException.h"

namespace {

IOZaxel* gInstance = nullptr;

const char kConfigFile[] = "Config/IOConfig.xml";
const char kSource[] = "IO Zaxel";

// DirectInput wants exactly one flag of each pair. True and false, the defaults of Config, give
// foreground with non-exclusive.
uint32_t CooperativeLevel(bool foreground, bool exclusive) {
  return (foreground ? dinput::DISCL_FOREGROUND : dinput::DISCL_BACKGROUND) |
         (exclusive ? dinput::DISCL_EXCLUSIVE : dinput::DISCL_NONEXCLUSIVE);
}

void Check(dinput::HRESULT result, const char* message) {
  if (dinput::Failed(result)) throw ZException(message, kSource);
}

template <class T>
void RemoveAll(std::vector<T*>& list, T* item) {
  // std::remove moves the kept entries forward in their order and erase cuts off the rest, so
  // duplicates go in one call.
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
bool Contains(const std::vector<T*>& list, T* item) {
  // Compares addresses without following them, so it can be asked about an object already
  // destroyed.
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// The settings of Config/IOConfig.xml, in file order; the file is expected
// to hold all of them.
struct IOZaxel::Config : Serializable {
  // These values stand when the file has no filled serializable element, since ReadXML is not run
  // then.
  bool MouseForeground = true;
  bool MouseExclusive = false;
  bool KeyboardForeground = true;
  bool KeyboardExclusive = false;
  int32_t PrimaryInput = 0;

  void WriteXML(XMLWriter&) override {}
  void ReadXML(XMLReader& reader) override {
    reader.Read("MouseForeground", MouseForeground);
    reader.Read("MouseExclusive", MouseExclusive);
    reader.Read("KeyboardForeground", KeyboardForeground);
    reader.Read("KeyboardExclusive", KeyboardExclusive);
    reader.Read("PrimaryInput", PrimaryInput);
  }
};

IOZaxel::IOZaxel() = default;

IOZaxel::~IOZaxel() {
  mControlMaps.clear();
  mTextStreams.clear();
  // Components destroyed after the module then find no instance and skip unregistering.
  if (gInstance == this) gInstance = nullptr;
}

IOZaxel* IOZaxel::Instance() { return gInstance; }

Zaxel* CreateIOZaxel() {
  gInstance = new IOZaxel();
  return gInstance;
}

void IOZaxel::RegisterTypes() {
  // Static, so that the addresses handed to the registry stay valid after this call.
  static ComponentCreatorOf<ControlMap> sControlMap;
  static ComponentCreatorOf<TextStreamComp> sTextStream;
  CompControl& registry = CoreEngine::Instance()->GetCompControl();
  registry.RegisterComp(ControlMap::kCompID, &sControlMap);
  registry.RegisterComp(TextStreamComp::kCompID, &sTextStream);
}

void IOZaxel::Start() {
  Config config;
  // The settings come first, as OpenDevices takes the cooperative levels from them.
  ReadConfig(config);
  OpenDevices(config);
  mPrimaryButtonDown = false;
  mPrimaryInput = config.PrimaryInput;
}

void IOZaxel::ReadConfig(Config& config) {
  XMLReader reader;
  reader.Open(kConfigFile);
  reader.BeginElement(nullptr);
  if (reader.ElementName() == "serializable" && !reader.IsEmptyElement()) {
    config.ReadXML(reader);
    reader.EndElement("serializable");
  }
  reader.Close();
}

void IOZaxel::OpenDevices(const Config& config) {
  dinput::SetKeyNameLookup(&KeyNameTable::Find);
  Check(dinput::DirectInput8Create(nullptr, dinput::DIRECTINPUT_VERSION, &mDirectInput),
        "Failed to Create Direct Input");
  Check(mDirectInput->CreateDevice(dinput::GUID_SysKeyboard, &mKeyboard, nullptr),
        "Failed to Create Keyboard");
  Check(mKeyboard->SetDataFormat(&dinput::c_dfDIKeyboard), "Failed to Set Keyboard Data Format");
  Check(mDirectInput->CreateDevice(dinput::GUID_SysMouse, &mMouse, nullptr),
        "Failed to Create Mouse");
  Check(mMouse->SetDataFormat(&dinput::c_dfDIMouse), "Failed to Set Mouse Format");
  win32::HWND window = Platform::GetMainWindow();
  Check(mKeyboard->SetCooperativeLevel(
            window, CooperativeLevel(config.KeyboardForeground, config.KeyboardExclusive)),
        "Failed to Set Keyboard Cooperative Level");
  Check(mMouse->SetCooperativeLevel(
            window, CooperativeLevel(config.MouseForeground, config.MouseExclusive)),
        "Failed to Set Mouse Cooperative Level");
  // Format and cooperative level have to be set before a device is acquired. The results are not
  // checked here: a foreground device cannot be acquired while its window lacks the focus, and
  // ReadDevice tries again on a later frame.
  mKeyboard->Acquire();
  mMouse->Acquire();
}

// The null tests allow for a Start that failed halfway. The devices are released before the
// DirectInput object, and the cleared pointers make Update return at once and a second call do
// nothing.
void IOZaxel::ShutDown() {
  if (mKeyboard) mKeyboard->Unacquire();
  if (mMouse) mMouse->Unacquire();
  if (mKeyboard) mKeyboard->Release();
  if (mMouse) mMouse->Release();
  if (mDirectInput) mDirectInput->Release();
  mKeyboard = nullptr;
  mMouse = nullptr;
  mDirectInput = nullptr;
}

void IOZaxel::Update() {
  if (!mKeyboard || !mMouse) return;
  // A failed read ends the frame here: no stream or map runs, and the flags and the cursor keep
  // their last values.
  if (!ReadDevice(mKeyboard, sizeof(mKeyState), mKeyState)) return;
  if (!ReadDevice(mMouse, sizeof(mMouseState), &mMouseState)) return;
  mMouseMoved = mMouseState.lX != 0 || mMouseState.lY != 0;
  UpdateTextStreams();
  UpdateControlMaps();
  UpdatePrimaryButton();
  UpdateCursor();
}

bool IOZaxel::ReadDevice(dinput::IDirectInputDevice8* device, uint32_t size, void* data) {
  if (!dinput::Failed(device->GetDeviceState(size, data))) return true;
  // Input lost (the window lost the focus): ask for both devices again, as
  // the mouse is not read after a failed keyboard, and read again next
  // frame, so that input never stays dead.
  mKeyboard->Acquire();
  mMouse->Acquire();
  return false;
}

// Snapshots: a named function may create cogs whose components register
// while the lists are walked. Entries that left meanwhile are skipped.
void IOZaxel::UpdateTextStreams() {
  mTextInputActive = false;
  const std::vector<TextStreamComp*> streams = mTextStreams;
  for (TextStreamComp* stream : streams) {
    if (!Contains(mTextStreams, stream)) continue;
    // One stream taking keys is enough to set the flag; the others are still updated. A stream
    // that registers during the walk waits for the next frame.
    if (stream->UpdateText()) mTextInputActive = true;
  }
}

void IOZaxel::UpdateControlMaps() {
  const std::vector<ControlMap*> maps = mControlMaps;
  for (ControlMap* map : maps) {
    if (Contains(mControlMaps, map)) map->Update();
  }
}

// A primary input outside the four buttons names no button.
void IOZaxel::UpdatePrimaryButton() {
  bool valid =
      mPrimaryInput >= 0 && mPrimaryInput < static_cast<int32_t>(dinput::kMouseButtonCount);
  // The range result is tested first, so the index stays inside the array. With mPrimaryInput 1
  // this reads the second button; with -1 or 4 the flag is false.
  mPrimaryButtonDown = valid && (mMouseState.rgbButtons[mPrimaryInput] & dinput::kDownBit) != 0;
}

void IOZaxel::UpdateCursor() {
  win32::POINT cursor;
  // Read into a local, so a failed call leaves the last position in place.
  if (win32::GetCursorClientPos(Platform::GetMainWindow(), &cursor)) mCursor = cursor;
}

int32_t IOZaxel::GetClientWidth() const {
  win32::RECT rect;
  if (!win32::GetClientRect(Platform::GetMainWindow(), &rect)) return 0;
  return rect.right - rect.left;
}

int32_t IOZaxel::GetClientHeight() const {
  win32::RECT rect;
  if (!win32::GetClientRect(Platform::GetMainWindow(), &rect)) return 0;
  return rect.bottom - rect.top;
}

void IOZaxel::RegisterControlMap(ControlMap* map) { mControlMaps.push_back(map); }

void IOZaxel::UnregisterControlMap(ControlMap* map) { RemoveAll(mControlMaps, map); }

void IOZaxel::RegisterTextStream(TextStreamComp* stream) { mTextStreams.push_back(stream); }

void IOZaxel::UnregisterTextStream(TextStreamComp* stream) { RemoveAll(mTextStreams, stream); }
