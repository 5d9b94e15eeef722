/*
 * Rasterises circles, lines, polygons and rounded rectangles straight into a borrowed Image, and
 * packs a finished Image into PNG bytes. A shape method walks the pixels of a bounding box, turns
 * each into a coverage between 0 and 1, and hands it to Blend, which does the clipping and the
 * alpha arithmetic. Round and straight shapes get coverage from a signed distance at the pixel
 * centre, while filled polygons count sample points. Text goes through the Image's own DrawText
 * instead. Shapes land on the pixels at once, so later calls cover earlier ones.
 */
#include "tools/assetgen/Painter.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace {

// Samples along each axis of a pixel, so a filled polygon has 16 samples and its coverage moves in
// steps of 1/16.
constexpr int kSamples = 4;

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Coverage of a pixel by a shape whose signed distance (negative inside)
// at the pixel centre is d.
float CoverageOf(float distance) { return Clamp01(0.5f - distance); }

// Projects the point onto the line and clamps the position t to the segment, so beyond an end the
// distance is measured to that end point. For (13, 4) and the segment (0, 0)-(10, 0), t is clamped
// from 1.3 to 1 and the result is 5. A segment of zero length takes t = 0, which avoids dividing
// by zero and measures to its single point.
float DistanceToSegment(float px, float py, float x0, float y0, float x1, float y1) {
  float dx = x1 - x0, dy = y1 - y0;
  float length2 = dx * dx + dy * dy;
  float t = length2 > 0.0f ? Clamp01(((px - x0) * dx + (py - y0) * dy) / length2) : 0.0f;
  float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Casts a ray toward +x and flips the result at each edge it crosses. The loop's j trails i and
// starts at the last point, which closes the outline.
bool Inside(const std::vector<Point2>& points, float x, float y) {
  bool inside = false;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Point2& a = points[i];
    const Point2& b = points[j];
    // One end must lie strictly above y and the other not, so a vertex shared by two edges isn't
    // counted twice as the ray passes through it. The same test rejects horizontal edges before
    // the division by b.y - a.y.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Appends rather than assigns, so the output is whole however many pieces the PNG writer delivers.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

void Painter::Blend(int x, int y, Rgba color, float coverage) {
  // Callers rely on this clipping: their boxes may run past the image, and pixels they don't touch
  // arrive with zero coverage.
  if (x < 0 || y < 0 || x >= mImage.Width() || y >= mImage.Height() || coverage <= 0.0f) return;
  Rgba& pixel = mImage.At(x, y);
  float sa = float(color.a) / 255.0f * Clamp01(coverage);
  float da = float(pixel.a) / 255.0f;
  // Colours are stored unpremultiplied, so the weighted sum in mix is divided by outA.
  // Half-covered opaque white over opaque black gives outA = 1 and 127.5, rounded to 128; over a
  // fully transparent pixel the source colour is kept whole and only its alpha is halved.
  float outA = sa + da * (1.0f - sa);
  auto mix = [&](uint8_t s, uint8_t d) {
    if (outA <= 0.0f) return uint8_t(0);
    float value = (float(s) * sa + float(d) * da * (1.0f - sa)) / outA;
    return uint8_t(std::lround(std::min(255.0f, value)));
  };
  pixel = {mix(color.r, pixel.r), mix(color.g, pixel.g), mix(color.b, pixel.b),
           uint8_t(std::lround(outA * 255.0f))};
}

void Painter::FillCircle(float cx, float cy, float radius, Rgba color) {
  // The extra pixel leaves room for the soft edge, which reaches half a pixel beyond the radius.
  int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
  int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius;
      Blend(x, y, color, CoverageOf(d));
    }
  }
}

void Painter::StrokeCircle(float cx, float cy, float radius, float width, Rgba color) {
  float outer = radius + width / 2.0f;
  int x0 = int(std::floor(cx - outer - 1)), x1 = int(std::ceil(cx + outer + 1));
  int y0 = int(std::floor(cy - outer - 1)), y1 = int(std::ceil(cy + outer + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Distance from the ring's centre line less half the width. With radius 10 and width 2, a
      // pixel centre 10.8 from the middle gives 0.8 - 1 = -0.2, hence coverage 0.7.
      float d =
          std::fabs(std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius) - width / 2.0f;
      Blend(x, y, color, CoverageOf(d));
    }
  }
}

