// The picture the intro shows first, full screen: "Textures/FL512.png",
// the Ferolan logo (a ring round a bold F whose stem runs into the ring)
// over a dark blue field, with the name below.

#include <cmath>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Painter.h"

namespace {

constexpr int kSize = 512;
constexpr Rgba kField{12, 18, 46, 255};
constexpr Rgba kLogo{255, 168, 40, 255};
constexpr Rgba kName{236, 240, 255, 255};

bool WriteIntroPicture(const std::string& output) {
  Image image(kSize, kSize, kField);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // A soft glow behind the logo.
      const double d = std::hypot(x - 256.0, y - 230.0) / 256.0;
      const double glow = std::max(0.0, 1.0 - d * 1.4);
      Rgba& pixel = image.At(x, y);
      pixel.b = static_cast<uint8_t>(std::min(255.0, pixel.b + 70.0 * glow));
      pixel.g = static_cast<uint8_t>(std::min(255.0, pixel.g + 30.0 * glow));
    }
  }
  Painter paint(image);
  // The logo's shape in units of the mesh the intro's flock forms, 1.6
  // pixels each, centred at (256, 230) with y up.
  const float scale = 1.6f, cx = 256.0f, cy = 230.0f;
  auto rect = [&](float x0, float y0, float x1, float y1) {
    paint.FillPolygon({{cx + x0 * scale, cy - y1 * scale},
                       {cx + x1 * scale, cy - y1 * scale},
                       {cx + x1 * scale, cy - y0 * scale},
                       {cx + x0 * scale, cy - y0 * scale}},
                      kLogo);
  };
  paint.StrokeCircle(cx, cy, 91.0f * scale, 18.0f * scale, kLogo);
  rect(-40, -90, -18, 62);  // stem
  rect(-40, 40, 48, 62);    // top bar
  rect(-40, -8, 30, 12);    // middle bar
  paint.TextCentred(256.0f, 450.0f, "FEROLAN", 6, kName);
  return WriteFile(output + "/Textures/FL512.png", EncodePNG(image));
}

GeneratorRegistrar sIntroPicture("intro", &WriteIntroPicture);

}  // namespace
