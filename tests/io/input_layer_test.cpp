#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "io/KeyNameTable.h"
#include "platform/dinput/DInput.h"
#include "platform/dinput/InputScript.h"

namespace {

using namespace dinput;

// A DirectInput object with a keyboard and a mouse, released at the end.
class InputLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInputState();
    ClearInjectedFailures();
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &mInput), DI_OK);
    ASSERT_EQ(mInput->CreateDevice(GUID_SysKeyboard, &mKeyboard, nullptr), DI_OK);
    ASSERT_EQ(mInput->CreateDevice(GUID_SysMouse, &mMouse, nullptr), DI_OK);
  }
  void TearDown() override {
    if (mKeyboard) mKeyboard->Release();
    if (mMouse) mMouse->Release();
    if (mInput) mInput->Release();
    ResetInputState();
  }

  // Format, level and acquisition for a device on no window.
  void Open(IDirectInputDevice8* device, const DIDATAFORMAT& format, uint32_t level) {
    ASSERT_EQ(device->SetDataFormat(&format), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, level), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);
  }

  DIMOUSESTATE ReadMouse() {
    DIMOUSESTATE state;
    EXPECT_EQ(mMouse->GetDeviceState(sizeof(state), &state), DI_OK);
    return state;
  }

  IDirectInput8* mInput = nullptr;
  IDirectInputDevice8* mKeyboard = nullptr;
  IDirectInputDevice8* mMouse = nullptr;
};

TEST_F(InputLayerTest, CallsCheckTheirArguments) {
  IDirectInput8* old = nullptr;
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, &old), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(old, nullptr);

  uint8_t keys[kKeyCount];
  EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DIERR_INVALIDPARAM);  // no format yet
  EXPECT_EQ(mKeyboard->Acquire(), DIERR_INVALIDPARAM);
  EXPECT_EQ(mKeyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
  ASSERT_EQ(mKeyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);

  const std::pair<uint32_t, HRESULT> levels[] = {
      {0, DIERR_INVALIDPARAM},
      {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x10, DIERR_INVALIDPARAM},
      {DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
  };
  for (const auto& [flags, result] : levels) {
    EXPECT_EQ(mKeyboard->SetCooperativeLevel(nullptr, flags), result) << "flags " << flags;
  }

  EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(mKeyboard->Acquire(), DI_OK);
  EXPECT_EQ(mKeyboard->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(mKeyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  EXPECT_EQ(mKeyboard->GetDeviceState(16, keys), DIERR_INVALIDPARAM);
  EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(mKeyboard->Unacquire(), DI_OK);
  EXPECT_EQ(mKeyboard->Unacquire(), DI_NOEFFECT);
}

TEST_F(InputLayerTest, KeyboardAndMouseStates) {
  Open(mKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  Open(mMouse, c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  FeedKey(30, true);
  FeedKey(200, true);
  FeedKey(200, false);
  FeedMouseButton(1, true);
  FeedMouseButton(4, true);  // X2 has no place in the state
  FeedMouseMotion(5, -2);
  FeedMouseMotion(1, 1);
  FeedMouseWheel(-240);

  uint8_t keys[kKeyCount];
  ASSERT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[30], 0x80);
  EXPECT_EQ(keys[200], 0x80);  // down and up since the last read: down once
  ASSERT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[30], 0x80);
  EXPECT_EQ(keys[200], 0);
  DIMOUSESTATE state = ReadMouse();
  EXPECT_EQ(state.lX, 6);
  EXPECT_EQ(state.lY, -1);
  EXPECT_EQ(state.lZ, -240);
  const uint8_t buttons[kMouseButtonCount] = {0, 0x80, 0, 0};
  EXPECT_EQ(std::memcmp(state.rgbButtons, buttons, sizeof(buttons)), 0);

  // Movement is counted from one read to the next, and only while acquired.
  state = ReadMouse();
  EXPECT_EQ(state.lX, 0);
  mMouse->Unacquire();
  FeedMouseMotion(9, 9);
  mMouse->Acquire();
  EXPECT_EQ(ReadMouse().lX, 0);
}

TEST_F(InputLayerTest, ForegroundDevicesLoseTheirInputWithTheFocus) {
  Open(mKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  Open(mMouse, c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  FeedKey(30, true);
  FeedFocus(nullptr, false);

  uint8_t keys[kKeyCount];
  EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
  EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(mKeyboard->Acquire(), DIERR_OTHERERROR);
  ReadMouse();  // a background device keeps going

  FeedFocus(nullptr, true);
  EXPECT_EQ(mKeyboard->Acquire(), DI_OK);
  ASSERT_EQ(mKeyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[30], 0);  // what was held when the focus went is forgotten
}

TEST(ScanCodes, GiveDirectInputCodes) {
  const struct {
    SDL_Scancode scancode;
    SDL_Keycode symbol;
    int32_t code;
  } cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 30},
      {SDL_SCANCODE_Z, SDLK_z, 44},
      {SDL_SCANCODE_1, SDLK_1, 2},
      {SDL_SCANCODE_0, SDLK_0, 11},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 28},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 1},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 41},
      {SDL_SCANCODE_SLASH, SDLK_SLASH, 53},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 181},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 83},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 157},
      {SDL_SCANCODE_LALT, SDLK_LALT, 56},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 197},
      {SDL_SCANCODE_UP, SDLK_UP, 200},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 211},
      {SDL_SCANCODE_F12, SDLK_F12, 88},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 40},
      {SDL_SCANCODE_APOSTROPHE, SDLK_COLON, 146},
      {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyCodeFromScancode(c.scancode, c.symbol), c.code) << SDL_GetScancodeName(c.scancode);
  }
  // Every name of the key-name table can come from a key of some layout.
  for (const auto& [name, info] : KeyNameTable::Entries()) {
    if (name.rfind("Mouse", 0) == 0) continue;
    bool found = false;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES && !found; ++scancode) {
      found = KeyCodeFromScancode(scancode, 0) == info.code;
    }
    if (info.code == 146) found = KeyCodeFromScancode(SDL_SCANCODE_APOSTROPHE, SDLK_COLON) == 146;
    EXPECT_TRUE(found) << name;
  }
}

