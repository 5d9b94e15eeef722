/*
 * Checks the key name table in both directions: from a name to its code, as bindings need it, and
 * from a code to the character it types. One test compares the whole table with a copy written out
 * here, and the others take names that are missing and codes that several names share. No host is
 * started; the only state read besides the table is the console, where a failed lookup leaves its
 * message.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "io/KeyNameTable.h"
#include "zaxel/Console.h"

namespace {

// Every name the control-map files may use, with its code and character.
std::map<std::string, KeyInfo> ExpectedTable() {
  // Each entry is a name with its code and character; a character of 0 means the key types
  // nothing. Mouse buttons use the codes 0 to 5, which overlap those of keys: "Mouse2" and "Esc"
  // are both 1. A code alone therefore does not tell the device.
  std::map<std::string, KeyInfo> table = {
      {"Mouse1", {0, 0}},   {"Mouse2", {1, 0}},  {"Mouse3", {2, 0}},  {"Mouse4", {3, 0}},
      {"Mouse5", {4, 0}},   {"Mouse6", {5, 0}},  {"A", {30, 'a'}},    {"B", {48, 'b'}},
      {"C", {46, 'c'}},     {"D", {32, 'd'}},    {"E", {18, 'e'}},    {"F", {33, 'f'}},
      {"G", {34, 'g'}},     {"H", {35, 'h'}},    {"I", {23, 'i'}},    {"J", {36, 'j'}},
      {"K", {37, 'k'}},     {"L", {38, 'l'}},    {"M", {50, 'm'}},    {"N", {49, 'n'}},
      {"O", {24, 'o'}},     {"P", {25, 'p'}},    {"Q", {16, 'q'}},    {"R", {19, 'r'}},
      {"S", {31, 's'}},     {"T", {20, 't'}},    {"U", {22, 'u'}},    {"V", {47, 'v'}},
      {"W", {17, 'w'}},     {"X", {45, 'x'}},    {"Y", {21, 'y'}},    {"Z", {44, 'z'}},
      {"1", {2, '1'}},      {"2", {3, '2'}},     {"3", {4, '3'}},     {"4", {5, '4'}},
      {"5", {6, '5'}},      {"6", {7, '6'}},     {"7", {8, '7'}},     {"8", {9, '8'}},
      {"9", {10, '9'}},     {"0", {11, '0'}},    {"F1", {59, 0}},     {"F2", {60, 0}},
      {"F3", {61, 0}},      {"F4", {62, 0}},     {"F5", {63, 0}},     {"F6", {64, 0}},
      {"F7", {65, 0}},      {"F8", {66, 0}},     {"F9", {67, 0}},     {"F10", {68, 0}},
      {"F11", {87, 0}},     {"F12", {88, 0}},    {"Esc", {1, 0}},     {"Escape", {1, 0}},
      {"Return", {28, 0}},  {"Enter", {28, 0}},  {"Back", {14, 0}},   {"Tab", {15, 0}},
      {"Space", {57, ' '}}, {"LShift", {42, 0}}, {"RShift", {54, 0}}, {"RControl", {157, 0}},
      {"Pause", {197, 0}},  {"Home", {199, 0}},  {"End", {207, 0}},   {"Delete", {211, 0}},
      {"Up", {200, 0}},     {"Down", {208, 0}},  {"Left", {203, 0}},  {"Right", {205, 0}},
      {"Tilde", {41, 0}},   {"-", {12, 0}},      {"=", {13, 0}},      {"[", {26, '['}},
      {"]", {27, ']'}},     {";", {39, ';'}},    {"'", {40, 0}},      {"\\", {43, 0}},
      {",", {51, 0}},       {".", {52, '.'}},    {"/", {181, '/'}},   {":", {146, 0}},
  };
  return table;
}

TEST(KeyNameTable, HoldsExactlyTheNamesWithTheirCodesAndCharacters) {
  const std::map<std::string, KeyInfo> expected = ExpectedTable();
  const std::map<std::string, KeyInfo>& table = KeyNameTable::Entries();
  // Equal sizes, together with every expected name being found below, rule out extra names in the
  // table.
  ASSERT_EQ(table.size(), expected.size());
  for (const auto& [name, info] : expected) {
    SCOPED_TRACE(name);
    auto found = table.find(name);
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->second.code, info.code);
    EXPECT_EQ(found->second.character, info.character);
    EXPECT_EQ(KeyNameTable::GetKeyCode(name), info.code);
  }
}

TEST(KeyNameTable, UnknownNameIsReportedAndListensToReturn) {
  EXPECT_EQ(KeyNameTable::GetKeyCode("enter"), 28);  // names are case-sensitive
  // A miss adds two lines, the name and then the message. Only the last two are compared, so
  // earlier console output does not matter.
  std::vector<std::string> lines = GetConsole().GetLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "enter");
  EXPECT_EQ(lines.back(), " Not Valide Key Mapping to Default (Enter)");

  // Unlike GetKeyCode, Find has no default: it returns false and leaves the output alone. No entry
  // has the code -1, so a write would show.
  int32_t code = -1;
  EXPECT_FALSE(KeyNameTable::Find("enter", &code));
  EXPECT_EQ(code, -1);
}

TEST(KeyNameTable, CharacterOfTheFirstNameWithTheCode) {
  // Where names share a code, the first in sort order decides. Code 5 belongs to "4" and "Mouse6";
  // "4" sorts first, so the result is '4' and not 0. A code without a name also gives 0, the same
  // as a key that types nothing.
  const std::pair<int32_t, char> cases[] = {
      {30, 'a'},           // lower case; shift is the text stream's business
      {52, '.'}, {83, 0},  // the keypad decimal key has no name
      {56, 0},             // no name carries the left Alt code
      {2, '1'},            // the digit "1" comes before "Mouse3" in name order
      {5, '4'},  {1, 0},   // Esc, Escape and Mouse2 share code 1; none types
      {28, 0},   {57, ' '}, {181, '/'}, {0, 0},
  };
  for (const auto& [code, character] : cases) {
    EXPECT_EQ(KeyNameTable::GetCharacter(code), character) << "code " << code;
  }
}

}  // namespace
