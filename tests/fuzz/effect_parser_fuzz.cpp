// Feeds arbitrary text to the effect file parser (the GLSL itself goes to
// the driver, which is not fuzzed here): a parsed effect or error lines,
// never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3dx9/EffectSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  d3dx9::EffectSource effect;
  std::string errors;
  bool parsed = d3dx9::ParseEffect(text, "fuzz.fx", &effect, &errors);
  if (parsed != errors.empty()) __builtin_trap();
  return 0;
}
