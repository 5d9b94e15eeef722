#include "platform/dinput/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/dinput/InputHub.h"

namespace dinput {
namespace {

using Kind = ScriptEvent::Kind;

KeyNameLookup gLookup = nullptr;

// A whole token as a number (decimal, or hex after 0x) within the bounds.
bool ParseNumber(const std::string& token, long long low, long long high, long long* out) {
  if (token.empty()) return false;
  errno = 0;
  char* end = nullptr;
  bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
  long long value = std::strtoll(token.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParseInt(const std::string& token, int32_t* out) {
  long long value = 0;
  if (!ParseNumber(token, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                   &value)) {
    return false;
  }
  *out = static_cast<int32_t>(value);
  return true;
}

bool ParseFrame(const std::string& token, uint64_t* out) {
  if (token.empty() || token[0] < '0' || token[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(token.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = value;
  return true;
}

bool ParseKey(const std::string& token, KeyNameLookup lookup, int32_t* code) {
  if (lookup && lookup(token, code)) return true;
  long long value = 0;
  if (!ParseNumber(token, 0, kKeyCount - 1, &value)) return false;
  *code = static_cast<int32_t>(value);
  return true;
}

bool ParseButton(const std::string& token, int32_t* button) {
  static const char* const kNames[kMouseButtonCount] = {"left", "right", "middle", "x1"};
  for (int32_t i = 0; i < static_cast<int32_t>(kMouseButtonCount); ++i) {
    if (token == kNames[i]) {
      *button = i;
      return true;
    }
  }
  long long value = 0;
  if (!ParseNumber(token, 0, kMouseButtonCount - 1, &value)) return false;
  *button = static_cast<int32_t>(value);
  return true;
}

// The event of one line after its frame number; false when it cannot be read.
bool ParseEvent(std::istringstream& words, KeyNameLookup lookup, ScriptEvent* event) {
  std::string verb, first, second, extra;
  words >> verb >> first >> second;
  if (words >> extra) return false;
  if (verb == "key" && (first == "down" || first == "up")) {
    event->kind = first == "down" ? Kind::KeyDown : Kind::KeyUp;
    return ParseKey(second, lookup, &event->a);
  }
  if (verb == "button" && (first == "down" || first == "up")) {
    event->kind = first == "down" ? Kind::ButtonDown : Kind::ButtonUp;
    return ParseButton(second, &event->a);
  }
  if (verb == "move" || verb == "moveto") {
    event->kind = verb == "move" ? Kind::Move : Kind::MoveTo;
    return ParseInt(first, &event->a) && ParseInt(second, &event->b);
  }
  if (verb == "wheel" && second.empty()) {
    event->kind = Kind::Wheel;
    return ParseInt(first, &event->a);
  }
  if (verb == "focus" && second.empty() && (first == "lost" || first == "gained")) {
    event->kind = first == "lost" ? Kind::FocusLost : Kind::FocusGained;
    return true;
  }
  return false;
}

class ScriptPlayer {
 public:
  static ScriptPlayer& Get() {
    static ScriptPlayer player;
    return player;
  }

  void Load(const char* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "ZAXEL_INPUT_SCRIPT: cannot open %s\n", file);
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    mEvents = ParseInputScript(text.str(), gLookup, &errors);
    for (const std::string& error : errors)
      std::fprintf(stderr, "ZAXEL_INPUT_SCRIPT %s: %s\n", file, error.c_str());
    std::stable_sort(mEvents.begin(), mEvents.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  }

  void Play(uint64_t frame) {
    if (mHeld) {
      ++mHeldFrames;
      return;
    }
    const uint64_t played = frame > mHeldFrames ? frame - mHeldFrames : 0;
    while (mNext < mEvents.size() && mEvents[mNext].frame <= played) Apply(mEvents[mNext++]);
  }

  bool mLoaded = false;
  bool mHeld = false;

 private:
  void Apply(const ScriptEvent& event) {
    InputHub& hub = InputHub::Get();
    switch (event.kind) {
      case Kind::KeyDown:
      case Kind::KeyUp:
        hub.OnKey(event.a, event.kind == Kind::KeyDown);
        break;
      case Kind::Move:
        hub.OnMotion(event.a, event.b, 0);
        break;
      case Kind::MoveTo:
        MoveCursor(event.a, event.b);
        break;
      case Kind::ButtonDown:
      case Kind::ButtonUp:
        hub.OnButton(event.a, event.kind == Kind::ButtonDown);
        break;
      case Kind::Wheel:
        hub.OnMotion(0, 0, event.a);
        break;
      case Kind::FocusLost:
      case Kind::FocusGained:
        hub.OnFocus(WindowId(hub.GetInputWindow()), event.kind == Kind::FocusGained);
        break;
    }
  }

  // Sets the cursor (the warp itself reports no movement) and moves the
  // mouse by the distance, as a hand on the mouse would.
  void MoveCursor(int32_t x, int32_t y) {
    win32::HWND window = InputHub::Get().GetInputWindow();
    win32::POINT from{mCursor.x, mCursor.y};
    if (window) win32::GetCursorClientPos(window, &from);
    win32::POINT to{x, y};
    if (window) win32::SetCursorClientPos(window, to);
    mCursor = to;
    InputHub::Get().OnMotion(static_cast<int32_t>(static_cast<int64_t>(x) - from.x),
                             static_cast<int32_t>(static_cast<int64_t>(y) - from.y), 0);
  }

  std::vector<ScriptEvent> mEvents;
  size_t mNext = 0;
  uint64_t mHeldFrames = 0;
  win32::POINT mCursor;
};

}  // namespace

void SetKeyNameLookup(KeyNameLookup lookup) { gLookup = lookup; }

std::vector<ScriptEvent> ParseInputScript(const std::string& text, KeyNameLookup lookup,
                                          std::vector<std::string>* errors) {
  std::vector<ScriptEvent> events;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string frame;
    if (!(words >> frame) || frame[0] == '#') continue;
    ScriptEvent event;
    if (ParseFrame(frame, &event.frame) && ParseEvent(words, lookup, &event)) {
      events.push_back(event);
    } else if (errors) {
      errors->push_back("line " + std::to_string(number) + ": cannot read \"" + line + "\"");
    }
  }
  return events;
}

void LoadInputScriptFromEnvironment() {
  ScriptPlayer& player = ScriptPlayer::Get();
  if (player.mLoaded) return;
  player.mLoaded = true;
  const char* file = std::getenv("ZAXEL_INPUT_SCRIPT");
  if (file && *file) player.Load(file);
}

void PlayInputScript(uint64_t frame) { ScriptPlayer::Get().Play(frame); }

void HoldInputScript(bool hold) { ScriptPlayer::Get().mHeld = hold; }

}  // namespace dinput
