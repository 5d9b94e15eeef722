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
//
// <frame> is the number of the message pump's frame, from 1: the events of
// a frame take effect before that frame's module updates, in file order.
// The script is read when the first DirectInput object is created; a line
// that cannot be read is reported on stderr and skipped.

#include <cstdint>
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
    FocusGained
  };
  uint64_t frame = 0;
  Kind kind = Kind::KeyDown;
  int32_t a = 0;  // key code, button, dx, x, wheel counts
  int32_t b = 0;  // dy, y
};

// Resolves a key name to its code; false for names it does not know.
using KeyNameLookup = bool (*)(const std::string& name, int32_t* code);
// The names the script accepts: the IO module installs its key-name table.
void SetKeyNameLookup(KeyNameLookup lookup);

// The events of a script in file order; every line that cannot be read adds
// one message ("line N: ...") to errors.
std::vector<ScriptEvent> ParseInputScript(const std::string& text, KeyNameLookup lookup,
                                          std::vector<std::string>* errors);

// Reads ZAXEL_INPUT_SCRIPT once per process (later calls do nothing).
void LoadInputScriptFromEnvironment();
// Feeds the events due at the frame, and any earlier ones not fed yet.
void PlayInputScript(uint64_t frame);
// While held, frames pass without the script: its frame numbers count only
// the frames played since. A program that cannot know in advance at which
// frame its scene is ready (a client that joins over the network) holds
// the script until then.
void HoldInputScript(bool hold);

}  // namespace dinput
