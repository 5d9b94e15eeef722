// The GUI's control and bar textures, its plain white texture and the
// game's title: "Textures/Controls.png", "Textures/Bars.png",
// "Textures/white.bmp", "Textures/Title.png".
//
// Controls.png (512 x 512) texel rectangles, as layouts name them:
//   (0, 0, 64, 64)       transparent: a label without a background
//   (128, 0, 192, 64)    cell 2, the empty check box
//   (192, 0, 256, 64)    cell 3, the check mark
//   (0, 64, 64, 128)     the console's input bar (it uses 25, 85, 30, 90)
//   (64, 64, 512, 128)   a label strip
//   (0, 128, 256, 192)   a button's background
//   (256, 128, 512, 192) a button's highlight
//   (0, 192, 512, 512)   a window panel
// Bars.png (128 x 16): 16 x 16 cells 0 white (tinted by the bar's colour),
// 1 green, 2 red, 3 blue, 4 yellow, 5 orange, 6 purple, 7 grey.
// Title.png (512 x 128): the name written in nanites, on a transparent
// ground (the main menu and the credits show it).

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Painter.h"

namespace {

Rgba Shade(Rgba color, float factor, uint8_t alpha) {
  auto channel = [&](uint8_t c) { return uint8_t(std::min(255.0f, float(c) * factor)); };
  return {channel(color.r), channel(color.g), channel(color.b), alpha};
}

// A rounded panel with an edge and a soft highlight over its upper half.
void Panel(Image& image, int x, int y, int w, int h, float radius, Rgba color, Rgba edge) {
  Painter p(image);
  p.FillRoundRect(float(x) + 1, float(y) + 1, float(w) - 2, float(h) - 2, radius, color);
  p.StrokeRoundRect(float(x) + 2, float(y) + 2, float(w) - 4, float(h) - 4, radius - 1, 2.0f, edge);
  p.FillRoundRect(float(x) + 4, float(y) + 4, float(w) - 8, float(h) / 2 - 4, radius - 4,
                  Rgba{255, 255, 255, 28});
}

bool WriteControls(const std::string& output) {
  Image sheet(512, 512, Rgba{0, 0, 0, 0});
  Painter p(sheet);
  // Check box and mark.
  p.FillRoundRect(132, 4, 56, 56, 8, Rgba{200, 215, 235, 255});
  p.FillRoundRect(136, 8, 48, 48, 6, Rgba{28, 36, 52, 255});
  p.StrokeLine(204, 32, 218, 48, 7, Rgba{90, 230, 110, 255});
  p.StrokeLine(218, 48, 244, 14, 7, Rgba{90, 230, 110, 255});
  // Console input bar.
  sheet.FillRect(0, 64, 64, 64, Rgba{40, 64, 120, 230});
  // Label strip.
  Panel(sheet, 64, 64, 448, 64, 10, Rgba{20, 28, 44, 200}, Rgba{70, 100, 150, 220});
  // Button background and highlight.
  Panel(sheet, 0, 128, 256, 64, 16, Rgba{36, 64, 116, 240}, Rgba{140, 180, 240, 255});
  Panel(sheet, 256, 128, 256, 64, 16, Rgba{110, 170, 250, 150}, Rgba{230, 240, 255, 200});
  // Window panel.
  Panel(sheet, 0, 192, 512, 320, 24, Rgba{16, 22, 36, 215}, Rgba{90, 130, 190, 235});
  return WriteFile(output + "/Textures/Controls.png", EncodePNG(sheet));
}

bool WriteBars(const std::string& output) {
  const Rgba colors[8] = {{255, 255, 255, 255}, {80, 220, 90, 255},  {230, 70, 60, 255},
                          {80, 140, 245, 255},  {245, 215, 70, 255}, {250, 150, 40, 255},
                          {190, 100, 230, 255}, {150, 150, 160, 255}};
  Image sheet(128, 16, Rgba{0, 0, 0, 0});
  for (int cell = 0; cell < 8; ++cell) {
    for (int y = 0; y < 16; ++y) {
      float light = 1.15f - 0.35f * float(y) / 15.0f;
      Rgba c =
          cell == 0 ? Shade(colors[0], 0.8f + 0.2f * light, 255) : Shade(colors[cell], light, 255);
      for (int x = 0; x < 16; ++x) sheet.At(cell * 16 + x, y) = c;
    }
  }
  return WriteFile(output + "/Textures/Bars.png", EncodePNG(sheet));
}

bool WriteWhite(const std::string& output) {
  Image white(8, 8, Rgba{255, 255, 255, 255});
  return WriteFile(output + "/Textures/white.bmp", white.EncodeBMP());
}

// Each dot of the 5x7 letters becomes a glowing nanite.
bool WriteTitle(const std::string& output) {
  const std::string name = "QUORVANE";
  constexpr int kScale = 1, kPitch = 10;
  Image letters(Image::TextWidth(name, kScale), 7, Rgba{0, 0, 0, 0});
  letters.DrawText(0, 0, name, kScale, Rgba{255, 255, 255, 255});
  Image title(512, 128, Rgba{0, 0, 0, 0});
  Painter p(title);
  const float left = (512.0f - float(letters.Width() * kPitch)) / 2.0f + kPitch / 2.0f;
  const float top = (128.0f - 7.0f * kPitch) / 2.0f + kPitch / 2.0f;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < letters.Height(); ++y) {
      for (int x = 0; x < letters.Width(); ++x) {
        if (letters.At(x, y).a == 0) continue;
        float cx = left + float(x * kPitch), cy = top + float(y * kPitch);
        if (pass == 0) p.FillCircle(cx + 2.0f, cy + 2.0f, 5.5f, Rgba{0, 0, 0, 120});
        if (pass == 1) p.FillCircle(cx, cy, 6.5f, Rgba{60, 170, 255, 90});
        if (pass == 2) {
          p.FillCircle(cx, cy, 4.2f, y < 3 ? Rgba{235, 250, 255, 255} : Rgba{150, 215, 255, 255});
        }
      }
    }
  }
  return WriteFile(output + "/Textures/Title.png", EncodePNG(title));
}

bool WriteGuiTextures(const std::string& output) {
  return WriteControls(output) && WriteBars(output) && WriteWhite(output) && WriteTitle(output);
}

GeneratorRegistrar sGuiTextures("guitextures", &WriteGuiTextures);

}  // namespace
