/*
 * Turns the key and button bytes of each frame into calls of named functions on the owner cog.
 * SetOwner loads the bindings, resolves their button names to codes and registers the map, after
 * which the IO module drives Update. Each binding keeps its own press state, so an edge is the
 * difference between the current byte and the state left by its last poll. The module holds plain
 * pointers, so the destructor has to take the map out again.
 */
#include "io/ControlMap.h"

#include "io/IOZaxel.h"
#include "io/KeyNameTable.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

namespace {

constexpr int32_t kEscapeCode = 1;
constexpr uint8_t kDownBit = 0x80;
constexpr int32_t kKeyCount = 256;
constexpr int32_t kMouseButtonCount = 4;

// One "set" of bindings: its "size" is only a count of elements to read, one
// by one, so a wrong count ends in the reader's own report.
void ReadBindingSet(XMLReader& reader, const char* itemElement,
                    std::multimap<std::string, KeyBinding>& set) {
  set.clear();
  if (!reader.BeginElement("set")) return;
  uint32_t count = reader.ReadAttribute("size");
  for (uint32_t i = 0; i < count; ++i) {
    if (!reader.BeginElement(itemElement)) continue;
    KeyBinding binding;
    reader.Read("SignalPress", binding.SignalPress);
    reader.Read("SignalRelease", binding.SignalRelease);
    reader.Read("CommandName", binding.CommandName);
    reader.Read("ButtonName", binding.ButtonName);
    reader.EndElement(itemElement);
    // A multimap, so two keys can carry the same command; each entry is polled by itself with its
    // own state.
    set.emplace(binding.CommandName, binding);
  }
  reader.EndElement("set");
}

}  // namespace

// ---- bindings ----

bool KeyBinding::Advance(bool down, bool repeatWhileHeld) {
  // Both down states count as down. With SignalPress set, the polls up, down, down, up give Idle,
  // JustPressed (fires), Held, JustReleased. With neither signal, a key fires on the second down
  // poll instead, and on each one after it.
  bool wasDown = State == JustPressed || State == Held;
  if (down && !wasDown) {
    State = JustPressed;
    return SignalPress;
  }
  if (down) {
    State = Held;
    return repeatWhileHeld && !SignalPress && !SignalRelease;
  }
  if (!wasDown) {
    State = Idle;
    return false;
  }
  State = JustReleased;
  return SignalRelease;
}

bool KeyBinding::PollKey(const uint8_t* keyState) {
  // The range test comes before the index, so a code outside the 256 bytes reads as up.
  bool down = Code >= 0 && Code < kKeyCount && (keyState[Code] & kDownBit) != 0;
  return Advance(down, true);
}

bool KeyBinding::PollMouseButton(const uint8_t* buttons) {
  bool down = Code >= 0 && Code < kMouseButtonCount && (buttons[Code] & kDownBit) != 0;
  return Advance(down, false);
}

// ---- the component ----

ControlMap::~ControlMap() {
  if (IOZaxel* io = IOZaxel::Instance()) io->UnregisterControlMap(this);
}

template <class A>
void ControlMap::Fields(A& a) {
  a("ControlMapFile", ControlMapFile);
}

void ControlMap::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void ControlMap::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void ControlMap::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void ControlMap::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// ControlMapFile must hold its final name by now, as the file is read here.
void ControlMap::SetOwner(Cog* owner) {
  mOwner = owner;
  Load();
}

// Registration comes last, so the module gets the map with its bindings read and their codes
// resolved.
void ControlMap::Load() {
  ReadFile();
  ResolveCodes();
  if (IOZaxel* io = IOZaxel::Instance()) io->RegisterControlMap(this);
}

void ControlMap::ReadFile() {
  XMLReader reader;
  reader.Open(ControlMapFile);
  reader.BeginElement(nullptr);
  if (reader.ElementName() == "serializable" && !reader.IsEmptyElement()) {
    reader.Read("CommandList", CommandList);
    reader.Read("IsActive", IsActive);
    reader.Read("MouseMove", MouseMove);
    reader.Read("MoveCommand", MoveCommand);
    ReadBindingSet(reader, "Key", Keys);
    ReadBindingSet(reader, "MouseButton", MouseKeys);
    reader.EndElement("serializable");
  }
  reader.Close();
}

// Resolved once here, so polling needs no name search. An unknown name becomes 28 (Return), which
// PollMouseButton treats as up, being past its four buttons.
void ControlMap::ResolveCodes() {
  for (auto& [command, binding] : Keys) binding.Code = KeyNameTable::GetKeyCode(binding.ButtonName);
  for (auto& [command, binding] : MouseKeys)
    binding.Code = KeyNameTable::GetKeyCode(binding.ButtonName);
}

void ControlMap::Update() {
  IOZaxel* io = IOZaxel::Instance();
  if (!io) return;
  // Typing is tested before IsActive, so even an inactive map answers Escape and Return then.
  // Otherwise an inactive map is not polled, and its bindings keep their states.
  if (io->IsTextInputActive()) {
    UpdateWhileTyping(io->GetKeyState(), io->GetMouseButtons());
  } else if (IsActive) {
    UpdateActive(io->IsMouseMoved(), io->GetKeyState(), io->GetMouseButtons());
  }
}

// While a text stream takes keys, only Escape, Return and the mouse buttons
// act, on the owner alone; the other keys keep their state.
void ControlMap::UpdateWhileTyping(const uint8_t* keys, const uint8_t* buttons) {
  for (auto& [command, binding] : Keys) {
    if (binding.Code != kEscapeCode && binding.Code != KeyNameTable::kReturn) continue;
    if (binding.PollKey(keys)) Send(command, false);
  }
  for (auto& [command, binding] : MouseKeys) {
    if (binding.PollMouseButton(buttons)) Send(command, false);
  }
}

void ControlMap::UpdateActive(bool mouseMoved, const uint8_t* keys, const uint8_t* buttons) {
  if (mouseMoved && MouseMove) Send(MoveCommand, false);
  // Send runs the named function inside this walk, so that function must not rebuild Keys or
  // MouseKeys, as Load would.
  for (auto& [command, binding] : Keys) {
    if (binding.PollKey(keys)) Send(command, true);
  }
  for (auto& [command, binding] : MouseKeys) {
    if (binding.PollMouseButton(buttons)) Send(command, true);
  }
}

void ControlMap::Send(const std::string& command, bool toCommandList) {
  if (mOwner) mOwner->CallFunction(command);
  if (!toCommandList || CommandList.empty()) return;
  if (CoreEngine* core = CoreEngine::Instance()) core->CallFunction(CommandList, command);
}
