// The GUI's icon sheets: "Textures/Icons.png" (512 x 512, 64 x 64 cells
// numbered row by row) and "Textures/MinimapIcons.png" (64 x 64, 16 x 16
// cells), on a transparent ground.
//
// Icons.png cells:
//   0 cursor, 1 select cursor; 2 attack, 3 gather, 4 and 6 targeting, 5 and 7
//   spare crosshairs (cursors have their hot spot at the cell centre);
//   8 Move, 9 Attack, 10 Stop, 11 hold, 12 Gather, 13 build base,
//   14 upgrade, 15 ReturnResource (command buttons);
//   16 to 19 queen kinds (16 + queen type: Agressive, Defensive,
//   Intelligent, then random); 21 DefenseOrb, 22 Fold, 23 Suicide;
//   25 return-to-base cursor; 29 build nanites off, 31 build nanites on;
//   32 play, 33 pause, 34 stop, 35 previous, 36 next, 37 empty, 38 up,
//   39 down; 40 to 42 resource markers held (AGR red, DEF green, INT blue),
//   44 to 46 the same markers empty; 48 to 55 player colour markers 1 to 8
//   (white, tinted by the screens); 56 info, 57 hint, 58 sound, 59 music,
//   60 random song (a die), 61 random order (crossed arrows).
// MinimapIcons.png cells: 0 resource, 1 base, 2 queen (white, tinted).

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Painter.h"

namespace {

// The sheet is 8 cells wide and 8 high, which gives the cell numbers 0 to 63.
constexpr int kSheet = 512;
constexpr int kCell = 64;
constexpr int kPerRow = kSheet / kCell;
constexpr float kPi = 3.14159265f;

const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};
const Rgba kShadow{0, 0, 0, 150};
const Rgba kButton{34, 48, 70, 235};
const Rgba kButtonEdge{120, 170, 230, 255};
const Rgba kRed{230, 60, 50, 255};
const Rgba kGreen{70, 210, 90, 255};
const Rgba kBlue{70, 130, 240, 255};
const Rgba kYellow{245, 210, 60, 255};
const Rgba kOrange{250, 150, 40, 255};
const Rgba kPurple{190, 100, 230, 255};
const Rgba kGrey{140, 140, 150, 255};

// One cell's drawing, with the cell's top-left corner.
using CellArt = std::function<void(Painter&, float x, float y)>;

// Works on its own copy, so the caller's points stay as they are. It moves points given within a
// cell to their place on the sheet, and also shifts a finished shape for its shadow.
std::vector<Point2> Offset(std::vector<Point2> points, float x, float y) {
  for (Point2& p : points) p = {p.x + x, p.y + y};
  return points;
}

