#pragma once
// The forms of the GUI layout files (GUI/<Screen>.xml): a screen is a
// Window whose WriteXML/ReadXML write the widget and window keys and then
// its members; a member widget is one "serializable" element named by its
// key; a row or grid of icon cells is one "list" element. Reading is
// positional: elements are matched by tag, never by their name.

#include <string>
#include <vector>

#include "graphics/WidgetControls.h"
#include "zaxel/XMLLoader.h"

// The most cells a list in a layout file may announce.
constexpr uint32_t kMaxIconCells = 1024;

// "serializable" with the name, the widget keys, then the type's keys.
template <class T>
void WriteSerializable(XMLWriter& writer, const char* name, T& widget) {
  writer.Serialize(name, widget);
}

// An empty element leaves the widget as it was; the name is not compared.
template <class T>
void ReadSerializable(XMLReader& reader, const char* name, T& widget) {
  reader.Serialize(widget);
}

// "list" with "name", "size" and "type" ("serializable"), one unnamed
// "serializable" per cell.
void WriteIconCellList(XMLWriter& writer, const char* name, std::vector<IconCell>& cells);
// Resizes the list to "size" (new cells are default cells; a size above
// kMaxIconCells is cut to it), then reads the cells in order. Keys not in
// the file keep the values of the cell that was there.
void ReadIconCellList(XMLReader& reader, const char* name, std::vector<IconCell>& cells);

// A screen's file: the root "serializable" around its content.
void SaveScreen(const std::string& file, Serializable& screen);
// Missing or broken files end the program through the reader's checks.
void LoadScreen(const std::string& file, Serializable& screen);
