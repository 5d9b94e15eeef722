// The point-sprite textures of the particle files, 32 x 32 with alpha:
// "Textures/Particles/Glow.png" (a soft white disc, tinted by the particle
// colour), "Spark.png" (a hard core with a cross), "Smoke.png" (a soft,
// uneven puff) and the queens' shot textures "AGR.png", "DEF.png" and
// "INT.png" (red, green and blue glows).

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Painter.h"

namespace {

constexpr int kSize = 32;

// Alpha from a radial profile (1 at the centre, 0 at the edge) times the
// colour's alpha.
template <class Profile>
Image Radial(Rgba color, Profile profile) {
  Image image(kSize, kSize, Rgba{color.r, color.g, color.b, 0});
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      float dx = (float(x) + 0.5f) / (kSize / 2.0f) - 1.0f,
            dy = (float(y) + 0.5f) / (kSize / 2.0f) - 1.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(profile(r, dx, dy), 0.0f, 1.0f);
      image.At(x, y).a = uint8_t(std::lround(a * float(color.a)));
    }
  }
  return image;
}

float Soft(float r) { return std::pow(std::max(0.0f, 1.0f - r), 1.6f); }

// A white-hot centre fading to the colour.
Image ColouredGlow(Rgba color) {
  Image image = Radial(color, [](float r, float, float) { return Soft(r); });
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      float dx = (float(x) + 0.5f) / 16.0f - 1.0f, dy = (float(y) + 0.5f) / 16.0f - 1.0f;
      float core = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) * 2.5f);
      Rgba& p = image.At(x, y);
      p.r = uint8_t(float(color.r) + (255.0f - float(color.r)) * core);
      p.g = uint8_t(float(color.g) + (255.0f - float(color.g)) * core);
      p.b = uint8_t(float(color.b) + (255.0f - float(color.b)) * core);
    }
  }
  return image;
}

bool Write(const std::string& output, const char* name, const Image& image) {
  return WriteFile(output + "/Textures/Particles/" + name, EncodePNG(image));
}

bool WriteParticleTextures(const std::string& output) {
  const Rgba white{255, 255, 255, 255};
  Image glow = Radial(white, [](float r, float, float) { return Soft(r); });
  Image spark = Radial(white, [](float r, float dx, float dy) {
    float cross =
        std::max(0.0f, 1.0f - std::min(std::fabs(dx), std::fabs(dy)) * 10.0f) * (1.0f - r);
    return std::max(std::pow(std::max(0.0f, 1.0f - r * 2.2f), 1.2f), cross);
  });
  Image smoke = Radial(Rgba{200, 200, 205, 255}, [](float r, float dx, float dy) {
    float lumps = 0.75f + 0.25f * std::sin(dx * 7.0f + 1.3f) * std::cos(dy * 6.0f - 0.4f);
    return Soft(r) * 0.8f * lumps;
  });
  return Write(output, "Glow.png", glow) && Write(output, "Spark.png", spark) &&
         Write(output, "Smoke.png", smoke) &&
         Write(output, "AGR.png", ColouredGlow({240, 70, 50, 255})) &&
         Write(output, "DEF.png", ColouredGlow({70, 230, 90, 255})) &&
         Write(output, "INT.png", ColouredGlow({80, 140, 255, 255}));
}

GeneratorRegistrar sParticles("particletextures", &WriteParticleTextures);

}  // namespace