TEST(InputScript, ReadsEveryKindOfLine) {
  const char* text =
      "# a comment, then a blank line\n"
      "\n"
      "5 key down Space\n"
      "5 key up 1\n"       // a name first: the digit key
      "6 key down 0x01\n"  // codes below 10 are written in hex
      "6 key down 010\n"   // decimal, not octal
      "7 move -3 4\n"
      "8 moveto 100 200\r\n"
      "9 button down right\n"
      "9 button up 3\n"
      "10 wheel -120\n"
      "11 focus lost\n"
      "12 focus gained\n"
      "13 capture set-up_2\n";
  std::vector<std::string> errors;
  std::vector<ScriptEvent> events = ParseInputScript(text, &KeyNameTable::Find, &errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  using Kind = ScriptEvent::Kind;
  const struct {
    uint64_t frame;
    Kind kind;
    int32_t a, b;
  } expected[] = {
      {5, Kind::KeyDown, 57, 0},   {5, Kind::KeyUp, 2, 0},        {6, Kind::KeyDown, 1, 0},
      {6, Kind::KeyDown, 10, 0},   {7, Kind::Move, -3, 4},        {8, Kind::MoveTo, 100, 200},
      {9, Kind::ButtonDown, 1, 0}, {9, Kind::ButtonUp, 3, 0},     {10, Kind::Wheel, -120, 0},
      {11, Kind::FocusLost, 0, 0}, {12, Kind::FocusGained, 0, 0}, {13, Kind::Capture, 0, 0},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].frame, expected[i].frame);
    EXPECT_EQ(events[i].kind, expected[i].kind);
    EXPECT_EQ(events[i].a, expected[i].a);
    EXPECT_EQ(events[i].b, expected[i].b);
  }
  EXPECT_EQ(events.back().text, "set-up_2");
}

