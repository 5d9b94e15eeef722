#pragma once
// Pixel: a GUI position or size, in pixels or in fractions of the screen.
// The conversions use the GUI screen size, copied once when the GUI system
// starts and shared by every value.

#include <cstdint>

class XMLWriter;
class XMLReader;

struct Pixel {
  // True: X and Y are pixels; false: fractions of the screen width and
  // height. (An aggregate: a member may share the class's name.)
  bool Pixel = true;
  float X = 0.0f;
  float Y = 0.0f;

  // Pixels become fractions of the GUI screen size; relative values stay.
  void ToRelative();
  // By whole pixels, in either unit.
  void Move(int32_t dx, int32_t dy);
  // Makes this value relative (it changes), then returns it moved by the
  // relative offset.
  ::Pixel OffsetRelative(float fx, float fy);

  static void SetScreenSize(int32_t width, int32_t height);
  static int32_t ScreenWidth();
  static int32_t ScreenHeight();
};

// A "serializable" element holding "Pixel" (bool), "X" and "Y" (reals).
void WriteValue(XMLWriter& writer, const char* name, const Pixel& value);
void ReadValue(XMLReader& reader, const char* name, Pixel& value);
