/*
 * Builds the in-game HUD from panels that HudWindow owns as members, loads from one layout file
 * each and shows together. Each panel registers its widgets as children when constructed, and
 * reads or writes its layout through the ReadScreen and WriteScreen helpers. QueenSelect differs
 * in that its icon and bar pairs are created on demand while the game runs, then hidden and reused
 * rather than removed. InfoDisplay switches two groups of its widgets on and off as units.
 */
#include "logic/screens/HudScreens.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "logic/screens/ScreenFields.h"

namespace {

const char kChooseQueen[] = "ChooseQueen";
constexpr int32_t kQueenCellSize = 64;
constexpr int32_t kQueenBar = 1;

}  // namespace

// ---- QueenSelect ----

void QueenSelect::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void QueenSelect::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// Appends one icon with its bar directly below. The slot index is the icon count before the push,
// so slot 0 stands at kFirstX and slot 2 at kFirstX + 2 * kStepX. Icons and bars always grow
// together, so one index serves both lists.
void QueenSelect::AddSlot() {
  const float x = kStepX * static_cast<float>(mIcons.size()) + kFirstX;
  auto icon = std::make_unique<IconCell>();
  icon->Alignment = GuiSystem::kTopLeft;
  icon->ScreenAlign = 0;
  icon->Position = ::Pixel{true, x, 0.0f};
  icon->Size = ::Pixel{true, kIconSize, kIconSize};
  icon->Cell = kQueenCellSize;
  icon->SetCommand(kChooseQueen);
  // The number sent with ChooseQueen is the slot's own index, so it must be read before the icon
  // is pushed.
  icon->CommandNumber = static_cast<int32_t>(mIcons.size());
  auto bar = std::make_unique<ProgressBar>();
  bar->Alignment = GuiSystem::kTopLeft;
  bar->ScreenAlign = 0;
  bar->Position = ::Pixel{true, x, kIconSize};
  bar->Size = ::Pixel{true, kIconSize, kBarHeight};
  bar->Bar = kQueenBar;
  // Laid out as the loaded cells are, so every cell looks alike.
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (GuiSystem* gui = graphics ? graphics->GetGuiSystem() : nullptr) {
    icon->Layout(*gui);
    bar->Layout(*gui);
  }
  // A slot added on the way to a later one stays hidden until it is set.
  icon->Hide();
  bar->Hide();
  // The child list gets plain pointers while mIcons and mBars own the widgets. Moving the
  // unique_ptrs, or growing the vectors, does not move the widgets, so these pointers stay valid.
  AddChild(icon.get());
  AddChild(bar.get());
  mIcons.push_back(std::move(icon));
  mBars.push_back(std::move(bar));
}

// Creates whatever slots are missing up to this one. With one slot present, setting slot 3 adds 1,
// 2 and 3 but shows only 3.
void QueenSelect::SetSlot(size_t slot, int32_t kind, float fill) {
  while (mIcons.size() <= slot) AddSlot();
  IconCell& icon = *mIcons[slot];
  ProgressBar& bar = *mBars[slot];
  icon.Icon = kind + kQueenIconBase;
  bar.SetValue(fill);
  icon.Show();
  bar.Show();
}

// Hides the last visible slot: with four slots and the last already hidden, slot 2 goes. If none
// is visible the search ends at slot 0, and hiding it again changes nothing. The widgets stay for
// SetSlot to show later.
void QueenSelect::HideLast() {
  // Without this test, size() - 1 would wrap round to a huge index.
  if (mIcons.empty()) return;
  size_t slot = mIcons.size() - 1;
  while (slot > 0 && !mIcons[slot]->visible) --slot;
  mIcons[slot]->Hide();
  mBars[slot]->Hide();
}

// ---- UnitDisplay ----

UnitDisplay::UnitDisplay() {
  for (Widget* child : std::initializer_list<Widget*>{&NanitesBar, &HealthBar, &Nanites, &Health}) {
    AddChild(child);
  }
}

