#pragma once
// The settings of the game logic, read from the "serializable" element of
// Config/Logic.xml: the intro's sky, the tutorial and tool-tip switches and
// the level files the game set-up offers.

#include <cstddef>
#include <string>
#include <vector>

struct LogicConfig {
  std::string introCubeMapFile;
  // Both are shown unless the file says otherwise.
  bool ShowTutorial = true;
  bool ShowToolTips = true;
  std::vector<std::string> mapXMLFiles;
  // Index into mapXMLFiles.
  size_t mCurrentMap = 0;

  // Moves one entry on (wrapping at both ends) and returns the file now
  // current; empty when the list is empty.
  std::string StepMap(bool forward);
  // The file now current; empty when the list is empty.
  std::string CurrentMap() const;
  bool IsListedMap(const std::string& file) const;
};