void Painter::FillPolygon(const std::vector<Point2>& points, Rgba color) {
  if (points.size() < 3) return;
  float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Point2& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
    for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit in the middle of the sub-cells, at 1/8, 3/8, 5/8 and 7/8 of the pixel.
          float px = float(x) + (float(sx) + 0.5f) / kSamples;
          float py = float(y) + (float(sy) + 0.5f) / kSamples;
          if (Inside(points, px, py)) ++hits;
        }
      }
      Blend(x, y, color, float(hits) / float(kSamples * kSamples));
    }
  }
}

void Painter::StrokeLine(float x0, float y0, float x1, float y1, float width, Rgba color) {
  float pad = width / 2.0f + 1.0f;
  int left = int(std::floor(std::min(x0, x1) - pad)),
      right = int(std::ceil(std::max(x0, x1) + pad));
  int top = int(std::floor(std::min(y0, y1) - pad)),
      bottom = int(std::ceil(std::max(y0, y1) + pad));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      // Since the distance is to the clamped segment, both ends come out round.
      float d = DistanceToSegment(float(x) + 0.5f, float(y) + 0.5f, x0, y0, x1, y1) - width / 2.0f;
      Blend(x, y, color, CoverageOf(d));
    }
  }
}

void Painter::StrokePolygon(const std::vector<Point2>& points, float width, Rgba color) {
  // Starts with the edge from the last point to the first, and the round ends of the strokes fill
  // the corners. With no points the size wraps around, but the loop never runs.
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    StrokeLine(points[j].x, points[j].y, points[i].x, points[i].y, width, color);
  }
}

namespace {

// Signed distance from the point to a rounded rectangle's edge.
float RoundRectDistance(float px, float py, float x, float y, float w, float h, float radius) {
  // Clamping to the rectangle shrunk by radius finds the nearest point of that core. It needs w
  // and h of at least twice the radius, or the clamp bounds cross.
  float cx = std::clamp(px, x + radius, x + w - radius);
  float cy = std::clamp(py, y + radius, y + h - radius);
  float outside = std::hypot(px - cx, py - cy) - radius;
  // Within the core the clamped point is the pixel itself and would give a flat -radius, so the
  // distance to the nearest side is taken instead.
  if (px > x + radius && px < x + w - radius && py > y + radius && py < y + h - radius) {
    return -std::min(std::min(px - x, x + w - px), std::min(py - y, y + h - py));
  }
  return outside;
}

}  // namespace

void Painter::FillRoundRect(float x, float y, float w, float h, float radius, Rgba color) {
  for (int py = int(std::floor(y)); py <= int(std::ceil(y + h)); ++py) {
    for (int px = int(std::floor(x)); px <= int(std::ceil(x + w)); ++px) {
      float d = RoundRectDistance(float(px) + 0.5f, float(py) + 0.5f, x, y, w, h, radius);
      Blend(px, py, color, CoverageOf(d));
    }
  }
}

void Painter::StrokeRoundRect(float x, float y, float w, float h, float radius, float width,
                              Rgba color) {
  for (int py = int(std::floor(y - width)); py <= int(std::ceil(y + h + width)); ++py) {
    for (int px = int(std::floor(x - width)); px <= int(std::ceil(x + w + width)); ++px) {
      float d = RoundRectDistance(float(px) + 0.5f, float(py) + 0.5f, x, y, w, h, radius);
      // The absolute value makes the band extend equally to both sides of the edge.
      Blend(px, py, color, CoverageOf(std::fabs(d) - width / 2.0f));
    }
  }
}

void Painter::TextCentred(float cx, float cy, const std::string& text, int scale, Rgba color) {
  int width = Image::TextWidth(text, scale);
  int x = int(std::lround(cx - float(width) / 2.0f));
  // Half of the font's 7 dots: at scale 2 the text is 14 pixels high and starts 7 above cy.
  int y = int(std::lround(cy - 3.5f * float(scale)));
  mImage.DrawText(x, y, text, scale, color);
}

std::string EncodePNG(const Image& image) {
  std::vector<uint8_t> bytes(size_t(image.Width()) * size_t(image.Height()) * 4);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Rgba& p = image.At(x, y);
      // Rows are packed without padding, which must match the stride of Width() * 4 passed below.
      uint8_t* out = &bytes[(size_t(y) * size_t(image.Width()) + size_t(x)) * 4];
      out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
    }
  }
  std::string png;
  stbi_write_png_to_func(&AppendBytes, &png, image.Width(), image.Height(), 4, bytes.data(),
                         image.Width() * 4);
  return png;
}
