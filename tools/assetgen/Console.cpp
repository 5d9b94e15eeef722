// The console panel's background: "Textures/Console.bmp", a dark slate
// with a lighter lower edge.

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Image.h"

namespace {

bool WriteConsoleBackground(const std::string& output) {
  const int width = 256, height = 256;
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto shade = static_cast<uint8_t>(18 + y / 16);
      image.At(x, y) = {shade, static_cast<uint8_t>(shade + 6), static_cast<uint8_t>(shade + 20)};
    }
  }
  image.FillRect(0, height - 4, width, 4, {90, 130, 190});
  return WriteFile(output + "/Textures/Console.bmp", image.EncodeBMP());
}

GeneratorRegistrar sConsole("console", &WriteConsoleBackground);

}  // namespace
