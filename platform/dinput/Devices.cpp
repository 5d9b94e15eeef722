/*
 * Implements the keyboard and mouse devices and the DirectInput object that creates them. Each
 * device registers with the shared InputHub, which holds the keys and buttons now down and passes
 * presses and motion to acquired devices; a read merges the two and empties the device's share. A
 * data format must be set before Acquire, and neither it nor the cooperative level can change
 * while the device is acquired.
 */
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/dinput/DInput.h"
#include "platform/dinput/InputHub.h"

namespace dinput {

const GUID GUID_SysKeyboard{DeviceKind::Keyboard};
const GUID GUID_SysMouse{DeviceKind::Mouse};
const DIDATAFORMAT c_dfDIKeyboard{DeviceKind::Keyboard, kKeyCount};
const DIDATAFORMAT c_dfDIMouse{DeviceKind::Mouse, sizeof(DIMOUSESTATE)};

namespace {

constexpr uint32_t kLevelFlags =
    DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND;

// Exactly one of each pair.
bool IsValidLevel(uint32_t flags) {
  // Unknown bits are refused first. Then 0x5 (exclusive, foreground) passes, while 0x1 fails
  // because neither foreground nor background is set.
  if ((flags & ~kLevelFlags) != 0) return false;
  bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
  bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
  bool foreground = (flags & DISCL_FOREGROUND) != 0;
  bool background = (flags & DISCL_BACKGROUND) != 0;
  return exclusive != nonExclusive && foreground != background;
}

}  // namespace

// ---- DirectInput object ----

HRESULT DirectInput8Create(void*, uint32_t version, IDirectInput8** out, void*) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // Only negative results count as injected, so an injected DI_NOEFFECT lets the call go on.
  if (HRESULT injected = InputHub::Get().InjectedResult(Step::Create, DeviceKind::Keyboard);
      Failed(injected)) {
    return injected;
  }
  if (version != DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  *out = new IDirectInput8();
  return DI_OK;
}

IDirectInput8::IDirectInput8() { InputHub::Get().AttachDirectInput(); }

IDirectInput8::~IDirectInput8() { InputHub::Get().DetachDirectInput(); }

uint32_t IDirectInput8::Release() {
  // There is no reference count: a single Release ends the object.
  delete this;
  return 0;
}

HRESULT IDirectInput8::CreateDevice(const GUID& device, IDirectInputDevice8** out, void*) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (HRESULT injected = InputHub::Get().InjectedResult(Step::CreateDevice, device.kind);
      Failed(injected)) {
    return injected;
  }
  *out = new IDirectInputDevice8(device.kind);
  return DI_OK;
}

// ---- devices ----

IDirectInputDevice8::IDirectInputDevice8(DeviceKind kind) : mKind(kind) {
  InputHub::Get().AddDevice(this);
}

IDirectInputDevice8::~IDirectInputDevice8() {
  Unacquire();
  InputHub::Get().RemoveDevice(this);
}

uint32_t IDirectInputDevice8::Release() {
  delete this;
  return 0;
}

HRESULT IDirectInputDevice8::SetDataFormat(const DIDATAFORMAT* format) {
  if (HRESULT injected = InputHub::Get().InjectedResult(Step::SetDataFormat, mKind);
      Failed(injected)) {
    return injected;
  }
  if (mAcquired) return DIERR_ACQUIRED;
  if (!format || format->kind != mKind) return DIERR_INVALIDPARAM;
  // The pointer is kept, not the contents, so the format must outlive the device.
  mFormat = format;
  return DI_OK;
}

HRESULT IDirectInputDevice8::SetCooperativeLevel(win32::HWND window, uint32_t flags) {
  if (HRESULT injected = InputHub::Get().InjectedResult(Step::SetCooperativeLevel, mKind);
      Failed(injected)) {
    return injected;
  }
  // ReleaseExclusive works on mWindow, so swapping the window during a grab would release the
  // wrong one.
  if (mAcquired) return DIERR_ACQUIRED;
  if (!IsValidLevel(flags)) return DIERR_INVALIDPARAM;
  if ((flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND)) return DIERR_UNSUPPORTED;
  mWindow = window;
  mFlags = flags;
  InputHub::Get().SetInputWindow(window);
  return DI_OK;
}

