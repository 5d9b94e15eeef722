#pragma once
// Anti-aliased 2D shapes blended onto an Image (alpha over), and PNG
// output with the alpha channel: what the GUI and particle textures are
// drawn with.

#include <string>
#include <vector>

#include "tools/assetgen/Image.h"

struct Point2 {
  float x, y;
};

class Painter {
 public:
  explicit Painter(Image& image) : mImage(image) {}

  // Colour over the pixel with that much coverage (0..1).
  void Blend(int x, int y, Rgba color, float coverage);
  void FillCircle(float cx, float cy, float radius, Rgba color);
  void StrokeCircle(float cx, float cy, float radius, float width, Rgba color);
  // Even-odd fill, 4 x 4 samples per pixel.
  void FillPolygon(const std::vector<Point2>& points, Rgba color);
  void StrokeLine(float x0, float y0, float x1, float y1, float width, Rgba color);
  void StrokePolygon(const std::vector<Point2>& points, float width, Rgba color);
  void FillRoundRect(float x, float y, float w, float h, float radius, Rgba color);
  // The outline of that rectangle, centred on its edge.
  void StrokeRoundRect(float x, float y, float w, float h, float radius, float width, Rgba color);
  // The 5x7 font of Image, each dot scale x scale, centred on the point.
  void TextCentred(float cx, float cy, const std::string& text, int scale, Rgba color);

 private:
  Image& mImage;
};

// 32-bit RGBA PNG.
std::string EncodePNG(const Image& image);