// Corners at equal angles, the first at the angle turn. As y grows downwards, -kPi / 2 puts the
// first corner on top. With four sides, turn 0 gives a diamond and kPi / 4 an upright square.
std::vector<Point2> RegularPolygon(float cx, float cy, float radius, int sides, float turn) {
  std::vector<Point2> points;
  for (int i = 0; i < sides; ++i) {
    float a = turn + 2.0f * kPi * float(i) / float(sides);
    points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return points;
}

// Alternates outer and inner corners, starting with an outer one on top. Five points make ten
// corners, 36 degrees apart.
std::vector<Point2> Star(float cx, float cy, float outer, float inner, int points) {
  std::vector<Point2> star;
  for (int i = 0; i < 2 * points; ++i) {
    float a = -kPi / 2.0f + kPi * float(i) / float(points);
    float r = i % 2 == 0 ? outer : inner;
    star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return star;
}

// The arrow cursor: its tip at the cell centre.
void Arrow(Painter& p, float x, float y, Rgba fill) {
  std::vector<Point2> arrow =
      Offset({{0, 0}, {0, 22}, {5, 17}, {9, 26}, {13, 24}, {9, 15}, {16, 15}}, x + 32, y + 32);
  // The shadow goes first, shifted down and right, then the fill, then the outline, so that the
  // cursor stays visible on light and dark grounds.
  p.FillPolygon(Offset(arrow, 1.5f, 1.5f), kShadow);
  p.FillPolygon(arrow, fill);
  p.StrokePolygon(arrow, 1.5f, kBlack);
}

// The wider dark ring must be drawn first: it shows as a rim on both sides of the coloured one.
void Crosshair(Painter& p, float x, float y, Rgba color) {
  float cx = x + 32, cy = y + 32;
  p.StrokeCircle(cx, cy, 12.0f, 4.0f, kShadow);
  p.StrokeCircle(cx, cy, 12.0f, 2.5f, color);
  // The arms run from 6 to 18 texels off the centre and so cross the ring at 12, leaving a gap
  // around the middle dot.
  for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
    p.StrokeLine(cx + 6.0f * float(dx), cy + 6.0f * float(dy), cx + 18.0f * float(dx),
                 cy + 18.0f * float(dy), 2.5f, color);
  }
  p.FillCircle(cx, cy, 2.0f, color);
}

// A round command button; the symbol goes on top.
void ButtonFace(Painter& p, float x, float y) {
  // Leaves a margin of 3 texels on each side of the cell, since 3 + 58 = 61.
  p.FillRoundRect(x + 3, y + 3, 58, 58, 12, kButton);
  p.StrokeCircle(x + 32, y + 32, 26.5f, 1.5f, kButtonEdge);
}

void House(Painter& p, float x, float y, Rgba color) {
  p.FillPolygon(
      Offset({{32, 14}, {50, 30}, {45, 30}, {45, 48}, {19, 48}, {19, 30}, {14, 30}}, x, y), color);
  // The door is painted in the button's colour and looks like an opening, so this shape belongs on
  // a button face.
  p.FillRoundRect(x + 28, y + 36, 8, 12, 1, kButton);
}

// Held and empty differ in form, a filled disc against an open ring, and not just in colour.
void Marker(Painter& p, float x, float y, Rgba color, bool held) {
  if (held) {
    p.FillCircle(x + 32, y + 32, 20, color);
    p.StrokeCircle(x + 32, y + 32, 20, 2, kBlack);
  } else {
    p.StrokeCircle(x + 32, y + 32, 18, 4, color);
  }
}

// Maps a cell number to its drawing. Numbers without an entry, such as 20, 24 and 37, stay
// transparent on the sheet. The functions get the cell's corner and add it to coordinates from 0
// to 64; the painter is not told the cell's bounds, so a shape has to keep within them by its own
// numbers.
std::map<int, CellArt> IconArt() {
  std::map<int, CellArt> art;
  art[0] = [](Painter& p, float x, float y) { Arrow(p, x, y, kWhite); };
  art[1] = [](Painter& p, float x, float y) { Arrow(p, x, y, kGreen); };
  art[2] = [](Painter& p, float x, float y) { Crosshair(p, x, y, kRed); };
  art[3] = [](Painter& p, float x, float y) { Crosshair(p, x, y, kGreen); };
  art[4] = [](Painter& p, float x, float y) { Crosshair(p, x, y, kYellow); };
  art[5] = [](Painter& p, float x, float y) { Crosshair(p, x, y, kOrange); };
  art[6] = [](Painter& p, float x, float y) { Crosshair(p, x, y, kBlue); };
  art[7] = [](Painter& p, float x, float y) { Crosshair(p, x, y, kPurple); };
  art[8] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(
        Offset({{16, 27}, {34, 27}, {34, 18}, {49, 32}, {34, 46}, {34, 37}, {16, 37}}, x, y),
        kWhite);
  };
  art[9] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.StrokeLine(x + 18, y + 18, x + 46, y + 46, 6, kRed);
    p.StrokeLine(x + 46, y + 18, x + 18, y + 46, 6, kRed);
  };
  art[10] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillRoundRect(x + 20, y + 20, 24, 24, 3, kWhite);
  };
  art[11] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillRoundRect(x + 20, y + 18, 9, 28, 2, kWhite);
    p.FillRoundRect(x + 35, y + 18, 9, 28, 2, kWhite);
  };
  art[12] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    // Four sides with no turn make a diamond.
    p.FillPolygon(RegularPolygon(x + 32, y + 32, 16, 4, 0), kGreen);
  };
  art[13] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    House(p, x, y, kYellow);
  };
  art[14] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(
        Offset({{32, 14}, {48, 32}, {38, 32}, {38, 48}, {26, 48}, {26, 32}, {16, 32}}, x, y),
        kGreen);
  };
  art[15] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    House(p, x, y, kWhite);
    // Drawn after the house because the two overlap: the arrow's tip reaches down to y = 20, while
    // the roof starts at 14.
    p.FillPolygon(
        Offset({{26, 4}, {38, 4}, {38, 10}, {44, 10}, {32, 20}, {20, 10}, {26, 10}}, x, y), kGreen);
  };
  const Rgba queenColors[4] = {kRed, kGreen, kBlue, kGrey};
  for (int kind = 0; kind < 4; ++kind) {
    // The kind and its colour are captured by value, since the stored function runs after the loop
    // variable and the colour array are gone.
    art[16 + kind] = [kind, color = queenColors[kind]](Painter& p, float x, float y) {
      ButtonFace(p, x, y);
      // Kinds 0 to 3 get a triangle, a hexagon, a five-pointed star and a square, so they can be
      // told apart without their colours. The triangle's centre sits 2 texels lower because its
      // top corner reaches further from the centre than its base: it spans y = 17 to 42.5.
      std::vector<Point2> shape = kind == 0   ? RegularPolygon(x + 32, y + 34, 17, 3, -kPi / 2)
                                  : kind == 1 ? RegularPolygon(x + 32, y + 32, 16, 6, 0)
                                  : kind == 2 ? Star(x + 32, y + 32, 19, 8, 5)
                                              : RegularPolygon(x + 32, y + 32, 16, 4, kPi / 4);
      p.FillPolygon(shape, color);
      p.StrokePolygon(shape, 1.5f, kWhite);
      if (kind == 3) p.TextCentred(x + 32, y + 32, "?", 3, kWhite);
    };
  }
  art[21] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillCircle(x + 32, y + 32, 9, kBlue);
    p.StrokeCircle(x + 32, y + 32, 17, 3, kWhite);
  };
  art[22] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    // The two triangles point at each other, with 4 texels between their tips.
    p.FillPolygon(Offset({{14, 18}, {30, 32}, {14, 46}}, x, y), kWhite);
    p.FillPolygon(Offset({{50, 18}, {34, 32}, {50, 46}}, x, y), kWhite);
  };
  art[23] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(Star(x + 32, y + 32, 22, 9, 8), kOrange);
    p.FillCircle(x + 32, y + 32, 6, kYellow);
  };
  art[25] = [](Painter& p, float x, float y) {
    // This house is a cursor and has no button face behind it, so it gets the arrow's shadow and
    // outline instead, and no door.
    std::vector<Point2> house =
        Offset({{32, 16}, {46, 29}, {42, 29}, {42, 44}, {22, 44}, {22, 29}, {18, 29}}, x, y);
    p.FillPolygon(Offset(house, 1.5f, 1.5f), kShadow);
    p.FillPolygon(house, kYellow);
    p.StrokePolygon(house, 1.5f, kBlack);
  };
  for (int on = 0; on < 2; ++on) {
    // Off goes to cell 29 in grey and on to cell 31 in green; cell 30 between them stays empty.
    art[on ? 31 : 29] = [on](Painter& p, float x, float y) {
      ButtonFace(p, x, y);
      Rgba dot = on ? kGreen : kGrey;
      for (auto [dx, dy] : {std::pair{-9, -8}, std::pair{9, -8}, std::pair{0, 0}, std::pair{-9, 9},
                            std::pair{9, 9}}) {
        p.FillCircle(x + 32 + float(dx), y + 32 + float(dy), 5, dot);
      }
    };
  }
  art[32] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(Offset({{24, 18}, {46, 32}, {24, 46}}, x, y), kWhite);
  };
  // Pause and stop reuse the hold and Stop drawings. The copies must come after those are set:
  // before that, art[11] would insert an empty function, and calling it throws.
  art[33] = art[11];
  art[34] = art[10];
  // A bar on the left and a triangle pointing at it. Cell 36 is the mirror image about x = 32: the
  // bar at 17 to 22 becomes one at 42 to 47.
  art[35] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillRoundRect(x + 17, y + 20, 5, 24, 1, kWhite);
    p.FillPolygon(Offset({{46, 20}, {24, 32}, {46, 44}}, x, y), kWhite);
  };
  art[36] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(Offset({{18, 20}, {40, 32}, {18, 44}}, x, y), kWhite);
    p.FillRoundRect(x + 42, y + 20, 5, 24, 1, kWhite);
  };
  art[38] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(Offset({{32, 18}, {48, 42}, {16, 42}}, x, y), kWhite);
  };
  art[39] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(Offset({{16, 22}, {48, 22}, {32, 46}}, x, y), kWhite);
  };
  const Rgba resourceColors[3] = {kRed, kGreen, kBlue};
  for (int kind = 0; kind < 3; ++kind) {
    // The held marker of a kind and its empty twin are four cells apart: kind 1 fills cells 41 and
    // 45. The white pair in 43 and 47 keeps the same distance.
    art[40 + kind] = [c = resourceColors[kind]](Painter& p, float x, float y) {
      Marker(p, x, y, c, true);
    };
    art[44 + kind] = [c = resourceColors[kind]](Painter& p, float x, float y) {
      Marker(p, x, y, c, false);
    };
  }
  art[43] = [](Painter& p, float x, float y) { Marker(p, x, y, kWhite, true); };
  art[47] = [](Painter& p, float x, float y) { Marker(p, x, y, kWhite, false); };
  for (int slot = 0; slot < 8; ++slot) {
    // Slots count from 0 but the digits from 1, so cell 48 shows "1" and cell 55 shows "8".
    art[48 + slot] = [slot](Painter& p, float x, float y) {
      p.FillRoundRect(x + 6, y + 6, 52, 52, 10, kWhite);
      p.TextCentred(x + 32, y + 32, std::to_string(slot + 1), 5, Rgba{40, 40, 48, 255});
    };
  }
  art[56] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    // A dot above a bar forms the letter i.
    p.FillCircle(x + 32, y + 19, 4, kWhite);
    p.FillRoundRect(x + 28, y + 27, 8, 20, 2, kWhite);
  };
  art[57] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.TextCentred(x + 32, y + 32, "?", 5, kYellow);
  };
  art[58] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillPolygon(Offset({{16, 26}, {24, 26}, {36, 16}, {36, 48}, {24, 38}, {16, 38}}, x, y),
                  kWhite);
    // A full circle around the speaker's right edge: its left half falls on the body of the same
    // white, so mostly the right half shows, as a sound wave.
    p.StrokeCircle(x + 36, y + 32, 12, 2.5f, kWhite);
  };
  art[59] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    // The note's head, its stem and the flag at the top of the stem.
    p.FillCircle(x + 25, y + 43, 6, kWhite);
    p.StrokeLine(x + 30, y + 42, x + 30, y + 16, 3, kWhite);
    p.StrokeLine(x + 30, y + 17, x + 42, y + 22, 4, kWhite);
  };
  art[60] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.FillRoundRect(x + 18, y + 18, 28, 28, 5, kWhite);
    for (auto [dx, dy] : {std::pair{-7, -7}, std::pair{7, 7}, std::pair{0, 0}, std::pair{7, -7},
                          std::pair{-7, 7}}) {
      // The pips take the button's colour and look like holes in the white die: one in the middle
      // and four at the corners.
      p.FillCircle(x + 32 + float(dx), y + 32 + float(dy), 2.6f, kButton);
    }
  };
  art[61] = [](Painter& p, float x, float y) {
    ButtonFace(p, x, y);
    p.StrokeLine(x + 16, y + 22, x + 40, y + 42, 4, kWhite);
    p.StrokeLine(x + 16, y + 42, x + 40, y + 22, 4, kWhite);
    // The heads sit at the right ends of the two crossing lines, the upper one on the rising line
    // and the lower one on the falling line.
    p.FillPolygon(Offset({{38, 14}, {50, 20}, {40, 29}}, x, y), kWhite);
    p.FillPolygon(Offset({{38, 50}, {50, 44}, {40, 35}}, x, y), kWhite);
  };
  return art;
}

