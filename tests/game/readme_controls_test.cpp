// The README's table of mouse and keys lists exactly the bindings of
// data/Controls.xml: every key and mouse button with its command, and the
// command mouse movement sends; a binding added, removed or moved to
// another key in one of the two files and not the other shows here.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::string kSource = QV_SOURCE_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using Bindings = std::multimap<std::string, std::string>;  // button -> command

// The Key and MouseButton entries, and mouse movement under its command's
// name when MouseMove is on.
Bindings ControlMapBindings(const std::string& xml) {
  Bindings bindings;
  const std::regex entry(
      R"(<(Key|MouseButton)>.*?<string name="CommandName">([^<]*)</string>\s*<string name="ButtonName">([^<]*)</string>)");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), entry); it != std::sregex_iterator(); ++it) {
    bindings.emplace((*it)[3].str(), (*it)[2].str());
  }
  std::smatch move;
  if (std::regex_search(xml, move, std::regex(R"(<bool name="MouseMove">true</bool>)")) &&
      std::regex_search(xml, move, std::regex(R"(<string name="MoveCommand">([^<]*)</string>)"))) {
    bindings.emplace("MouseMove", move[1].str());
  }
  return bindings;
}

// The rows of the table under "## Mouse and keys": | `button` | `command` | ... |
Bindings ReadmeBindings(const std::string& readme) {
  Bindings bindings;
  const size_t section = readme.find("\n## Mouse and keys\n");
  if (section == std::string::npos) return bindings;
  const size_t end = readme.find("\n## ", section + 1);
  std::istringstream lines(readme.substr(section, end - section));
  const std::regex row(R"(^\| `([^`]+)` \| `([^`]+)` \|.*)");
  std::string line;
  std::smatch cells;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, cells, row)) bindings.emplace(cells[1].str(), cells[2].str());
  }
  return bindings;
}

std::string Describe(const Bindings& bindings) {
  std::string text;
  for (const auto& [button, command] : bindings) text += "  " + button + " -> " + command + "\n";
  return text;
}

TEST(ReadmeControls, TheTableEqualsTheBindingsOfControlsXml) {
  const Bindings shipped = ControlMapBindings(ReadFile(kSource + "/data/Controls.xml"));
  const Bindings documented = ReadmeBindings(ReadFile(kSource + "/README.md"));
  ASSERT_GT(shipped.size(), 30u) << "Controls.xml was not read";
  EXPECT_EQ(documented, shipped) << "README:\n" << Describe(documented) << "Controls.xml:\n" << Describe(shipped);
}

}  // namespace
