#pragma once
// The Control Map component (CompID 30): binds keys and mouse buttons to
// commands read from a control-map file ("Controls.xml" unless the cog's
// stream names another). Each frame the IO module updates it; a binding
// that fires calls its command, a named function without parameters, on the
// owner cog and, if the map names a command list channel, on that channel.
//
// Control-map file: one "serializable" holding, in order, "string"
// CommandList, "bool" IsActive, "bool" MouseMove, "string" MoveCommand, then
// a "set" (attribute "size") of "Key" elements and a "set" of
// "MouseButton" elements; each binding holds "bool" SignalPress, "bool"
// SignalRelease, "string" CommandName, "string" ButtonName.

#include <cstdint>
#include <map>
#include <string>

#include "zaxel/Component.h"

enum BindingState : int32_t {
  JustPressed = 0,
  JustReleased = 1,
  Idle = 2,
  Held = 3,
};

struct KeyBinding {
  std::string CommandName;
  std::string ButtonName;
  int32_t Code = 0;
  bool SignalPress = false;
  bool SignalRelease = false;
  BindingState State = Idle;

  // Advance the state from the key byte or button byte and tell whether the
  // binding fires: on the press edge with SignalPress, on the release edge
  // with SignalRelease, and with neither signal on every frame a key stays
  // down after the press frame (a held mouse button never repeats).
  bool PollKey(const uint8_t* keyState);
  bool PollMouseButton(const uint8_t* buttons);

 private:
  bool Advance(bool down, bool repeatWhileHeld);
};

class ControlMap : public Component {
 public:
  static constexpr uint32_t kCompID = 30;
  static constexpr uint32_t kVersion = 0;

  ControlMap() = default;
  ~ControlMap() override;
  ControlMap(const ControlMap&) = delete;
  ControlMap& operator=(const ControlMap&) = delete;

  // The component's own form holds only the file name.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner and loads the file.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Control Map"; }

  // Reads the file, resolves the key names and joins the IO module.
  void Load();
  // The per-frame update the IO module runs.
  void Update();
  void SetActive(bool active) { IsActive = active; }

  std::string ControlMapFile = "Controls.xml";
  bool IsActive = false;
  bool MouseMove = false;
  std::string MoveCommand;
  std::string CommandList;
  std::multimap<std::string, KeyBinding> Keys;
  std::multimap<std::string, KeyBinding> MouseKeys;

 private:
  void ReadFile();
  void ResolveCodes();
  void UpdateWhileTyping(const uint8_t* keys, const uint8_t* buttons);
  void UpdateActive(bool mouseMoved, const uint8_t* keys, const uint8_t* buttons);
  void Send(const std::string& command, bool toCommandList);
};
