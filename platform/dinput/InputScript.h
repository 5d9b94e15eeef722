#pragma once
// ZAXEL_INPUT_SCRIPT=FILE: timed input events fed into the devices as if
// they came from the keyboard and mouse, so that whole-game runs go through
// the real input path. One event per line; blank lines and lines starting
// with '#' are skipped:
//
//   <frame> key down <key>       <key>: a name of the key-name table ("A",
//   <frame> key up <key>           "Space", "Return", "LShift", "1"), else a
//                                  code, decimal or hex (0x01 is Escape)
//   <frame> move <dx> <dy>       relative mouse movement
//   <frame> moveto <x> <y>       puts the cursor at client pixel x, y; the
//                                  mouse moves by the distance travelled
//   <frame> button down <b>      b: 0 or left, 1 or right, 2 or middle, 3 or x1
//   <frame> button up <b>
//   <frame> wheel <counts>       wheel movement, 120 per notch
//   <frame> focus lost|gained    the main window loses or regains the focus
//   <frame> wait <text>          holds the lines after it until the console
//                                  prints a line holding <text>
//   <frame> capture <name>       with ZAXEL_CAPTURE=DIR, the back buffer of
//                                  the frame is written as DIR/<name>.png
//                                  (letters, digits, '_' and '-' only)
//
// <frame> is the number of the message pump's frame, from 1: the events of
// a frame take effect before that frame's module updates, in file order.
// A wait line ends a stage of the script. It watches for its line from the
// stage's start; the next stage starts once the line has been printed, at
// the earliest at the wait's own frame and after every line before it has
// been fed. Its frames count from there: 1 is the next stage's first frame.
// So a run goes on when the game says it is ready ("1 wait Level Loaded")
// instead of guessing a frame.
// The script is read when the first DirectInput object is created; a line
// that cannot be read is reported on stderr and skipped.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dinput {

struct ScriptEvent {
  enum class Kind {
    KeyDown,
    KeyUp,
    Move,
    MoveTo,
    ButtonDown,
    ButtonUp,
    Wheel,
    FocusLost,
    FocusGained,
    Wait,
    Capture
  };
  uint64_t frame = 0;  // within its stage
  Kind kind = Kind::KeyDown;
  int32_t a = 0;       // key code, button, dx, x, wheel counts
  int32_t b = 0;       // dy, y
  uint32_t stage = 0;  // the number of wait lines before this one
  std::string text;    // what a wait waits for, a capture's name
};

// Resolves a key name to its code; false for names it does not know.
using KeyNameLookup = bool (*)(const std::string& name, int32_t* code);
// The names the script accepts: the IO module installs its key-name table.
void SetKeyNameLookup(KeyNameLookup lookup);

// The events of a script in file order; every line that cannot be read adds
// one message ("line N: ...") to errors.
std::vector<ScriptEvent> ParseInputScript(const std::string& text, KeyNameLookup lookup,
                                          std::vector<std::string>* errors);

// Plays a parsed script frame by frame, stage after stage.
class ScriptPlayer {
 public:
  using Apply = std::function<void(const ScriptEvent&)>;

  ScriptPlayer() = default;
  explicit ScriptPlayer(std::vector<ScriptEvent> events);

  // Hands apply the events due at the frame (and any earlier ones not fed
  // yet), in order; stops at a wait whose line has not been printed.
  void Play(uint64_t frame, const Apply& apply);
  // A line the console printed; safe from any thread.
  void NoteConsoleLine(const std::string& line);
  bool IsWaiting() const { return mWaiting; }
  bool IsDone() const { return !mWaiting && mNext == mEvents.size(); }

 private:
  void ArmStage();

  std::vector<ScriptEvent> mEvents;
  size_t mNext = 0;
  uint64_t mBase = 0;  // the frame the current stage counts from
  bool mArmed = false;
  bool mWaiting = false;
  std::mutex mWatchLock;  // the console may print on a socket thread
  std::string mAwaited;
  bool mSeen = false;
};

// Reads ZAXEL_INPUT_SCRIPT once per process (later calls do nothing).
void LoadInputScriptFromEnvironment();
// Feeds the events due at the frame, and any earlier ones not fed yet.
void PlayInputScript(uint64_t frame);

}  // namespace dinput