TEST(InputScript, ReportsLinesItCannotRead) {
  const char* bad[] = {
      "key down A",        // no frame
      "-1 key down A",     // negative frame
      "3 key press A",     // no such action
      "3 key down",        // no key
      "3 key down NoKey",  // not a name, not a number
      "3 key down 256",    // beyond the key bytes
      "3 button down 4",   // beyond the four buttons
      "3 move 1",          // one coordinate
      "3 move 1 2 3",      // one too many
      "3 moveto 1 99999999999",
      "3 focus away",
      "3 jump",
      "3 wait",  // nothing to wait for
      "3 wait  \t",
      "3 capture",  // a capture's name is a plain file name
      "3 capture ../up",
      "3 capture a b",
  };
  for (const char* line : bad) {
    std::vector<std::string> errors;
    EXPECT_TRUE(
        ParseInputScript(std::string("1 key down A\n") + line + "\n", &KeyNameTable::Find, &errors)
            .size() == 1)
        << line;
    ASSERT_EQ(errors.size(), 1u) << line;
    EXPECT_EQ(errors[0].rfind("line 2: ", 0), 0u) << errors[0];
  }
  // Without the key-name table only codes are understood.
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseInputScript("1 key down A\n1 key down 30\n", nullptr, &errors).size() == 1);
  EXPECT_EQ(errors.size(), 1u);
}

// Feeds frames first..last and returns what was fed, as "frame:key" items.
std::string PlayFrames(ScriptPlayer& player, uint64_t first, uint64_t last) {
  std::string fed;
  for (uint64_t frame = first; frame <= last; ++frame) {
    player.Play(frame, [&](const ScriptEvent& event) {
      fed += std::to_string(frame) + ":" + std::to_string(event.a) +
             (event.kind == ScriptEvent::Kind::KeyDown ? "d " : "u ");
    });
  }
  return fed;
}

TEST(InputScript, WaitsHoldTheRestUntilTheirLineIsPrinted) {
  std::vector<std::string> errors;
  ScriptPlayer player(
      ParseInputScript("1 key down 30\n"
                       "5 key up 30\n"
                       "8 wait Level Loaded \n"  // no sooner than frame 8
                       "3 key up 48\n"           // frames from here count from the stage's start
                       "1 key down 48\n"
                       "1 wait Done\n"
                       "0 key down 46\n",
                       nullptr, &errors));
  ASSERT_TRUE(errors.empty()) << errors.front();

  // A line printed before the script starts does not count; one printed
  // while the stage runs does, but the wait still holds until its frame.
  player.NoteConsoleLine("Level Loaded");
  EXPECT_EQ(PlayFrames(player, 1, 3), "1:30d ");
  player.NoteConsoleLine("Loading Level");
  EXPECT_EQ(PlayFrames(player, 4, 19), "5:30u ");
  EXPECT_TRUE(player.IsWaiting());

  // Printed in frame 19: the next stage's frame 1 is frame 20, in frame order.
  player.NoteConsoleLine("  Level Loaded in 2 s");
  EXPECT_EQ(PlayFrames(player, 20, 30), "20:48d 22:48u ");
  EXPECT_TRUE(player.IsWaiting());

  // The console may print on a socket thread.
  std::thread([&] { player.NoteConsoleLine("Done"); }).join();
  EXPECT_EQ(PlayFrames(player, 31, 40), "31:46d ");
  EXPECT_TRUE(player.IsDone());
}

TEST(InputScript, ReadsAWaitsTextAndStages) {
  std::vector<std::string> errors;
  std::vector<ScriptEvent> events =
      ParseInputScript("1 key down 30\n4 wait  Prompt: Times Up! \n1 key up 30\n", nullptr, &errors);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].kind, ScriptEvent::Kind::Wait);
  EXPECT_EQ(events[1].text, "Prompt: Times Up!");
  EXPECT_EQ(events[1].frame, 4u);
  EXPECT_EQ(events[0].stage, 0u);
  EXPECT_EQ(events[1].stage, 0u);
  EXPECT_EQ(events[2].stage, 1u);
}

}  // namespace
