/*
 * Saves and loads a screen's layout through the XML writer and reader, with separate helpers for
 * icon-cell lists, whose reading side mirrors the writing side element by element.
 */
#include "graphics/WidgetLayout.h"

#include <algorithm>

void WriteIconCellList(XMLWriter& writer, const char* name, std::vector<IconCell>& cells) {
  writer.BeginElement("list");
  writer.WriteAttribute("name", name);
  writer.WriteAttribute("size", static_cast<uint32_t>(cells.size()));
  writer.WriteAttribute("type", "serializable");
  for (IconCell& cell : cells) writer.Serialize(cell);
  writer.EndElement("list");
}

void ReadIconCellList(XMLReader& reader, const char*, std::vector<IconCell>& cells) {
  // With no list element at this place the cells stay exactly as they were, so defaults set by the
  // caller survive.
  if (!reader.BeginElement("list")) return;
  uint32_t count = std::min(reader.ReadAttribute("size"), kMaxIconCells);
  cells.resize(count, IconCell());
  for (IconCell& cell : cells) reader.Serialize(cell);
  reader.EndElement("list");
}

void SaveScreen(const std::string& file, Serializable& screen) {
  XMLWriter writer;
  writer.Open(file);
  writer.Serialize(screen);
  writer.Close();
}

void LoadScreen(const std::string& file, Serializable& screen) {
  XMLReader reader;
  reader.Open(file);
  reader.Serialize(screen);
  reader.Close();
}
