/*
 * Loads and saves a window's layout file and decides which points the window covers. Load
 * remembers the file name that Save writes to, so a window needs Load or SetFile before its first
 * Save. The cell-row functions at the end serve the screens' field lists; a fixed row is read
 * through a temporary vector.
 */
#include "logic/screens/ScreenWindow.h"

#include "graphics/GuiSystem.h"
#include "graphics/WidgetLayout.h"
#include "logic/screens/ScreenFields.h"
#include "zaxel/Console.h"

void ScreenWindow::Load(const std::string& file) {
  mFile = file;
  LoadScreen(file, *this);
}

bool ScreenWindow::Save() { return WriteScreenFile(mFile, *this); }

void ScreenWindow::HitTest(bool& covered, int32_t x, int32_t y) {
  if (!mCoversChildrenOnly) {
    Window::HitTest(covered, x, y);
    return;
  }
  // This path sets covered but does not reset it, so an earlier window's hit survives. Hidden
  // children and children that are not a RectWidget cover nothing.
  if (!visible) return;
  for (Widget* child : children) {
    const auto* placed = dynamic_cast<const RectWidget*>(child);
    if (child->visible && placed && placed->Contains(x, y)) covered = true;
  }
}

void PlaceOverTheScreen(Window& container) {
  container.Alignment = GuiSystem::kTopLeft;
  container.Position = Pixel{false, 0.0f, 0.0f};
  container.Size = Pixel{false, 1.0f, 1.0f};
}

bool WriteScreenFile(const std::string& file, Serializable& screen) {
  XMLWriter writer;
  if (!writer.Open(file)) {
    GetConsole().AddLine("Could not write " + file);
    return false;
  }
  writer.Serialize(screen);
  writer.Close();
  return true;
}

void WriteValue(XMLWriter& writer, const char* name, const std::vector<IconCell>& cells) {
  WriteIconCellList(writer, name, const_cast<std::vector<IconCell>&>(cells));
}

void ReadValue(XMLReader& reader, const char* name, std::vector<IconCell>& cells) {
  ReadIconCellList(reader, name, cells);
}

void ReadFixedCells(XMLReader& reader, const char* name, IconCell* cells, size_t count) {
  std::vector<IconCell> row(cells, cells + count);
  ReadIconCellList(reader, name, row);
  if (row.size() != count) {
    GetConsole().AddLine(reader.FileName() + ": " + name + " holds " + std::to_string(row.size()) +
                         " cells, not " + std::to_string(count));
  }
  // Cells the file lacks are default cells.
  row.resize(count);
  // Cells are assigned in place because a screen registers their addresses as children. If nine
  // cells are read for a count of seven, the console gets a line and the last two are dropped.
  for (size_t i = 0; i < count; ++i) cells[i] = row[i];
}
