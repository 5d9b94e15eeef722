// The widgets through their component: presses and the commands they send
// on "Menu", hover and its "Enter" calls, highlight and progress animation,
// placement of children, hidden windows, the hit test, layout editing and
// the GUI system's list of components.

#include "gui/GuiTestSupport.h"

namespace guitest {
namespace {

using Calls = std::vector<std::string>;

Pixel Px(float x, float y) { return Pixel{true, x, y}; }

void Place(RectWidget& widget, Pixel position, Pixel size, int32_t anchor = 1) {
  widget.Position = position;
  widget.Size = size;
  widget.Alignment = anchor;
}

class WidgetTest : public GuiHostTest {
 protected:
  void SetUp() override {
    GuiHostTest::SetUp();
    probe = MakeProbe();
    screen = AddScreen(probe);
  }

  // A screen over the whole window with its widgets apart:
  // Press (100,100)-(300,150), Cell (400,100)-(464,164), Progress
  // (400,200)-(600,220), Picture (400,300)-(500,400), Check at (600,100).
  ProbeScreen* AddScreen(GuiProbe* owner) {
    auto* s = new ProbeScreen();
    Place(*s, Px(0, 0), Px(800, 600));
    s->Show();
    Place(s->Press, Px(100, 100), Px(200, 50));
    s->Press.Name = "Press";
    s->Press.Command = "ProbePressed";
    Place(s->LabelA, Px(100, 200), Px(200, 40));
    Place(s->LabelB, Px(100, 260), Px(200, 40));
    Place(s->Cell, Px(400, 100), Px(64, 64));
    s->Cell.Name = "Cell";
    s->Cell.Command = "CellPressed";
    Place(s->Progress, Px(400, 200), Px(200, 20));
    Place(s->Picture, Px(400, 300), Px(100, 100));
    s->Picture.Name = "Picture";
    s->Picture.Command = "CellPressed";
    Place(s->Check, Px(600, 100), Px(100, 40));
    s->Check.Name = "Check";
    owner->mWidgets.AddWidget(s);
    return s;
  }

  // Places every widget without running the per-frame updates.
  void DrawScreens(GuiProbe* owner) {
    for (Widget* widget : owner->mWidgets.GetWidgets()) widget->Draw(*gui, 0.0f, 0.0f);
  }
  void Draw() { DrawScreens(probe); }
  WidgetComp& Comp() { return probe->mWidgets; }
  Calls& Recorded() { return GuiProbe::Calls(); }

