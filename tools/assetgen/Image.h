#pragma once
// A small RGBA image with the drawing the generators need, and BMP output.

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Image {
 public:
  Image(int width, int height, Rgba fill = {});

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  Rgba& At(int x, int y) { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
  const Rgba& At(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }

  void FillRect(int x, int y, int w, int h, Rgba color);
  // Text in the built-in 5x7 capital font, each dot scale x scale pixels.
  void DrawText(int x, int y, const std::string& text, int scale, Rgba color);
  static int TextWidth(const std::string& text, int scale);

  // 24-bit uncompressed BMP, bottom-up rows.
  std::string EncodeBMP() const;

 private:
  int mWidth, mHeight;
  std::vector<Rgba> mPixels;
};
