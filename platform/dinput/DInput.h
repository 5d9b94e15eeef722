#pragma once
// Our stand-in for DirectInput 8: the system keyboard and mouse as devices
// that are created, given a data format and a cooperative level, acquired
// and read once a frame. Built over the SDL events the message pump takes
// (win32::AddEventHook).
//
// - Keyboard state: 256 bytes indexed by DirectInput key code (PC set-1
//   scan codes, extended keys 0x80 + code); bit 7 set = down.
// - Mouse state: movement since the previous read on x, y and the wheel
//   (120 per notch), and four buttons: 0 left, 1 right, 2 middle, 3 X1.
// - Cooperative levels: exclusive grabs the window's pointer (mouse, and
//   hides the cursor) or keyboard while acquired. Exclusive background is
//   refused, as DirectInput refuses it.
// - A foreground device loses its acquisition when its window loses the
//   focus: the next read fails with DIERR_INPUTLOST, later ones with
//   DIERR_NOTACQUIRED, and Acquire fails until the focus is back.
//
// Everything works without a display: a device on no window always has the
// focus, and the feed functions below fill the same state the SDL events
// fill (the input script of ZAXEL_INPUT_SCRIPT, InputScript.h, uses them).

#include <cstdint>

#include "platform/win32/Win32.h"

namespace dinput {

using HRESULT = int32_t;

constexpr HRESULT DI_OK = 0;
// The call succeeded but changed nothing (already acquired, not acquired).
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DIERR_INVALIDPARAM = -1;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = -2;
constexpr HRESULT DIERR_DEVICENOTREG = -3;
constexpr HRESULT DIERR_ACQUIRED = -4;
constexpr HRESULT DIERR_NOTACQUIRED = -5;
constexpr HRESULT DIERR_INPUTLOST = -6;
constexpr HRESULT DIERR_UNSUPPORTED = -7;
// Acquiring a foreground device whose window has no focus.
constexpr HRESULT DIERR_OTHERERROR = -8;

inline bool Failed(HRESULT result) { return result < 0; }

constexpr uint32_t DIRECTINPUT_VERSION = 0x0800;

enum : uint32_t {
  DISCL_EXCLUSIVE = 0x1,
  DISCL_NONEXCLUSIVE = 0x2,
  DISCL_FOREGROUND = 0x4,
  DISCL_BACKGROUND = 0x8,
};

constexpr uint32_t kKeyCount = 256;
constexpr uint32_t kMouseButtonCount = 4;
constexpr int32_t kWheelNotch = 120;
constexpr uint8_t kDownBit = 0x80;

struct DIMOUSESTATE {
  int32_t lX = 0;
  int32_t lY = 0;
  int32_t lZ = 0;
  uint8_t rgbButtons[kMouseButtonCount] = {};
};
static_assert(sizeof(DIMOUSESTATE) == 16, "the standard mouse format is 16 bytes");

enum class DeviceKind { Keyboard, Mouse };

// Names a system device for CreateDevice.
struct GUID {
  DeviceKind kind;
};
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// A standard data format: the bytes one state read fills.
struct DIDATAFORMAT {
  DeviceKind kind;
  uint32_t dataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;  // 256 key bytes
extern const DIDATAFORMAT c_dfDIMouse;     // DIMOUSESTATE

class IDirectInputDevice8 {
 public:
  HRESULT SetDataFormat(const DIDATAFORMAT* format);
  HRESULT SetCooperativeLevel(win32::HWND window, uint32_t flags);
  HRESULT Acquire();
  HRESULT Unacquire();
  // The keyboard fills 256 bytes, the mouse one DIMOUSESTATE; the size must
  // be the data format's.
  HRESULT GetDeviceState(uint32_t size, void* data);
  // Unacquires and deletes the device.
  uint32_t Release();

  DeviceKind GetKind() const { return mKind; }
  bool IsAcquired() const { return mAcquired; }

 private:
  friend class IDirectInput8;
  friend class InputHub;
  explicit IDirectInputDevice8(DeviceKind kind);
  ~IDirectInputDevice8();

  bool IsForeground() const { return (mFlags & DISCL_FOREGROUND) != 0; }
  bool IsExclusive() const { return (mFlags & DISCL_EXCLUSIVE) != 0; }
  void AddMotion(int32_t dx, int32_t dy, int32_t dz);
  // A key or button that went down since the last read.
  void LatchPress(int32_t index);
  void LoseFocus();
  void TakeExclusive();
  void ReleaseExclusive();

  DeviceKind mKind;
  const DIDATAFORMAT* mFormat = nullptr;
  win32::HWND mWindow = nullptr;
  uint32_t mFlags = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool mAcquired = false;
  bool mLost = false;
  bool mGrabbing = false;
  bool mCursorWasShown = true;
  int32_t mMotion[3] = {};
  // Presses since the last read: a press and its release between two reads
  // (one frame) still read as down once, so the press is not lost.
  uint8_t mPressed[kKeyCount] = {};
};

class IDirectInput8 {
 public:
  HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, void* outer);
  uint32_t Release();

 private:
  friend HRESULT DirectInput8Create(void* instance, uint32_t version, IDirectInput8** out,
                                    void* outer);
  IDirectInput8();
  ~IDirectInput8();
};

// Creates the DirectInput object for the version 0x0800. While one exists,
// the layer takes the SDL events of the pump and plays the input script.
HRESULT DirectInput8Create(void* instance, uint32_t version, IDirectInput8** out,
                           void* outer = nullptr);

// ---- feeding the devices directly (the input script, tests) ----

void FeedKey(int32_t code, bool down);
void FeedMouseMotion(int32_t dx, int32_t dy);
void FeedMouseButton(int32_t button, bool down);
void FeedMouseWheel(int32_t delta);
// A window gains or loses the focus; a null window stands for the absent
// window of a run without a display.
void FeedFocus(win32::HWND window, bool focused);
// The window the devices were set up on last (where the cursor lives).
win32::HWND GetInputWindow();
// Forgets every pressed key and button (tests).
void ResetInputState();

// The DirectInput key code of an SDL scancode (with its key symbol, which
// tells the colon key of Japanese layouts apart); 0 for keys without one.
int32_t KeyCodeFromScancode(int32_t scancode, int32_t keySymbol);

// ---- making calls fail (tests) ----

enum class Step {
  Create,
  CreateDevice,
  SetDataFormat,
  SetCooperativeLevel,
  Acquire,
  GetDeviceState
};
// Every later call of the step (on devices of the kind; the kind is ignored
// for Create) returns the result until the failures are cleared.
void InjectFailure(Step step, DeviceKind kind, HRESULT result);
void ClearInjectedFailures();

}  // namespace dinput
