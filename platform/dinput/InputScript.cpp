/*
 * Turns lines of text into timed input events and plays them into InputHub, frame by frame.
 * LoadInputScriptFromEnvironment parses the file once and hands the events to a ScriptPlayer,
 * which sorts them; each PlayInputScript call then feeds the events that have come due to
 * EnvironmentScript::Apply. Wait events split the script into stages, and console lines reported
 * through NoteConsoleLine let the player move on to the next one. The key names have to be
 * installed with SetKeyNameLookup before loading, because names are resolved while parsing.
 */
#include "platform/dinput/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/dinput/InputHub.h"
#include "platform/win32/Files.h"

namespace dinput {
namespace {

using Kind = ScriptEvent::Kind;

// Null until SetKeyNameLookup runs; ParseKey then accepts numeric codes alone.
KeyNameLookup gLookup = nullptr;

// A whole token as a number (decimal, or hex after 0x) within the bounds.
bool ParseNumber(const std::string& token, long long low, long long high, long long* out) {
  if (token.empty()) return false;
  // strtoll reports overflow through errno but does not clear it on success, so an old error would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  // The base is picked by hand, because base 0 would read a leading zero as octal: "010" is 10
  // here, not 8.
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
  // strtoull accepts a minus sign and wraps the value, so "-1" would become a huge frame; asking
  // for a leading digit rules that out.
  if (token.empty() || token[0] < '0' || token[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(token.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = value;
  return true;
}

bool ParseKey(const std::string& token, KeyNameLookup lookup, int32_t* code) {
  // Names win over numbers: if the table holds "1", that token means the key of that name, and
  // code 1 has to be written as 0x01.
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

// A wait's text: the rest of its line without the blanks around it.
bool ParseWait(std::istringstream& words, ScriptEvent* event) {
  std::string rest;
  std::getline(words, rest);
  const size_t first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const size_t last = rest.find_last_not_of(" \t");
  event->kind = Kind::Wait;
  event->text = rest.substr(first, last - first + 1);
  return true;
}

// A capture's name becomes a file name: nothing that could leave the folder.
bool ParseCaptureName(const std::string& name, ScriptEvent* event) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  event->kind = Kind::Capture;
  event->text = name;
  return true;
}

// The event of one line after its frame number; false when it cannot be read.
bool ParseEvent(std::istringstream& words, KeyNameLookup lookup, ScriptEvent* event) {
  std::string verb, first, second, extra;
  words >> verb;
  // Handled before the words are split, since a wait's text may hold any number of words and its
  // inner spacing counts.
  if (verb == "wait") return ParseWait(words, event);
  words >> first >> second;
  // A fourth word fails the whole line instead of being dropped. Missing words stay empty and are
  // rejected by the number and name parsers.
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
  if (verb == "capture" && second.empty()) return ParseCaptureName(first, event);
  if (verb == "focus" && second.empty() && (first == "lost" || first == "gained")) {
    event->kind = first == "lost" ? Kind::FocusLost : Kind::FocusGained;
    return true;
  }
  return false;
}

// The script of ZAXEL_INPUT_SCRIPT, fed into the input hub.
class EnvironmentScript {
 public:
  static EnvironmentScript& Get() {
    static EnvironmentScript script;
    return script;
  }

  void Load(const char* file) {
    win32::WholeFile script = win32::ReadWholeFile(file);
    if (!script) {
      std::fprintf(stderr, "ZAXEL_INPUT_SCRIPT: %s %s\n", file, script.error.c_str());
      return;
    }
    std::vector<std::string> errors;
    const std::string text(script.bytes.begin(), script.bytes.end());
    // The player exists before the observer is registered, so the first observed console line
    // already finds it.
    mPlayer = std::make_unique<ScriptPlayer>(ParseInputScript(text, gLookup, &errors));
    for (const std::string& error : errors)
      std::fprintf(stderr, "ZAXEL_INPUT_SCRIPT %s: %s\n", file, error.c_str());
    win32::SetConsoleLineObserver(&EnvironmentScript::OnConsoleLine);
  }

  void Play(uint64_t frame) {
    if (mPlayer) mPlayer->Play(frame, [this](const ScriptEvent& event) { Apply(event); });
  }

  bool mLoaded = false;

 private:
  static void OnConsoleLine(const std::string& line) {
    if (ScriptPlayer* player = Get().mPlayer.get()) player->NoteConsoleLine(line);
  }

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
        // The window is looked up when the event plays, so the focus change applies to the input
        // window set at that moment.
        hub.OnFocus(WindowId(hub.GetInputWindow()), event.kind == Kind::FocusGained);
        break;
      case Kind::Capture:
        win32::RequestCapture(event.text);
        break;
      // ScriptPlayer::Play consumes waits itself and does not pass them to apply.
      case Kind::Wait:
        break;
    }
  }

  // Sets the cursor (the warp itself reports no movement) and moves the
  // mouse by the distance, as a hand on the mouse would.
  void MoveCursor(int32_t x, int32_t y) {
    win32::HWND window = InputHub::Get().GetInputWindow();
    win32::POINT from{mCursor.x, mCursor.y};
    // Read before the warp, or the distance would come out as zero. With the cursor at 100, 50,
    // "moveto 130 40" reports a motion of 30, -10. Without a window the previous moveto target
    // serves as the starting point.
    if (window) win32::GetCursorClientPos(window, &from);
    win32::POINT to{x, y};
    if (window) win32::SetCursorClientPos(window, to);
    mCursor = to;
    InputHub::Get().OnMotion(static_cast<int32_t>(static_cast<int64_t>(x) - from.x),
                             static_cast<int32_t>(static_cast<int64_t>(y) - from.y), 0);
  }

  std::unique_ptr<ScriptPlayer> mPlayer;
  win32::POINT mCursor;
};

}  // namespace

void SetKeyNameLookup(KeyNameLookup lookup) { gLookup = lookup; }

// Stage by stage in frame order; a wait comes after every other line of
// its stage, and no sooner than its own frame.
ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) : mEvents(std::move(events)) {
  // Play walks this order with a single index. The sort is stable so that events of one frame keep
  // their file order, such as a key going down before it goes up. A stage holds at most one wait,
  // since the parser starts a new stage after each.
  std::stable_sort(mEvents.begin(), mEvents.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
    if (a.stage != b.stage) return a.stage < b.stage;
    const bool aWaits = a.kind == Kind::Wait, bWaits = b.kind == Kind::Wait;
    if (aWaits != bWaits) return bWaits;
    return a.frame < b.frame;
  });
}

