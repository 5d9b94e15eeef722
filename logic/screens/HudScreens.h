#pragma once
// The in-game HUD: the container HudWindow with the queen list, the
// selected unit's health and nanites, the command grid, the unit's
// information (power bars, names, construction), the minimap and the
// player's resources.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "graphics/WidgetControls.h"
#include "graphics/WidgetDisplays.h"
#include "logic/screens/ScreenWindow.h"
#include "logic/screens/SetupScreens.h"

// One icon and fill bar per queen, added as queens come; never removed,
// only hidden.
class QueenSelect : public ScreenWindow {
 public:
  // Pixels: the first slot's left edge and the step between slots.
  static constexpr float kFirstX = 45.0f;
  static constexpr float kStepX = 70.0f;
  static constexpr float kIconSize = 64.0f;
  static constexpr float kBarHeight = 6.0f;
  static constexpr int32_t kQueenIconBase = 16;

  QueenSelect() { mCoversChildrenOnly = true; }
  QueenSelect(const QueenSelect&) = delete;
  QueenSelect& operator=(const QueenSelect&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A&) {}

  // Slots up to this one are added (hidden, but for this one) as needed.
  void SetSlot(size_t slot, int32_t kind, float fill);
  void HideLast();
  size_t GetSlotCount() const { return mIcons.size(); }
  IconCell& Icon(size_t slot) { return *mIcons[slot]; }
  ProgressBar& Bar(size_t slot) { return *mBars[slot]; }

 private:
  void AddSlot();

  std::vector<std::unique_ptr<IconCell>> mIcons;
  std::vector<std::unique_ptr<ProgressBar>> mBars;
};

class UnitDisplay : public ScreenWindow {
 public:
  UnitDisplay();
  UnitDisplay(const UnitDisplay&) = delete;
  UnitDisplay& operator=(const UnitDisplay&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  TextLabel Nanites;
  TextLabel Health;
  ProgressBar NanitesBar;
  ProgressBar HealthBar;
};

class CommandGrid : public ScreenWindow {
 public:
  static constexpr size_t kCells = 9;

  CommandGrid();
  CommandGrid(const CommandGrid&) = delete;
  CommandGrid& operator=(const CommandGrid&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  std::array<IconCell, kCells> Icons;
};

class InfoDisplay : public ScreenWindow {
 public:
  InfoDisplay();
  InfoDisplay(const InfoDisplay&) = delete;
  InfoDisplay& operator=(const InfoDisplay&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  void ShowPowers(bool show);
  void ShowConstruction(bool show);

  ProgressBar Power1;
  TextLabel TextPower1;
  ProgressBar Power2;
  TextLabel TextPower2;
  ProgressBar Power3;
  TextLabel TextPower3;
  TextLabel UnitName;
  TextLabel PlayerName;
  TextLabel AttackPower;
  ProgressBar ConstructProgress;
  TextLabel Constructing;
  IconCell ConstructIcon;
};

class ResInfo : public ScreenWindow {
 public:
  static constexpr size_t kCells = 9;

  ResInfo();
  ResInfo(const ResInfo&) = delete;
  ResInfo& operator=(const ResInfo&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  TextLabel Resources;
  std::array<IconCell, kCells> ResIcons;
};

// The HUD: no file and no name of its own, no background.
class HudWindow : public Window {
 public:
  HudWindow();
  HudWindow(const HudWindow&) = delete;
  HudWindow& operator=(const HudWindow&) = delete;
  // Each child from its file, then shown; the container stays hidden.
  void Load();
  void SaveLayout() override;

  QueenSelect mQueens;
  UnitDisplay mUnit;
  CommandGrid mCommands;
  InfoDisplay mInfo;
  MinimapWindow mMinimap;
  ResInfo mResources;
};