HRESULT IDirectInputDevice8::Acquire() {
  if (HRESULT injected = InputHub::Get().InjectedResult(Step::Acquire, mKind); Failed(injected)) {
    return injected;
  }
  if (!mFormat) return DIERR_INVALIDPARAM;
  // Returns before the clearing below, so acquiring twice does not drop motion that is still
  // unread.
  if (mAcquired) return DI_NOEFFECT;
  if (IsForeground() && !InputHub::Get().HasFocus(mWindow)) return DIERR_OTHERERROR;
  mAcquired = true;
  // A fresh acquisition starts without the old loss, motion or latched presses; keys still held in
  // the hub read as down.
  mLost = false;
  std::memset(mMotion, 0, sizeof(mMotion));
  std::memset(mPressed, 0, sizeof(mPressed));
  if (IsExclusive()) TakeExclusive();
  return DI_OK;
}

HRESULT IDirectInputDevice8::Unacquire() {
  if (!mAcquired) return DI_NOEFFECT;
  ReleaseExclusive();
  mAcquired = false;
  return DI_OK;
}

HRESULT IDirectInputDevice8::GetDeviceState(uint32_t size, void* data) {
  if (HRESULT injected = InputHub::Get().InjectedResult(Step::GetDeviceState, mKind);
      Failed(injected)) {
    return injected;
  }
  if (!mFormat || !data || size != mFormat->dataSize) return DIERR_INVALIDPARAM;
  // Tested before mAcquired, because LoseFocus clears that as well. Consuming the flag makes the
  // loss show up in one read, and later ones get DIERR_NOTACQUIRED.
  if (mLost) {
    mLost = false;
    return DIERR_INPUTLOST;
  }
  if (!mAcquired) return DIERR_NOTACQUIRED;
  const InputHub& hub = InputHub::Get();
  if (mKind == DeviceKind::Keyboard) {
    auto* keys = static_cast<uint8_t*>(data);
    // A key tapped between two reads is 0 in the hub but 0x80 in mPressed, so this read gives 0x80
    // and the next gives 0.
    for (size_t i = 0; i < kKeyCount; ++i) keys[i] = hub.Keys()[i] | mPressed[i];
    std::memset(mPressed, 0, sizeof(mPressed));
    return DI_OK;
  }
  DIMOUSESTATE state;
  state.lX = mMotion[0];
  state.lY = mMotion[1];
  state.lZ = mMotion[2];
  for (size_t i = 0; i < kMouseButtonCount; ++i) {
    state.rgbButtons[i] = hub.Buttons()[i] | mPressed[i];
  }
  std::memcpy(data, &state, sizeof(state));
  // Motion is relative: two events of 3 and 4 read as 7, then as 0 if the mouse rests.
  std::memset(mMotion, 0, sizeof(mMotion));
  std::memset(mPressed, 0, sizeof(mPressed));
  return DI_OK;
}

void IDirectInputDevice8::LatchPress(int32_t index) {
  const uint32_t count = mKind == DeviceKind::Keyboard ? kKeyCount : kMouseButtonCount;
  if (index >= 0 && static_cast<uint32_t>(index) < count) mPressed[index] = kDownBit;
}

void IDirectInputDevice8::AddMotion(int32_t dx, int32_t dy, int32_t dz) {
  mMotion[0] += dx;
  mMotion[1] += dy;
  mMotion[2] += dz;
}

void IDirectInputDevice8::LoseFocus() {
  // Background devices keep their acquisition through a focus change.
  if (!mAcquired || !IsForeground()) return;
  ReleaseExclusive();
  mAcquired = false;
  mLost = true;
  std::memset(mPressed, 0, sizeof(mPressed));
}

void IDirectInputDevice8::TakeExclusive() {
  if (!mWindow || mGrabbing) return;
  mGrabbing = true;
  if (mKind == DeviceKind::Mouse) {
    // Asked before hiding, so that ReleaseExclusive does not show a cursor that was already
    // hidden.
    mCursorWasShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    SDL_SetWindowMouseGrab(mWindow, SDL_TRUE);
    SDL_ShowCursor(SDL_DISABLE);
  } else {
    SDL_SetWindowKeyboardGrab(mWindow, SDL_TRUE);
  }
}

void IDirectInputDevice8::ReleaseExclusive() {
  // A device acquired exclusively without a window took no grab, so it has nothing to undo.
  if (!mGrabbing) return;
  mGrabbing = false;
  if (mKind == DeviceKind::Mouse) {
    SDL_SetWindowMouseGrab(mWindow, SDL_FALSE);
    if (mCursorWasShown) SDL_ShowCursor(SDL_ENABLE);
  } else {
    SDL_SetWindowKeyboardGrab(mWindow, SDL_FALSE);
  }
}

}  // namespace dinput