void ScriptPlayer::Play(uint64_t frame, const Apply& apply) {
  if (!mArmed) ArmStage();
  mWaiting = false;
  while (mNext < mEvents.size()) {
    const ScriptEvent& event = mEvents[mNext];
    // Event frames are relative to mBase. The first test keeps the unsigned subtraction from
    // wrapping.
    if (frame < mBase || event.frame > frame - mBase) return;
    if (event.kind == Kind::Wait) {
      {
        std::lock_guard<std::mutex> guard(mWatchLock);
        mWaiting = !mSeen;
      }
      if (mWaiting) return;
      // Step past the wait first: ArmStage searches from mNext and would otherwise arm the same
      // wait again.
      ++mNext;
      // The line was printed during the frame before this one at the latest.
      mBase = frame > 0 ? frame - 1 : 0;
      ArmStage();
      continue;
    }
    ++mNext;
    // apply may print on the console, so the watch is not held here.
    apply(event);
  }
}

// Watches for the line the stage that starts now waits for, from now on.
void ScriptPlayer::ArmStage() {
  // With no wait left, the awaited text stays empty and NoteConsoleLine ignores every line.
  // Clearing mSeen means that a line printed during an earlier stage does not count for this one.
  mArmed = true;
  std::string awaited;
  for (size_t i = mNext; i < mEvents.size(); ++i) {
    if (mEvents[i].kind == Kind::Wait) {
      awaited = mEvents[i].text;
      break;
    }
  }
  std::lock_guard<std::mutex> guard(mWatchLock);
  mAwaited = std::move(awaited);
  mSeen = false;
}

void ScriptPlayer::NoteConsoleLine(const std::string& line) {
  std::lock_guard<std::mutex> guard(mWatchLock);
  if (!mAwaited.empty() && !mSeen && line.find(mAwaited) != std::string::npos) mSeen = true;
}

std::vector<ScriptEvent> ParseInputScript(const std::string& text, KeyNameLookup lookup,
                                          std::vector<std::string>* errors) {
  std::vector<ScriptEvent> events;
  uint32_t stage = 0;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Strips the carriage return of CRLF files, which would otherwise become part of a wait's text
    // and spoil the match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string frame;
    // Skipped lines still advance the number, so the messages match the line numbers an editor
    // shows.
    if (!(words >> frame) || frame[0] == '#') continue;
    ScriptEvent event;
    if (ParseFrame(frame, &event.frame) && ParseEvent(words, lookup, &event)) {
      // A wait belongs to the stage it ends, so the counter goes up after the wait has taken its
      // number.
      event.stage = stage;
      if (event.kind == ScriptEvent::Kind::Wait) ++stage;
      events.push_back(event);
    } else if (errors) {
      errors->push_back("line " + std::to_string(number) + ": cannot read \"" + line + "\"");
    }
  }
  return events;
}

void LoadInputScriptFromEnvironment() {
  EnvironmentScript& player = EnvironmentScript::Get();
  if (player.mLoaded) return;
  // Set before the variable is read, so an unset variable or an unreadable file is not tried
  // again.
  player.mLoaded = true;
  const char* file = std::getenv("ZAXEL_INPUT_SCRIPT");
  if (file && *file) player.Load(file);
}

void PlayInputScript(uint64_t frame) { EnvironmentScript::Get().Play(frame); }

}  // namespace dinput
