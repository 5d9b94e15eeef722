/*
 * Collects keyboard, mouse and focus input in one shared hub and spreads it to the registered
 * devices. SDL events from the pump are translated in OnEvent and end in the same OnKey, OnMotion,
 * OnButton and OnFocus handlers that the feed functions call. Held keys and buttons live in the
 * hub, while motion and fresh presses are passed on to acquired devices. The event and frame hooks
 * are in place only while a DirectInput object is attached.
 */
#include "platform/dinput/InputHub.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/dinput/InputScript.h"

namespace dinput {
namespace {

// SDL's button numbers in the order of the mouse state; X2 has no place.
int32_t ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    default:
      // OnButton's range check drops this value.
      return -1;
  }
}

void TranslateKey(InputHub& hub, const SDL_KeyboardEvent& key) {
  if (key.repeat) return;  // the state is already down
  int32_t code = KeyCodeFromScancode(key.keysym.scancode, key.keysym.sym);
  if (code != 0) hub.OnKey(code, key.state == SDL_PRESSED);
}

void TranslateWindowEvent(InputHub& hub, const SDL_WindowEvent& window) {
  if (window.event == SDL_WINDOWEVENT_FOCUS_LOST) hub.OnFocus(window.windowID, false);
  if (window.event == SDL_WINDOWEVENT_FOCUS_GAINED) hub.OnFocus(window.windowID, true);
}

}  // namespace

// SDL window ids are nonzero, so 0 can stand for no window and focus tracking also works without a
// display.
uint32_t WindowId(win32::HWND window) { return window ? SDL_GetWindowID(window) : 0; }

InputHub& InputHub::Get() {
  static InputHub hub;
  return hub;
}

void InputHub::OnKey(int32_t code, bool down) {
  if (code < 0 || code >= static_cast<int32_t>(kKeyCount)) return;
  mKeys[code] = down ? kDownBit : 0;
  // The latch outlasts a quick release, which clears only mKeys.
  if (down) LatchPress(DeviceKind::Keyboard, code);
}

void InputHub::LatchPress(DeviceKind kind, int32_t index) {
  for (IDirectInputDevice8* device : mDevices) {
    if (device->GetKind() == kind && device->IsAcquired()) device->LatchPress(index);
  }
}

// Motion is summed in each device, not here, so one device's read does not use up another's.
void InputHub::OnMotion(int32_t dx, int32_t dy, int32_t dz) {
  for (IDirectInputDevice8* device : mDevices) {
    if (device->GetKind() == DeviceKind::Mouse && device->IsAcquired())
      device->AddMotion(dx, dy, dz);
  }
}

void InputHub::OnButton(int32_t button, bool down) {
  if (button < 0 || button >= static_cast<int32_t>(kMouseButtonCount)) return;
  mButtons[button] = down ? kDownBit : 0;
  if (down) LatchPress(DeviceKind::Mouse, button);
}

void InputHub::OnFocus(uint32_t windowId, bool focused) {
  // Gaining the focus only lets HasFocus succeed again; a device that lost its acquisition must
  // call Acquire itself.
  if (focused) {
    mUnfocused.erase(windowId);
    return;
  }
  mUnfocused.insert(windowId);
  if (windowId != WindowId(mInputWindow)) return;  // the splash, say
  // What is held while the window is away is not seen: start from nothing.
  std::memset(mKeys, 0, sizeof(mKeys));
  std::memset(mButtons, 0, sizeof(mButtons));
  for (IDirectInputDevice8* device : mDevices) {
    // Ids are compared, so devices set up on no window match id 0.
    if (WindowId(device->mWindow) == windowId) device->LoseFocus();
  }
}

void InputHub::Reset() {
  std::memset(mKeys, 0, sizeof(mKeys));
  std::memset(mButtons, 0, sizeof(mButtons));
  for (IDirectInputDevice8* device : mDevices) {
    std::memset(device->mPressed, 0, sizeof(device->mPressed));
  }
  // With the set empty every window counts as focused. Devices keep their acquisition and unread
  // motion.
  mUnfocused.clear();
}

bool InputHub::HasFocus(win32::HWND window) const {
  // A window counts as focused until a loss is reported for it.
  return mUnfocused.count(WindowId(window)) == 0;
}

void InputHub::RemoveDevice(IDirectInputDevice8* device) {
  mDevices.erase(std::remove(mDevices.begin(), mDevices.end(), device), mDevices.end());
}

void InputHub::AttachDirectInput() {
  // Only the first object installs the hooks; a second just raises the count from 1 to 2, so
  // events are not handled twice.
  if (mDirectInputs++ > 0) return;
  LoadInputScriptFromEnvironment();
  win32::AddEventHook(&InputHub::OnEvent, this);
  win32::AddFrameHook(&InputHub::OnFrame, this);
}

void InputHub::DetachDirectInput() {
  // The hooks go with the last object; the zero test stops the count from falling below 0.
  if (mDirectInputs == 0 || --mDirectInputs > 0) return;
  win32::RemoveEventHook(&InputHub::OnEvent, this);
  win32::RemoveFrameHook(&InputHub::OnFrame, this);
}

void InputHub::OnEvent(const SDL_Event& event, void* user) {
  InputHub& hub = *static_cast<InputHub*>(user);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(hub, event.key);
      break;
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches and marks them with this id; they are left out.
      if (event.motion.which != SDL_TOUCH_MOUSEID)
        hub.OnMotion(event.motion.xrel, event.motion.yrel, 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID) {
        hub.OnButton(ButtonIndex(event.button.button), event.button.state == SDL_PRESSED);
      }
      break;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports the opposite sign. Undoing it turns a y of -2 into 2 notches, or
      // 240.
      int32_t notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      hub.OnMotion(0, 0, notches * kWheelNotch);
      break;
    }
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(hub, event.window);
      break;
    default:
      break;
  }
}

void InputHub::OnFrame(uint64_t frame, void*) { PlayInputScript(frame); }

void InputHub::InjectFailure(Step step, DeviceKind kind, HRESULT result) {
  // Creation has no device kind, so storing and looking up both use one fixed kind to make the
  // keys meet.
  if (step == Step::Create) kind = DeviceKind::Keyboard;
  mFailures[{step, kind}] = result;
}

HRESULT InputHub::InjectedResult(Step step, DeviceKind kind) const {
  if (step == Step::Create) kind = DeviceKind::Keyboard;
  auto found = mFailures.find({step, kind});
  return found == mFailures.end() ? DI_OK : found->second;
}

// ---- the feed functions ----

void FeedKey(int32_t code, bool down) { InputHub::Get().OnKey(code, down); }
void FeedMouseMotion(int32_t dx, int32_t dy) { InputHub::Get().OnMotion(dx, dy, 0); }
void FeedMouseButton(int32_t button, bool down) { InputHub::Get().OnButton(button, down); }
// The delta is already in wheel units, 120 per notch, unlike SDL's count of notches, which OnEvent
// multiplies.
void FeedMouseWheel(int32_t delta) { InputHub::Get().OnMotion(0, 0, delta); }
void FeedFocus(win32::HWND window, bool focused) {
  InputHub::Get().OnFocus(WindowId(window), focused);
}
win32::HWND GetInputWindow() { return InputHub::Get().GetInputWindow(); }
void ResetInputState() { InputHub::Get().Reset(); }

void InjectFailure(Step step, DeviceKind kind, HRESULT result) {
  InputHub::Get().InjectFailure(step, kind, result);
}
void ClearInjectedFailures() { InputHub::Get().ClearFailures(); }

}  // namespace dinput
