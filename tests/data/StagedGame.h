#pragma once
// Reading the staged game folder as the game sees it: on a case-sensitive
// file system, relative to the game's working directory.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace datatest {

inline const std::filesystem::path& GameDir() {
  static const std::filesystem::path dir(QV_GAME_DIR_PATH);
  return dir;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Every XML file of the staged game, relative to its folder, sorted.
inline std::vector<std::string> StagedXmlFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(GameDir())) {
    if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".xml") {
      files.push_back(std::filesystem::relative(entry.path(), GameDir()).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The game's spellings of a relative path: ".//SFX//Click.ogg" and
// "Textures//ZAXEL.bmp" open the same files as "SFX/Click.ogg" and
// "Textures/ZAXEL.bmp".
inline std::string NormalPath(std::string name) {
  for (size_t at; (at = name.find("//")) != std::string::npos;) name.erase(at, 1);
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  return name;
}

// Whether the file is in the staged game under exactly this name, every
// folder and the leaf compared case for case.
inline bool ExistsExactly(const std::string& name) {
  std::filesystem::path at = GameDir();
  for (const auto& part : std::filesystem::path(NormalPath(name))) {
    if (!std::filesystem::is_directory(at)) return false;
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(at)) {
      if (entry.path().filename() == part) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    at /= part;
  }
  return std::filesystem::is_regular_file(at);
}

}  // namespace datatest
