#pragma once
// The state behind every device of the layer: which keys and buttons are
// down, which windows lack the focus, the live devices (the mice collect
// their own movement between reads) and the injected failures. Internal to
// the layer.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/dinput/DInput.h"

union SDL_Event;

namespace dinput {

class InputHub {
 public:
  static InputHub& Get();

  void OnKey(int32_t code, bool down);
  void OnMotion(int32_t dx, int32_t dy, int32_t dz);
  void OnButton(int32_t button, bool down);
  void OnFocus(uint32_t windowId, bool focused);
  void Reset();

  const uint8_t* Keys() const { return mKeys; }
  const uint8_t* Buttons() const { return mButtons; }
  bool HasFocus(win32::HWND window) const;

  void AddDevice(IDirectInputDevice8* device) { mDevices.push_back(device); }
  void RemoveDevice(IDirectInputDevice8* device);
  void SetInputWindow(win32::HWND window) { mInputWindow = window; }
  win32::HWND GetInputWindow() const { return mInputWindow; }

  // The first DirectInput object starts taking the pump's events and
  // playing the input script; the last one released stops it.
  void AttachDirectInput();
  void DetachDirectInput();

  void InjectFailure(Step step, DeviceKind kind, HRESULT result);
  void ClearFailures() { mFailures.clear(); }
  // The injected result for the call, or DI_OK.
  HRESULT InjectedResult(Step step, DeviceKind kind) const;

 private:
  // Every acquired device of the kind remembers the press until its next read.
  void LatchPress(DeviceKind kind, int32_t index);
  static void OnEvent(const SDL_Event& event, void* user);
  static void OnFrame(uint64_t frame, void* user);

  uint8_t mKeys[kKeyCount] = {};
  uint8_t mButtons[kMouseButtonCount] = {};
  std::set<uint32_t> mUnfocused;
  std::vector<IDirectInputDevice8*> mDevices;
  win32::HWND mInputWindow = nullptr;
  int mDirectInputs = 0;
  std::map<std::pair<Step, DeviceKind>, HRESULT> mFailures;
};

// The window id the focus events carry; 0 for no window.
uint32_t WindowId(win32::HWND window);

}  // namespace dinput
