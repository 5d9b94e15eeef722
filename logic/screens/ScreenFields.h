#pragma once
// What the screens' field lists hold besides the stream's own kinds: a
// member widget (one "serializable" element under its key), a row of icon
// cells of any length and a row of a fixed length (one "list" element).
// These overloads are found by argument-dependent lookup from the field
// adaptors of zaxel/StreamFields.h, so a screen lists its members once:
//
//   template <class A>
//   void ToolWin::Fields(A& a) {
//     a("CommandName", CommandName);
//     ...
//     a("ShowInfo", ShowInfo);
//   }

#include <array>
#include <concepts>
#include <cstddef>
#include <vector>

#include "graphics/Widget.h"
#include "graphics/WidgetControls.h"
#include "graphics/WidgetLayout.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"

template <class W>
requires std::derived_from<W, RectWidget>
void WriteValue(XMLWriter& writer, const char* name, const W& widget) {
  // The writer's interface takes objects it may change; writing changes none.
  WriteSerializable(writer, name, const_cast<W&>(widget));
}

template <class W>
requires std::derived_from<W, RectWidget>
void ReadValue(XMLReader& reader, const char* name, W& widget) { ReadSerializable(reader, name, widget); }

void WriteValue(XMLWriter& writer, const char* name, const std::vector<IconCell>& cells);
void ReadValue(XMLReader& reader, const char* name, std::vector<IconCell>& cells);

// Reads the row into cells that keep their count: cells the file lacks
// keep their values, cells beyond the count are dropped, and a file whose
// row does not hold exactly the count says so on the console, naming the
// file.
void ReadFixedCells(XMLReader& reader, const char* name, IconCell* cells, size_t count);

template <size_t N>
void WriteValue(XMLWriter& writer, const char* name, const std::array<IconCell, N>& cells) {
  std::vector<IconCell> row(cells.begin(), cells.end());
  WriteValue(writer, name, row);
}

template <size_t N>
void ReadValue(XMLReader& reader, const char* name, std::array<IconCell, N>& cells) {
  ReadFixedCells(reader, name, cells.data(), N);
}

// A screen's own values after the window's: Window::WriteXML, then the list.
template <class S>
void WriteScreen(XMLWriter& writer, S& screen) {
  screen.Window::WriteXML(writer);
  WriteFields(writer, screen);
}

template <class S>
void ReadScreen(XMLReader& reader, S& screen) {
  screen.Window::ReadXML(reader);
  ReadFields(reader, screen);
}
