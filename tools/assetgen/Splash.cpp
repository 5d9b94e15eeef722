// The splash bitmap shown while the engine loads: "Textures/ZAXEL.bmp".

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Image.h"

namespace {

bool WriteSplash(const std::string& output) {
  const int width = 450, height = 439;
  Image image(width, height);
  // A deep blue field that brightens toward the centre, with faint rings.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Offsets are fractions of the width and height, so the glow is stretched to the picture's
      // shape.
      double dx = (x - width / 2.0) / width, dy = (y - height / 2.0) / height;
      double d = std::sqrt(dx * dx + dy * dy);
      // Reaches 0 at a distance of about 0.56, so the corners, at 0.71, keep the plain base
      // colour.
      double glow = std::max(0.0, 1.0 - d * 1.8);
      double ring = 0.5 + 0.5 * std::cos(d * 60.0);
      // Clamps before the cast to a byte; at the centre blue comes to 30 + 150 + 12 = 192.
      auto channel = [](double v) { return static_cast<uint8_t>(std::min(255.0, std::max(0.0, v))); };
      image.At(x, y) = {channel(10 + 40 * glow), channel(14 + 70 * glow + 8 * ring * glow),
                        channel(30 + 150 * glow + 12 * ring * glow)};
    }
  }
  const std::string title = "ZAXEL";
  int scale = 14;
  int titleX = (width - Image::TextWidth(title, scale)) / 2;
  // The black copy is a shadow, offset by 4 pixels, and must be drawn first so that the light
  // title covers it.
  image.DrawText(titleX + 4, 134, title, scale, {0, 0, 0});
  image.DrawText(titleX, 130, title, scale, {236, 244, 255});
  const std::string subtitle = "ENGINE";
  int subScale = 6;
  image.DrawText((width - Image::TextWidth(subtitle, subScale)) / 2, 250, subtitle, subScale,
                 {120, 200, 255});
  // A rule with margins of 60 pixels on both sides, 330 wide.
  image.FillRect(60, 310, width - 120, 3, {120, 200, 255});
  return WriteFile(output + "/Textures/ZAXEL.bmp", image.EncodeBMP());
}

GeneratorRegistrar sSplash("splash", &WriteSplash);

}  // namespace
