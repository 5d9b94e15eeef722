// Feeds arbitrary bytes to our DDS reader: a clear failure or a decoded
// image, never a crash, a read out of bounds or a huge allocation (sizes
// are checked against the data before anything is made).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3dx9/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d3dx9::LoadedImage image;
  std::string error;
  if (d3dx9::DecodeDDS(data, size, &image, &error)) {
    // Every level holds exactly its pixels.
    for (const auto& face : image.faces) {
      for (const d3dx9::Image& level : face) {
        if (level.bgra.size() != size_t(level.width) * level.height * 4) __builtin_trap();
      }
    }
  }
  return 0;
}