// One list of names and members serves any archive type, so reading and writing cannot drift
// apart. The strings are the names the archive sees; changing one affects layouts already saved.
template <class A>
void UnitDisplay::Fields(A& a) {
  a("Nanites", Nanites);
  a("Health", Health);
  a("NanitesBar", NanitesBar);
  a("HealthBar", HealthBar);
}

void UnitDisplay::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void UnitDisplay::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- CommandGrid ----

CommandGrid::CommandGrid() {
  for (IconCell& cell : Icons) AddChild(&cell);
}

template <class A>
void CommandGrid::Fields(A& a) {
  // The whole array goes to the archive under one name, not cell by cell.
  a("Icons", Icons);
}

void CommandGrid::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void CommandGrid::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- InfoDisplay ----

InfoDisplay::InfoDisplay() {
  for (Widget* child : std::initializer_list<Widget*>{&Power1, &Power2, &Power3, &TextPower1, &TextPower2,
                                                      &TextPower3, &UnitName, &PlayerName, &AttackPower,
                                                      &ConstructProgress, &Constructing, &ConstructIcon}) {
    AddChild(child);
  }
  // Both groups start hidden. UnitName and PlayerName belong to neither, so these switches never
  // touch them.
  ShowPowers(false);
  ShowConstruction(false);
}

template <class A>
void InfoDisplay::Fields(A& a) {
  a("Power1", Power1);
  a("TextPower1", TextPower1);
  a("Power2", Power2);
  a("TextPower2", TextPower2);
  a("Power3", Power3);
  a("TextPower3", TextPower3);
  a("UnitName", UnitName);
  a("PlayerName", PlayerName);
  a("AttackPower", AttackPower);
  a("ConstructProgress", ConstructProgress);
  a("Constructing", Constructing);
  a("ConstructIcon", ConstructIcon);
}

void InfoDisplay::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void InfoDisplay::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// The attack power and the three powers with their texts are switched together; a new power widget
// must be added here as well as to the constructor and Fields.
void InfoDisplay::ShowPowers(bool show) {
  for (Widget* widget : std::initializer_list<Widget*>{&AttackPower, &Power1, &Power2, &Power3, &TextPower1,
                                                       &TextPower2, &TextPower3}) {
    widget->SetVisible(show);
  }
}

void InfoDisplay::ShowConstruction(bool show) {
  ConstructProgress.SetVisible(show);
  Constructing.SetVisible(show);
  ConstructIcon.SetVisible(show);
}

// ---- ResInfo ----

ResInfo::ResInfo() {
  AddChild(&Resources);
  for (IconCell& cell : ResIcons) AddChild(&cell);
}

template <class A>
void ResInfo::Fields(A& a) {
  a("Resources", Resources);
  a("ResIcons", ResIcons);
}

void ResInfo::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void ResInfo::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- HudWindow ----

HudWindow::HudWindow() {
  SetBackground(false);
  PlaceOverTheScreen(*this);
  // A new panel has to be added here, in Load and in SaveLayout.
  for (Widget* child :
       std::initializer_list<Widget*>{&mQueens, &mUnit, &mCommands, &mInfo, &mMinimap, &mResources}) {
    AddChild(child);
  }
}

void HudWindow::Load() {
  mQueens.Load("GUI/QueenSelect.xml");
  mUnit.Load("GUI/UnitDisplay.xml");
  mCommands.Load("GUI/CommandGrid.xml");
  mInfo.Load("GUI/InfoDisplay.xml");
  mMinimap.Load("GUI/Minimap.xml");
  mResources.Load("GUI/ResInfo.xml");
  // Runs after all six loads, so every panel ends up shown whatever state loading left it in.
  for (Widget* child : children) child->Show();
}

void HudWindow::SaveLayout() {
  mQueens.Save();
  mUnit.Save();
  mCommands.Save();
  mInfo.Save();
  mMinimap.Save();
  mResources.Save();
}
