/*
 * Builds one sorted map from names to codes and characters on first use and answers lookups from
 * it in both directions. A name is found by a map search, a code by a walk through the entries in
 * name order. Mouse button numbers overlap the keyboard codes, so a code has a meaning only
 * together with the device it is read from.
 */
#include "io/KeyNameTable.h"

#include "zaxel/Console.h"

namespace {

std::map<std::string, KeyInfo> BuildTable() {
  std::map<std::string, KeyInfo> table;
  for (int32_t button = 0; button < 6; ++button) {
    table["Mouse" + std::to_string(button + 1)] = {button, 0};
  }
  // The codes follow the place of the keys on the keyboard, not the alphabet, so they are listed
  // one by one.
  const std::pair<char, int32_t> letters[] = {
      {'A', 30}, {'B', 48}, {'C', 46}, {'D', 32}, {'E', 18}, {'F', 33}, {'G', 34},
      {'H', 35}, {'I', 23}, {'J', 36}, {'K', 37}, {'L', 38}, {'M', 50}, {'N', 49},
      {'O', 24}, {'P', 25}, {'Q', 16}, {'R', 19}, {'S', 31}, {'T', 20}, {'U', 22},
      {'V', 47}, {'W', 17}, {'X', 45}, {'Y', 21}, {'Z', 44}};
  for (const auto& [letter, code] : letters) {
    table[std::string(1, letter)] = {code, static_cast<char>(letter - 'A' + 'a')};
  }
  // Digit 1 gets code 2 and digit 9 code 10; 0 comes after 9 at 11, outside this formula.
  for (int32_t digit = 1; digit <= 9; ++digit) {
    table[std::to_string(digit)] = {digit + 1, static_cast<char>('0' + digit)};
  }
  table["0"] = {11, '0'};
  // F1 to F10 run from 59 to 68 without a gap; F11 and F12 lie apart.
  for (int32_t key = 1; key <= 10; ++key) table["F" + std::to_string(key)] = {58 + key, 0};
  table["F11"] = {87, 0};
  table["F12"] = {88, 0};

  const std::pair<const char*, KeyInfo> others[] = {
      {"Esc", {1, 0}},     {"Escape", {1, 0}},     {"Return", {28, 0}},  {"Enter", {28, 0}},
      {"Back", {14, 0}},   {"Tab", {15, 0}},       {"Space", {57, ' '}}, {"LShift", {42, 0}},
      {"RShift", {54, 0}}, {"RControl", {157, 0}}, {"Pause", {197, 0}},  {"Home", {199, 0}},
      {"End", {207, 0}},   {"Delete", {211, 0}},   {"Up", {200, 0}},     {"Down", {208, 0}},
      {"Left", {203, 0}},  {"Right", {205, 0}},    {"Tilde", {41, 0}},   {"-", {12, 0}},
      {"=", {13, 0}},      {"[", {26, '['}},       {"]", {27, ']'}},     {";", {39, ';'}},
      {"'", {40, 0}},      {"\\", {43, 0}},        {",", {51, 0}},       {".", {52, '.'}},
      {"/", {181, '/'}},   {":", {146, 0}},
  };
  for (const auto& [name, info] : others) table[name] = info;
  return table;
}

}  // namespace

const std::map<std::string, KeyInfo>& KeyNameTable::Entries() {
  static const std::map<std::string, KeyInfo> table = BuildTable();
  return table;
}

bool KeyNameTable::Find(const std::string& name, int32_t* code) {
  auto found = Entries().find(name);
  if (found == Entries().end()) return false;
  *code = found->second.code;
  return true;
}

int32_t KeyNameTable::GetKeyCode(const std::string& name) {
  int32_t code = 0;
  if (Find(name, &code)) return code;
  Console& console = GetConsole();
  console << name;
  console << " Not Valide Key Mapping to Default (Enter)";
  return kReturn;
}

char KeyNameTable::GetCharacter(int32_t code) {
  // Code 2 belongs to both "1" and "Mouse3"; digits sort before letters, so the walk meets "1"
  // first and returns its character.
  for (const auto& [name, info] : Entries()) {
    if (info.code == code) return info.character;
  }
  return 0;
}