  GuiProbe* probe = nullptr;
  ProbeScreen* screen = nullptr;
};

TEST_F(WidgetTest, ButtonPressSendsItsCommandOnMenuOnTheWayDown) {
  Draw();
  Comp().MouseDown(300, 150);  // right and bottom edges lie outside
  Comp().MouseDown(99, 100);
  EXPECT_TRUE(Recorded().empty());
  Comp().MouseDown(100, 100);
  EXPECT_EQ(Recorded(), (Calls{"Menu ProbePressed"}));
  Comp().MouseMove(150, 120);  // hovering a held button sends nothing more
  Comp().MouseMove(160, 125);
  Comp().MouseUp(160, 125);
  EXPECT_EQ(Recorded(), (Calls{"Menu ProbePressed", "Enter true Press"}));

  // With a number the command carries it.
  Recorded().clear();
  screen->Press.Command = "Numbered";
  screen->Press.SetCommandNumber(7);
  Comp().MouseDown(120, 110);
  EXPECT_EQ(Recorded(), (Calls{"Numbered 7"}));
}

TEST_F(WidgetTest, DisabledCommandsStillTakeThePress) {
  Place(screen->Picture, Px(100, 100), Px(200, 50));  // under the button
  Draw();
  gui->SetCommandsEnabled(false);
  Comp().MouseDown(150, 120);
  Comp().MouseUp(150, 120);
  EXPECT_TRUE(Recorded().empty());  // the image behind never got it
  gui->SetCommandsEnabled(true);
  Comp().MouseDown(150, 120);
  EXPECT_EQ(Recorded(), (Calls{"Menu ProbePressed"}));
}

TEST_F(WidgetTest, HoverSendsEnterWithTheNameAndAnimatesTheHighlight) {
  screen->Layout(*gui);
  Draw();
  EXPECT_FLOAT_EQ(screen->Press.GetHighlightColor().a, 0.0f);
  Comp().MouseMove(150, 120);
  for (int i = 0; i < 9; ++i) screen->Update(0.0f);
  EXPECT_LT(screen->Press.GetHighlightColor().a, 0.95f);
  screen->Update(0.0f);
  EXPECT_NEAR(screen->Press.GetHighlightColor().a, 1.0f, 1e-5f);
  EXPECT_NEAR(screen->Press.GetTextColor().r, 0.0f, 1e-5f);
  screen->Update(0.0f);  // the animation has ended
  EXPECT_NEAR(screen->Press.GetHighlightColor().a, 1.0f, 1e-5f);
  Comp().MouseMove(700, 500);
  EXPECT_EQ(Recorded(), (Calls{"Enter true Press", "Enter false Press"}));

  // A name longer than a text field arrives cut to 19 characters.
  Recorded().clear();
  screen->Press.Name = "AVeryLongButtonNameIndeed";
  Comp().MouseMove(150, 120);
  EXPECT_EQ(Recorded(), (Calls{"Enter true AVeryLongButtonName"}));
}

TEST_F(WidgetTest, ImageSendsOnThePressAndOnEveryMoveWhileHeld) {
  Draw();
  gui->SetCommandsEnabled(false);  // images send regardless
  Comp().MouseDown(450, 350);
  Comp().MouseMove(460, 360);  // the first move enters
  Comp().MouseMove(470, 370);
  Comp().MouseMove(480, 380);
  Comp().MouseUp(480, 380);
  Comp().MouseMove(490, 390);
  EXPECT_EQ(Recorded(), (Calls{"CellPressed", "Enter true Picture", "CellPressed", "CellPressed"}));
}

TEST_F(WidgetTest, IconCellSendsOnMenuAndToItsOwner) {
  Draw();
  Comp().MouseDown(420, 120);
  // The owner is on "Menu" too, so it hears the command twice.
  EXPECT_EQ(Recorded(), (Calls{"CellPressed", "CellPressed"}));
  Recorded().clear();
  gui->SetCommandsEnabled(false);
  Comp().MouseUp(420, 120);
  Comp().MouseDown(420, 120);
  EXPECT_TRUE(Recorded().empty());

  gui->SetCommandsEnabled(true);
  screen->Cell.CommandNumber = 7;
  screen->Cell.SetCommand("Numbered");
  EXPECT_EQ(screen->Cell.Name, "Numbered");
  EXPECT_TRUE(screen->Cell.MouseDown(nullptr, nullptr, 420, 120));  // no owner to tell
  EXPECT_EQ(Recorded(), (Calls{"Numbered 7"}));
}

TEST_F(WidgetTest, CheckBoxFlipsAndSendsNothing) {
  Draw();
  EXPECT_EQ(screen->Check.Alignment, 1);  // always drawn from the top-left
  Comp().MouseDown(610, 110);
  EXPECT_TRUE(screen->Check.Checked);
  Comp().MouseUp(610, 110);
  Comp().MouseDown(610, 110);
  EXPECT_FALSE(screen->Check.Checked);
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(WidgetTest, ProgressBarEasesInSteps) {
  ProgressBar& bar = screen->Progress;
  bar.SetValue(1.0f);
  const float expected[] = {0.55f, 0.60f, 0.65f, 0.70f, 0.75f, 0.80f, 0.85f, 0.90f, 1.0f, 1.0f};
  for (float value : expected) {
    bar.Update(0.0f);
    EXPECT_NEAR(bar.GetValue(), value, 1e-5f);
  }
  bar.SetValue(0.05f);  // within a tenth: at once
  for (int i = 0; i < 18; ++i) bar.Update(0.0f);
  EXPECT_NEAR(bar.GetValue(), 0.05f, 1e-5f);
}

TEST_F(WidgetTest, ProgressFillShrinksTowardTheAnchor) {
  // Bar 0 is white: the fill is its colour, the track grey.
  struct Case {
    int32_t anchor;
    int filled, empty;  // x of a filled and of an empty pixel, y = 300
    Pixel position;
  } cases[] = {
      {1, 250, 550, Px(200, 280)}, {2, 550, 250, Px(600, 320)}, {0, 400, 250, Px(400, 300)}};
  for (const Case& c : cases) {
    auto* bar = new ProgressBar();
    Place(*bar, c.position, Px(400, 40), c.anchor);
    bar->TexColor = Color(0, 1, 0, 1);
    bar->SetValue(0.5f);
    probe->mWidgets.AddWidget(bar);
    FinishFade();
    graphics->GetDevice()->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    bar->Draw(*gui, 0, 0);
    std::vector<uint32_t> pixels = ReadBackBuffer();
    uint32_t fill = pixels[300 * 800 + size_t(c.filled)],
             track = pixels[300 * 800 + size_t(c.empty)];
    EXPECT_GT((fill >> 8) & 0xFF, 200u) << c.anchor;
    EXPECT_LT((fill >> 16) & 0xFF, 60u) << c.anchor;
    EXPECT_NEAR(double((track >> 16) & 0xFF), double((track >> 8) & 0xFF), 10.0) << c.anchor;
    EXPECT_GT((track >> 8) & 0xFF, 60u) << c.anchor;
    EXPECT_LT((track >> 8) & 0xFF, 200u) << c.anchor;
  }
}

TEST_F(WidgetTest, ChildrenArePlacedFromTheParentsPositionPoint) {
  auto* window = new ProbeScreen();
  window->Show();
  Place(*window, Pixel{false, 0.3f, 0.2f}, Pixel{false, 0.2f, 0.2f}, 0);  // centred
  Place(window->Press, Pixel{false, 0.1f, 0.05f}, Pixel{false, 0.1f, 0.1f}, 1);
  probe->mWidgets.AddWidget(window);
  window->Draw(*gui, 0, 0);
  EXPECT_EQ(window->Press.GetRect(), (Rect{320, 150, 400, 210}));  // from (0.4, 0.25)

  // The first draw leaves the window's values relative.
  auto* pixels = new ProbeScreen();
  pixels->Show();
  Place(*pixels, Px(400, 300), Px(200, 100));
  probe->mWidgets.AddWidget(pixels);
  pixels->Draw(*gui, 0, 0);
  EXPECT_FALSE(pixels->Position.Pixel);
  EXPECT_FALSE(pixels->Size.Pixel);
  EXPECT_FLOAT_EQ(pixels->Position.X, 0.5f);
  EXPECT_FLOAT_EQ(pixels->Size.Y, 100.0f / 600.0f);
}

TEST_F(WidgetTest, HiddenWindowGetsNoEventsDrawsNothingAndCoversNothing) {
  screen->Hide();
  Draw();
  EXPECT_EQ(screen->Press.GetRect(), Rect{});  // never placed
  Comp().MouseMove(150, 120);
  Comp().MouseDown(150, 120);
  EXPECT_TRUE(Recorded().empty());
  bool covered = false;
  Comp().HitTest(covered, 150, 120);
  EXPECT_FALSE(covered);

  screen->Show();
  Draw();
  Comp().HitTest(covered, 150, 120);
  EXPECT_TRUE(covered);  // the window's own rectangle
  EXPECT_FLOAT_EQ(screen->Press.ToRelative(200, 125).x, 0.5f);
  EXPECT_FLOAT_EQ(screen->Press.ToRelative(200, 125).y, 0.5f);
  Button unplaced;
  EXPECT_EQ(unplaced.ToRelative(10, 10), Vector3(0, 0, 0));  // an empty rectangle
}

TEST_F(WidgetTest, MouseOverGuiAtTheEdgesAndOverShownWidgets) {
  Draw();
  struct Case {
    Pixel mouse;
    bool over;
  } cases[] = {{Px(0, 300), true}, {Px(400, 0), true}, {Px(1024, 300), true}, {Px(150, 120), true}};
  for (const Case& c : cases) {
    gui->SetMousePosition(c.mouse);
    EXPECT_EQ(gui->MouseOverGui(), c.over) << c.mouse.X << "," << c.mouse.Y;
  }
  gui->SetMousePosition(Px(150, 120));
  graphics->hud = false;
  EXPECT_FALSE(gui->MouseOverGui());
  graphics->hud = true;
  screen->Hide();
  EXPECT_FALSE(gui->MouseOverGui());
}

TEST_F(WidgetTest, HudSwitchLeavesWidgetsOutButNotTheFade) {
  graphics->hud = false;
  gui->Render();
  EXPECT_EQ(screen->Press.GetRect(), Rect{});
  EXPECT_LT(gui->GetFadeAlpha(), 1.0f);  // the fade ran
  graphics->hud = true;
  gui->Render();
  EXPECT_EQ(screen->Press.GetRect(), (Rect{100, 100, 300, 150}));
}

TEST_F(WidgetTest, MoveEditFollowsTheMouseAndThePressStillSends) {
  Draw();
  Comp().SetEditMode(kEditMove);
  Comp().MouseDown(150, 120);
  EXPECT_EQ(Comp().GetSelected(), &screen->Press);  // the last widget hit
  EXPECT_EQ(Recorded(), (Calls{"Menu ProbePressed"}));
  float x = screen->Press.Position.X;
  Comp().ApplyEdit(5, 0);
  EXPECT_FLOAT_EQ(screen->Press.Position.X, x + 5.0f / 800.0f);
  Comp().MouseUp(150, 120);
  EXPECT_EQ(Comp().GetSelected(), nullptr);
  Comp().ApplyEdit(5, 0);
  EXPECT_FLOAT_EQ(screen->Press.Position.X, x + 5.0f / 800.0f);

  // From the bottom-right corner the widget still moves right on screen.
  screen->Cell.ScreenAlign = 2;
  screen->Cell.Position = Px(200, 200);
  Draw();
  Rect before = screen->Cell.GetRect();
  Comp().MouseDown(before.left + 2, before.top + 2);
  Comp().ApplyEdit(5, 0);
  Draw();
  EXPECT_NEAR(screen->Cell.GetRect().left, before.left + 5, 1);
}

TEST_F(WidgetTest, EditModesResizeReanchorAndMakeRelative) {
  Button& b = screen->Press;
  b.Edit(kEditResize, 10, -5);
  EXPECT_FLOAT_EQ(b.Size.X, 210.0f);
  EXPECT_FLOAT_EQ(b.Size.Y, 45.0f);
  b.Alignment = 0;
  b.Edit(kEditAnchor, 0, 0);
  EXPECT_EQ(b.Alignment, 1);
  EXPECT_FALSE(b.Position.Pixel);  // anchor edits make it relative
  b.Edit(kEditAnchor, 0, 0);
  EXPECT_EQ(b.Alignment, 0);
  b.Alignment = 2;
  b.Edit(kEditAnchor, 0, 0);
  EXPECT_EQ(b.Alignment, 3);  // which nothing places
  Rect placed = b.GetRect();
  b.Draw(*gui, 0, 0);
  EXPECT_EQ(b.GetRect(), placed);

  Image& picture = screen->Picture;
  picture.Edit(kEditRelative, 0, 0);
  EXPECT_FALSE(picture.Size.Pixel);
  Pixel size = screen->Cell.Size;
  screen->Cell.Edit(9, 5, 5);
  EXPECT_FLOAT_EQ(screen->Cell.Size.X, size.X);

  // Mode 0 or no selection: nothing.
  Comp().SetSelected(&screen->Cell);
  Comp().SetEditMode(kEditOff);
  Comp().ApplyEdit(5, 5);
  EXPECT_FLOAT_EQ(screen->Cell.Size.X, size.X);
}

TEST_F(WidgetTest, APressGoesToTheFirstScreenThatTakesIt) {
  ProbeScreen* second = AddScreen(probe);
  second->Press.Command = "CellPressed";
  Draw();
  Comp().MouseDown(150, 120);
  EXPECT_EQ(Recorded(), (Calls{"Menu ProbePressed"}));
}

TEST_F(WidgetTest, DestroyingAComponentMovesTheLastIntoItsPlace) {
  GuiProbe* second = MakeProbe();
  GuiProbe* third = MakeProbe();
  ASSERT_EQ(gui->GetWidgetComps(),
            (std::vector<WidgetComp*>{&probe->mWidgets, &second->mWidgets, &third->mWidgets}));
  CogControl& cogs = host->core->GetCogControl();
  cogs.DestroyCog(probe);
  cogs.FlushDestroyed();
  EXPECT_EQ(gui->GetWidgetComps(), (std::vector<WidgetComp*>{&third->mWidgets, &second->mWidgets}));
}

// The hit test's right edge is 1024 pixels whatever the screen's width.
class WideScreenTest : public GuiHostTest {
 protected:
  void SetUp() override { StartGui(1280, 720); }
};

TEST_F(WideScreenTest, MouseAtX1024IsOverTheGui) {
  gui->SetMousePosition(Px(1024, 300));
  EXPECT_TRUE(gui->MouseOverGui());
  gui->SetMousePosition(Px(1023, 300));
  EXPECT_FALSE(gui->MouseOverGui());
}

}  // namespace
}  // namespace guitest