bool WriteIcons(const std::string& output) {
  Image sheet(kSheet, kSheet, Rgba{0, 0, 0, 0});
  Painter painter(sheet);
  for (auto& [cell, draw] : IconArt()) {
    // Turns the number into a column and a row: cell 21 is column 5, row 2, so its corner is (320,
    // 128). The division must stay in integers; converted to float earlier, it would keep a
    // fraction and move the drawing off the grid.
    draw(painter, float((cell % kPerRow) * kCell), float((cell / kPerRow) * kCell));
  }
  return WriteFile(output + "/Textures/Icons.png", EncodePNG(sheet));
}

bool WriteMinimapIcons(const std::string& output) {
  constexpr int kSize = 64, kSmall = 16;
  Image sheet(kSize, kSize, Rgba{0, 0, 0, 0});
  Painter p(sheet);
  // The four drawings fill the first row of the sheet, with centres at x = 8, 24, 40 and 56; the
  // other rows stay transparent.
  p.FillPolygon(RegularPolygon(8, 8, 6.5f, 4, 0), kWhite);                   // 0 resource
  p.FillRoundRect(kSmall + 2, 2, 12, 12, 2, kWhite);                         // 1 base
  p.FillPolygon(RegularPolygon(2 * kSmall + 8, 9, 7, 3, -kPi / 2), kWhite);  // 2 queen
  p.FillCircle(3 * kSmall + 8, 8, 6, kWhite);                                // 3 spare
  return WriteFile(output + "/Textures/MinimapIcons.png", EncodePNG(sheet));
}

// If the first sheet fails, the second is not attempted and the whole family reports failure.
bool WriteIconSheets(const std::string& output) {
  return WriteIcons(output) && WriteMinimapIcons(output);
}

// Its constructor adds the family to the list before main runs. Without a third argument it
// belongs to the families run by default.
GeneratorRegistrar sIcons("guiicons", &WriteIconSheets);

}  // namespace
