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

