// Feeds arbitrary bytes to the input-script reader (ZAXEL_INPUT_SCRIPT), with
// the key-name table resolving names. Every event it returns must be within
// the bounds the devices accept.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/KeyNameTable.h"
#include "platform/dinput/DInput.h"
#include "platform/dinput/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> errors;
  for (const dinput::ScriptEvent& event :
       dinput::ParseInputScript(text, &KeyNameTable::Find, &errors)) {
    using Kind = dinput::ScriptEvent::Kind;
    bool key = event.kind == Kind::KeyDown || event.kind == Kind::KeyUp;
    bool button = event.kind == Kind::ButtonDown || event.kind == Kind::ButtonUp;
    if (key && (event.a < 0 || event.a >= static_cast<int32_t>(dinput::kKeyCount))) std::abort();
    if (button && (event.a < 0 || event.a >= static_cast<int32_t>(dinput::kMouseButtonCount)))
      std::abort();
  }
  return 0;
}
