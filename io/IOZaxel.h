#pragma once
// The IO module: owns the keyboard and mouse devices, reads their state
// once a frame, keeps the cursor in client coordinates of the main window
// and drives the control maps (key and button bindings) and text streams
// that register with it. The only place that talks to DirectInput.

#include <cstdint>
#include <vector>

#include "platform/dinput/DInput.h"
#include "platform/win32/Win32.h"
#include "zaxel/Zaxel.h"

class ControlMap;
class TextStreamComp;

class IOZaxel : public Zaxel {
 public:
  IOZaxel();
  ~IOZaxel() override;

  static IOZaxel* Instance();

  // Reads Config/IOConfig.xml and opens the devices; a failure throws
  // ZException with the source "IO Zaxel".
  void Start() override;
  // Unacquires and releases what exists.
  void ShutDown() override;
  // The creators of CompID 30 ("Control Map") and 31 ("Text Stream").
  void RegisterTypes() override;
  // Reads the devices, then the text streams, the control maps (whose named
  // functions run here), the primary button and the cursor.
  void Update() override;
  void Reset() override {}
  const char* GetName() const override { return "Contorls Peripheral Input and Output"; }
  const char* GetTypeName() const override { return "IO Zaxel"; }

  // The main window's client size, asked at each call (0 without a window).
  int32_t GetClientWidth() const;
  int32_t GetClientHeight() const;
  // Client coordinates at the end of the last update: a named function sent
  // by a control map sees the position of the update before.
  const win32::POINT* GetCursor() const { return &mCursor; }
  int32_t GetMouseDeltaX() const { return mMouseState.lX; }
  int32_t GetMouseDeltaY() const { return mMouseState.lY; }
  // Movement on x or y in the last update (the wheel does not count).
  bool IsMouseMoved() const { return mMouseMoved; }
  bool IsPrimaryButtonDown() const { return mPrimaryButtonDown; }
  bool IsTextInputActive() const { return mTextInputActive; }
  // The same two flags under the names the GUI system uses.
  bool MouseMoved() const { return mMouseMoved; }
  bool PrimaryButtonDown() const { return mPrimaryButtonDown; }
  // 256 key bytes and 4 button bytes of the last update; bit 7 = down.
  const uint8_t* GetKeyState() const { return mKeyState; }
  const uint8_t* GetMouseButtons() const { return mMouseState.rgbButtons; }

  // Registration order is update order. Unregistering removes every entry
  // of the object, so a map or stream registered twice leaves no trace.
  void RegisterControlMap(ControlMap* map);
  void UnregisterControlMap(ControlMap* map);
  void RegisterTextStream(TextStreamComp* stream);
  void UnregisterTextStream(TextStreamComp* stream);

 private:
  struct Config;

  static void ReadConfig(Config& config);
  void OpenDevices(const Config& config);
  // One device read; a failure acquires the devices again for the next frame.
  bool ReadDevice(dinput::IDirectInputDevice8* device, uint32_t size, void* data);
  void UpdateTextStreams();
  void UpdateControlMaps();
  void UpdatePrimaryButton();
  void UpdateCursor();

  uint8_t mKeyState[dinput::kKeyCount] = {};
  dinput::DIMOUSESTATE mMouseState;
  bool mMouseMoved = false;
  bool mPrimaryButtonDown = false;
  int32_t mPrimaryInput = 0;
  bool mTextInputActive = false;
  win32::POINT mCursor;
  std::vector<ControlMap*> mControlMaps;
  std::vector<TextStreamComp*> mTextStreams;
  dinput::IDirectInput8* mDirectInput = nullptr;
  dinput::IDirectInputDevice8* mKeyboard = nullptr;
  dinput::IDirectInputDevice8* mMouse = nullptr;
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateIOZaxel();
