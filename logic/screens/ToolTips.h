#pragma once
// The tool tips: what ToolWin shows about the widget under the mouse (or
// about the unit under it), and the table of them by widget name that
// "GUI/ToolTips.xml" holds.

#include <cstddef>
#include <map>
#include <string>

// Four lines: the command, its requirements, its description and its key.
struct ToolTipInfo {
  std::string CommandName;
  std::string Reqs;
  std::string Des;
  std::string Short;
};

using ToolTipTable = std::map<std::string, ToolTipInfo>;

// More pairs than this in a file are not read.
constexpr size_t kMaxToolTips = 1024;

// "map" (size, type "pair") of "pair" elements, each the widget name and a
// "serializable" with the four strings. Reading empties the table first;
// of two pairs with one name the first stays. A missing file stops the
// program through the reader, as a missing layout does.
void ReadToolTips(const std::string& file, ToolTipTable& table);
class XMLReader;
// The same from an open reader, at the "map" element.
void ReadToolTips(XMLReader& reader, ToolTipTable& table);
// False, with a console line naming the file, when it cannot be written.
bool WriteToolTips(const std::string& file, const ToolTipTable& table);
