#pragma once
// The names of keys and mouse buttons that control-map files use, with
// their DirectInput key codes (or mouse button numbers) and the character
// each key types into a text stream. Read-only once built.

#include <cstdint>
#include <map>
#include <string>

struct KeyInfo {
  int32_t code;
  char character;  // lower case and unshifted; 0 for keys that type nothing
};

class KeyNameTable {
 public:
  static constexpr int32_t kReturn = 28;

  // The code of the name; a name the table lacks is reported on the console
  // and listens to Return.
  static int32_t GetKeyCode(const std::string& name);
  // The character of the first name (in name order) with the code; 0 when
  // none has one.
  static char GetCharacter(int32_t code);
  // The code of the name without a report; false for names it lacks.
  static bool Find(const std::string& name, int32_t* code);

  static const std::map<std::string, KeyInfo>& Entries();
};
