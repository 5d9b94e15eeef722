/*
 * Converts, moves and streams screen positions held in pixels or screen fractions. The conversions
 * divide by one shared screen size, which starts at 0, so SetScreenSize has to come first.
 */
#include "graphics/Pixel.h"

#include "zaxel/XMLLoader.h"

namespace {

int32_t gScreenWidth = 0;
int32_t gScreenHeight = 0;

}  // namespace

void Pixel::SetScreenSize(int32_t width, int32_t height) {
  gScreenWidth = width;
  gScreenHeight = height;
}

int32_t Pixel::ScreenWidth() { return gScreenWidth; }
int32_t Pixel::ScreenHeight() { return gScreenHeight; }

void Pixel::ToRelative() {
  if (!Pixel) return;
  X /= float(gScreenWidth);
  Y /= float(gScreenHeight);
  Pixel = false;
}

void Pixel::Move(int32_t dx, int32_t dy) {
  if (Pixel) {
    X += float(dx);
    Y += float(dy);
  } else {
    // A pixel step becomes a share of the screen: 8 pixels on a width of 800 add 0.01.
    X += float(dx) / float(gScreenWidth);
    Y += float(dy) / float(gScreenHeight);
  }
}

::Pixel Pixel::OffsetRelative(float fx, float fy) {
  ToRelative();
  // Inside the struct the plain name means the bool member, so the type needs the leading colons.
  return ::Pixel{false, X + fx, Y + fy};
}

void WriteValue(XMLWriter& writer, const char* name, const Pixel& value) {
  writer.BeginElement("serializable");
  writer.WriteAttribute("name", name);
  writer.Write("Pixel", value.Pixel);
  writer.Write("X", value.X);
  writer.Write("Y", value.Y);
  writer.EndElement("serializable");
}

void ReadValue(XMLReader& reader, const char*, Pixel& value) {
  // Without the element the value keeps what it had.
  if (!reader.BeginElement("serializable")) return;
  reader.Read("Pixel", value.Pixel);
  reader.Read("X", value.X);
  reader.Read("Y", value.Y);
  reader.EndElement("serializable");
}
