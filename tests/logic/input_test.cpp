// The input controller in a match on the fixed clock: the escape latch and
// the chat line, selection and its order of events, arming, clicks and the
// orders they give (to probe units that log what reaches them), the command
// grid, hover, the order record, the camera and scrolling, and what a peer
// may ask of it.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "io/IOZaxel.h"
#include "logic/Ground.h"
#include "logic/InputProbe.h"
#include "logic/LogicTestSupport.h"
#include "logic/controllers/AudioController.h"
#include "platform/d3dx9/D3DX9Math.h"

namespace logictest {
namespace {

// The probes stand where no unit of the match is (east of the middle hill,
// far from both starts and both spawners): the pick test is a line,
// and the units registered first would win it.
constexpr float kProbeZ = 330.0f;
constexpr float kDegree = 3.14159265f / 180.0f;

class InputTest : public LogicHostTest {
 protected:
  void ChooseModules(ModuleFactories& factories) override { factories.io = &CreateIOZaxel; }

  void SetUp() override {
    LogicHostTest::SetUp();
    audio = static_cast<AudioController*>(Cogs().CreateAndSetup("AudioController"));
    StartMatch(2);
    AIZaxel::Instance()->RunBots = false;
    input = Logic().mInput;
    gui = GraphicsZaxel::Instance()->GetGuiSystem();
    input->Deselect();
    input->MouseMove();  // the escape latch is one for the whole program
    Clear();
  }

  void Clear() {
    InputProbe::Log().clear();
    Menu().ClearRecordedCalls();
    audio->ClearRecordedCalls();
  }

  InputProbe* MakeProbe(const char* tag, int kind, int player, float x, int32_t unitClass = 1) {
    auto* probe = static_cast<InputProbe*>(Cogs().CreateAndSetup("InputProbe"));
    probe->mTag = tag;
    probe->mSelect.kind = kind;
    probe->mSelect.player = player;
    probe->mUnit.mUnitClass = unitClass;
    probe->Position = Vector3(x, GetGroundHeight(x, kProbeZ) + 5.0f, kProbeZ);
    return probe;
  }

  // The camera looks at the probe and the cursor is on it.
  void AimAt(const InputProbe* probe) {
    input->SetView(probe->Position);
    SetMouse(512.0f, 384.0f);
  }

  // The cursor over a point of the world, as the camera shows it now.
  void AimAtPoint(const Vector3& point) {
    Camera& camera = input->mCamera;
    camera.Update();
    d3dx9::D3DXMATRIX both;
    d3dx9::D3DXMatrixMultiply(&both, &camera.mView, &camera.mProjection);
    d3dx9::D3DXVECTOR3 world(point.x, point.y, point.z), screen;
    d3dx9::D3DXVec3TransformCoord(&screen, &world, &both);
    SetMouse((screen.x + 1.0f) * 0.5f * 1024.0f, (1.0f - screen.y) * 0.5f * 768.0f);
  }

  // A point of the ground 40 units to the side of the probe's line of sight.
  Vector3 GroundBeside(const InputProbe* probe) {
    Vector3 point(probe->Position.x + 40.0f, 0.0f, kProbeZ + 10.0f);
    SnapToGround(point);
    input->SetView(probe->Position);
    AimAtPoint(point);
    return point;
  }

  // The camera looks up into the sky: the cursor's ray meets no ground.
  void AimAtSky() {
    input->mCamera.LookAt(Vector3(470, 400, kProbeZ), Vector3(470, 500, kProbeZ + 10), Vector3(0, 1, 0));
    SetMouse(512.0f, 384.0f);
  }

  void SetMouse(float x, float y) { gui->SetMousePosition(Pixel{true, x, y}); }

  uint32_t Id(const Cog* cog) const { return cog->GetID(); }
  std::vector<std::string> Sounds() const { return audio->GetRecordedCalls(); }
  bool OnChannel(const std::string& channel, const Cog* cog) const {
    return host->core->IsSubscribed(channel, cog);
  }

  // The function on "Input" as if the peer had sent it.
  template <class... T>
  void CallInputFrom(int32_t sender, const std::string& function, const T&... values) {
    Param made(values...);
    Param block = Param::FromNetwork(made.data, made.NumParams, made.DataSize);
    NetController* net = NetworkZaxel::Instance()->FindNetController();
    net->SetCallSender(sender);
    host->core->CallFunction("Input", function, block);
    net->SetCallSender(0);
  }

  std::vector<Vector3> MovePoints(const std::string& prefix) const {
    std::vector<Vector3> points;
    for (const std::string& call : InputProbe::Calls(prefix)) {
      Vector3 p;
      char name[32];
      if (std::sscanf(call.c_str() + call.find(':') + 1, "%31s %f %f %f", name, &p.x, &p.y, &p.z) == 4) {
        points.push_back(p);
      }
    }
    return points;
  }

  AudioController* audio = nullptr;
  InputController* input = nullptr;
  GuiSystem* gui = nullptr;
};

// ---- the cog ----

TEST_F(InputTest, TheCogFromTheGameFolder) {
  EXPECT_EQ(input->GetName(), "Input Controller");
  EXPECT_TRUE(input->ScreenScroll);
  EXPECT_FLOAT_EQ(input->ScrollWidth, 10.0f);
  EXPECT_FLOAT_EQ(input->ScrollSpeed, 300.0f);
  EXPECT_EQ(input->mControl.ControlMapFile, "Controls.xml");
  EXPECT_EQ(input->mControl.Keys.size(), 31u);
  EXPECT_EQ(input->mControl.MouseKeys.size(), 2u);
  EXPECT_TRUE(input->mControl.IsActive);
  EXPECT_TRUE(input->mControlsEnabled);
  EXPECT_GE(input->mCamera.FarPlane, 3000.0f);
  EXPECT_NEAR(input->mCamera.AspectRatio, 1.333f, 1e-3f);
  EXPECT_EQ(GraphicsZaxel::Instance()->GetActiveCamera(), &input->mCamera);
  EXPECT_EQ(GraphicsZaxel::Instance()->mCullingCamera, &input->mCamera);
  for (uint32_t id : {5u, 30u, 22u, 31u}) EXPECT_NE(input->GetComponent(id), nullptr) << id;
  EXPECT_EQ(input->GetComponent(31), &input->mTextStream);
  for (const char* channel : {"Menu", "menu", "Input"}) EXPECT_TRUE(OnChannel(channel, input)) << channel;
}

TEST_F(InputTest, TheEscapeLatch) {
  // A mouse movement between two presses: the in-game menu twice.
  input->Escape();
  EXPECT_EQ(MenuCalls("showgmenu").size(), 1u);
  input->MouseMove();
  input->Escape();
  EXPECT_EQ(MenuCalls("showgmenu").size(), 2u);
  EXPECT_TRUE(host->core->IsRunning());
  // In the menus the first press shows nothing.
  input->MouseMove();
  Logic().mInMenu = true;
  input->Escape();
  EXPECT_EQ(MenuCalls("showgmenu").size(), 2u);
  EXPECT_TRUE(host->core->IsRunning());
  // Twice without a movement: the game ends.
  Logic().mInMenu = false;
  input->CallFunction("Escape");
  EXPECT_FALSE(host->core->IsRunning());
  EXPECT_EQ(MenuCalls("showgmenu").size(), 2u);
}

// ---- selection ----

TEST_F(InputTest, SelectingAnotherUnitSubscribesItFirstAndCallsOnSelectLast) {
  InputProbe* a = MakeProbe("a", SelectComp::kQueen, 1, 400);
  InputProbe* b = MakeProbe("b", SelectComp::kQueen, 1, 430);
  input->Select(&a->mSelect);
  EXPECT_TRUE(OnChannel("Select1", a));
  Clear();
  // Each call notes who is on the channel and how many sounds played.
  InputProbe::Witness() = [&] {
    return std::string(OnChannel("Select1", a) ? "A" : "-") + (OnChannel("Select1", b) ? "B" : "-") +
           std::to_string(Sounds().size());
  };
  input->Select(&b->mSelect);
  EXPECT_EQ(InputProbe::Log(), (std::vector<std::string>{"a:OnDeselect 1 |-B0", "b:OnSelect 1 |-B1"}));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"PlaySound OK"});
  EXPECT_EQ(input->GetSelection(), &b->mSelect);
  // The same unit again: nothing at all.
  Clear();
  input->Select(&b->mSelect);
  EXPECT_TRUE(InputProbe::Log().empty());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(Menu().GetRecordedCalls().empty());
  InputProbe::Witness() = nullptr;
  // Deselect: the cursor, the tool tip, the unit's own call, the grid.
  gui->SetCursor(InputController::kCursorAttack);
  input->mArmedCommand = "Attack";
  input->Deselect();
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"b:OnDeselect 1"});
  EXPECT_FALSE(OnChannel("Select1", b));
  EXPECT_EQ(input->GetSelection(), nullptr);
  EXPECT_EQ(gui->GetCursor(), InputController::kCursorArrow);
  EXPECT_TRUE(input->mArmedCommand.empty());
  EXPECT_EQ(MenuCalls("HideToolWin").size(), 1u);
  EXPECT_EQ(MenuCalls("SetCommandButton").size(), 9u);
}

TEST_F(InputTest, ChooseQueenSelectsTheLocalPlayersQueenAndLooksAtIt) {
  ASSERT_NE(Game().GetQueen(0), nullptr);
  input->ChooseQueen(1);  // the player has one queen
  EXPECT_EQ(input->GetSelection(), nullptr);
  input->ChooseQueen(0);
  SelectComp* queen = input->GetSelection();
  ASSERT_EQ(queen, Game().GetQueen(0));
  EXPECT_TRUE(OnChannel("Select1", queen->GetOwner()));
  const Vector3 at = queen->GetOwner()->GetPositional()->Position;
  const Vector3 look = input->mCamera.LookatPoint - input->mCamera.EyePoint;
  EXPECT_NEAR(input->mCamera.EyePoint.x, at.x, 1e-3f);
  EXPECT_NEAR(input->mCamera.EyePoint.z, at.z - 25.0f, 1e-3f);
  EXPECT_GT(look.GetNormalized().Dot((at - input->mCamera.EyePoint).GetNormalized()), 0.9999f);
}

// ---- arming ----

TEST_F(InputTest, CommandKeysArmForAFriendlyUnitOfTheirKind) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  InputProbe* base = MakeProbe("b", SelectComp::kBase, 1, 430);
  InputProbe* enemy = MakeProbe("e", SelectComp::kQueen, 2, 460);
  constexpr int32_t kSame = -1;  // the cursor is left as it was
  struct Case {
    const char* command;
    InputProbe* selected;
    const char* armed;  // null: nothing happens
    int32_t cursor;
    uint32_t mask;
    bool foreign;
  };
  const Case cases[] = {
      {"Gather", queen, "Gather", 3, 2, false},
      {"Ability", queen, "Ability", 2, 24, false},
      {"Attack", queen, "Attack", 2, 24, true},
      {"Suicide", queen, "Suicide", 2, 24, true},
      {"Move", queen, "Move", 4, 1, false},
      {"Fold", queen, "Fold", 6, 1, false},
      {"UpgradeAbility", queen, "UpgradeAbility", kSame, 0, false},
      {"UpgradeModifier", queen, "UpgradeModifier", kSame, 0, false},
      {"AddBoid", queen, "AddBoid", kSame, 0, false},
      {"AddBoid", base, "AddBoid", kSame, 0, false},
      {"Gather", base, nullptr, 0, 0, false},
      {"Move", base, nullptr, 0, 0, false},
      {"Attack", enemy, nullptr, 0, 0, false},
      {"Gather", enemy, nullptr, 0, 0, false},
      {"Stop", enemy, nullptr, 0, 0, false},
      {"ReturnResource", enemy, nullptr, 0, 0, false},
      {"DefenseOrb", enemy, nullptr, 0, 0, false},
      {"Stop", base, nullptr, 0, 0, false},
  };
  for (const Case& c : cases) {
    input->Select(&c.selected->mSelect);
    input->mArmedCommand.clear();
    input->mTargetMask = 77;
    input->mTargetForeign = true;
    gui->SetCursor(7);
    Clear();
    input->CallFunction(c.command);
    const std::string what = std::string(c.command) + " by " + c.selected->mTag;
    if (!c.armed) {
      EXPECT_TRUE(Sounds().empty()) << what;
      EXPECT_TRUE(input->mArmedCommand.empty()) << what;
      EXPECT_EQ(input->mTargetMask, 77u) << what;
      EXPECT_EQ(gui->GetCursor(), 7) << what;
      EXPECT_TRUE(InputProbe::Log().empty()) << what;
      continue;
    }
    EXPECT_EQ(Sounds(), std::vector<std::string>{"PlaySound Click"}) << what;
    EXPECT_EQ(input->mArmedCommand, c.armed) << what;
    EXPECT_EQ(gui->GetCursor(), c.cursor == kSame ? 7 : c.cursor) << what;
    EXPECT_EQ(input->mTargetMask, c.mask) << what;
    EXPECT_EQ(input->mTargetForeign, c.foreign) << what;
    EXPECT_TRUE(InputProbe::Log().empty()) << what;
  }
  // Nothing selected: nothing.
  input->Deselect();
  Clear();
  for (const char* command : {"Gather", "Attack", "Move", "Stop", "DefenseOrb", "ReturnResource"}) {
    input->CallFunction(command);
  }
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(input->mArmedCommand.empty());
}

TEST_F(InputTest, CommandsGivenAtOnce) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  InputProbe* base = MakeProbe("b", SelectComp::kBase, 1, 430);
  input->Select(&queen->mSelect);
  Clear();
  input->Stop();
  input->DefenseOrb();
  EXPECT_EQ(InputProbe::Log(), (std::vector<std::string>{"q:Stop", "q:UseDefOrb"}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"PlaySound Click", "PlaySound Click"}));
  EXPECT_TRUE(input->mArmedCommand.empty());
  // The grid is refreshed after "Stop".
  EXPECT_EQ(MenuCalls("SetCommandButton 0 8 Move").size(), 1u);
  input->Select(&base->mSelect);
  Clear();
  input->CallFunction("Upgrade", *std::make_unique<Param>(int32_t{3}));
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"b:Upgrade 3"});
  input->Upgrade(8);  // out of the table, still the player's own call
  EXPECT_EQ(InputProbe::Calls("b:Upgrade").size(), 2u);
}

TEST_F(InputTest, ReturnResourceGoesToTheNearestOwnBaseOrBuzzes) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  // A second base of player 1 near the probe, beside the match's own.
  Param near(SpawnInfo(SpawnInfo::kBase, Vector3(420, 0, 560), 1, 0, -1));
  host->core->CallFunction("Game", "Create", near);
  uint32_t nearId = 0;
  for (const auto& [id, unit] : Game().GetUnits()) {
    if (unit->kind == SelectComp::kBase && unit->player == 1) nearId = id;
  }
  input->Select(&queen->mSelect);
  Clear();
  input->ReturnResource();
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"q:Consume " + std::to_string(nearId)});
  EXPECT_TRUE(input->mArmedCommand.empty());
  // An allied queen of a player without bases: "Consume" stays armed with
  // what was armed before it.
  Game().GetPlayer(1).allies.insert(3);
  InputProbe* ally = MakeProbe("a", SelectComp::kQueen, 3, 460);
  input->Select(&ally->mSelect);
  input->Attack();
  Clear();
  input->ReturnResource();
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"PlaySound Click", "PlaySound Error"}));
  EXPECT_EQ(input->mArmedCommand, "Consume");
  EXPECT_EQ(input->mTargetMask, 24u);
  EXPECT_TRUE(input->mTargetForeign);
  EXPECT_TRUE(InputProbe::Log().empty());
}

// ---- clicks ----

TEST_F(InputTest, RightClicksOnUnits) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  struct Case {
    const char* what;
    int kind;
    int player;
    const char* order;  // with the target's id; null: no order
  };
  const Case cases[] = {
      {"own base", SelectComp::kBase, 1, "Consume"},    {"enemy base", SelectComp::kBase, 2, "Attack"},
      {"enemy queen", SelectComp::kQueen, 2, "Attack"}, {"own queen", SelectComp::kQueen, 1, nullptr},
      {"resource", SelectComp::kResource, 0, "Gather"}, {"base point", SelectComp::kBasePoint, 0, nullptr},
  };
  float x = 430.0f;
  for (const Case& c : cases) {
    InputProbe* target = MakeProbe("t", c.kind, c.player, x);
    x += 20.0f;
    input->Select(&queen->mSelect);
    AimAt(target);
    Clear();
    input->CallFunction("RClick");
    const std::vector<std::string> expected =
        c.order ? std::vector<std::string>{std::string("q:") + c.order + " " + std::to_string(Id(target))}
                : std::vector<std::string>{};
    EXPECT_EQ(InputProbe::Log(), expected) << c.what;
    EXPECT_EQ(input->GetSelection(), &queen->mSelect) << c.what;
    Cogs().DestroyCog(target);
    Frame();
  }
  // The selected queen itself: "Stop" without a value.
  AimAt(queen);
  Clear();
  input->RClick();
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"q:Stop"});
  // With no selection, or one that is not a friendly queen, the click selects.
  InputProbe* enemy = MakeProbe("e", SelectComp::kQueen, 2, 560);
  input->Select(&enemy->mSelect);
  AimAt(queen);
  Clear();
  input->RClick();
  EXPECT_EQ(input->GetSelection(), &queen->mSelect);
  EXPECT_EQ(InputProbe::Log(), (std::vector<std::string>{"e:OnDeselect 1", "q:OnSelect 1"}));
}

TEST_F(InputTest, RightClicksOnTheGround) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  input->Select(&queen->mSelect);
  const Vector3 point = GroundBeside(queen);
  Clear();
  input->RClick();
  const std::vector<Vector3> moves = MovePoints("q:Move");
  ASSERT_EQ(moves.size(), 1u) << ::testing::PrintToString(InputProbe::Log());
  EXPECT_NEAR(moves[0].x, point.x, 2.5f);
  EXPECT_NEAR(moves[0].z, point.z, 2.5f);
  EXPECT_TRUE(input->mArmedCommand.empty());
  // A friendly base selected: the ground is no order for it.
  InputProbe* base = MakeProbe("b", SelectComp::kBase, 1, 520);
  input->Select(&base->mSelect);
  GroundBeside(queen);
  Clear();
  input->RClick();
  EXPECT_TRUE(InputProbe::Log().empty());
  EXPECT_EQ(input->GetSelection(), &base->mSelect);
  // The sky: the selection goes.
  AimAtSky();
  input->RClick();
  EXPECT_EQ(input->GetSelection(), nullptr);
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"b:OnDeselect 1"});
}

TEST_F(InputTest, LeftClicks) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  InputProbe* ownBase = MakeProbe("ob", SelectComp::kBase, 1, 430);
  InputProbe* enemyBase = MakeProbe("eb", SelectComp::kBase, 2, 460);
  InputProbe* resource = MakeProbe("r", SelectComp::kResource, 0, 490);
  // A click on a unit selects it.
  AimAt(queen);
  input->Click();
  ASSERT_EQ(input->GetSelection(), &queen->mSelect);
  // Armed "Attack" on an enemy base: given, the cursor back to 0.
  input->Attack();
  AimAt(enemyBase);
  Clear();
  input->Click();
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"q:Attack " + std::to_string(Id(enemyBase))});
  EXPECT_EQ(gui->GetCursor(), InputController::kCursorArrow);
  EXPECT_TRUE(input->mArmedCommand.empty());
  EXPECT_EQ(input->mTargetMask, 0u);
  // On the own base instead: "Error", nothing given, still armed.
  input->Attack();
  AimAt(ownBase);
  Clear();
  input->Click();
  EXPECT_TRUE(InputProbe::Log().empty());
  EXPECT_EQ(Sounds(), std::vector<std::string>{"PlaySound Error"});
  EXPECT_EQ(input->mArmedCommand, "Attack");
  // Armed "Gather" on a resource.
  input->Gather();
  AimAt(resource);
  Clear();
  input->Click();
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"q:Gather " + std::to_string(Id(resource))});
  // Armed "Move" on the ground: the point.
  input->Move();
  const Vector3 point = GroundBeside(queen);
  Clear();
  input->Click();
  const std::vector<Vector3> moves = MovePoints("q:Move");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_NEAR(moves[0].x, point.x, 2.5f);
  EXPECT_NEAR(moves[0].z, point.z, 2.5f);
  // Armed "Move" on a unit: the click selects it and the command is gone.
  input->Move();
  AimAt(ownBase);
  Clear();
  input->Click();
  EXPECT_EQ(input->GetSelection(), &ownBase->mSelect);
  EXPECT_TRUE(input->mArmedCommand.empty());
  EXPECT_EQ(InputProbe::Log(), (std::vector<std::string>{"q:OnDeselect 1", "ob:OnSelect 1"}));
  // Nothing armed, the ground: the selection goes; so does a click into the sky.
  GroundBeside(queen);
  input->Click();
  EXPECT_EQ(input->GetSelection(), nullptr);
  input->Select(&queen->mSelect);
  AimAtSky();
  input->Click();
  EXPECT_EQ(input->GetSelection(), nullptr);
  // The clicks of the intro come first; over the GUI nothing else happens.
  input->Select(&queen->mSelect);
  SetMouse(0.0f, 300.0f);
  input->Click();
  input->RClick();
  EXPECT_EQ(input->GetSelection(), &queen->mSelect);
}

TEST_F(InputTest, ARightClickOnTheGroundMovesTheQueenThere) {
  input->ChooseQueen(0);
  SelectComp* queen = input->GetSelection();
  ASSERT_NE(queen, nullptr);
  PositionalCog* body = queen->GetOwner()->GetPositional();
  Vector3 target = body->Position + Vector3(60.0f, 0.0f, 40.0f);
  SnapToGround(target);
  AimAtPoint(target);
  input->RClick();
  // Until it stands still, at most 30 s of the game clock.
  Vector3 last = body->Position;
  int still = 0;
  for (int frame = 0; frame < 600 && still < 20; ++frame) {
    Frame();
    still = (body->Position - last).Length() < 0.01f ? still + 1 : 0;
    last = body->Position;
  }
  const float dx = body->Position.x - target.x, dz = body->Position.z - target.z;
  EXPECT_LT(std::sqrt(dx * dx + dz * dz), 15.0f);
}

// ---- the command grid and hover ----

TEST_F(InputTest, TheCommandGridOfEachQueenClass) {
  const std::vector<std::string> common = {"SetCommandButton 0 8 Move -1", "SetCommandButton 1 9 Attack -1",
                                           "SetCommandButton 2 10 Stop -1", "SetCommandButton 3 12 Gather -1",
                                           "SetCommandButton 4 15 ReturnResource -1"};
  const std::vector<std::string> tail = {"SetCommandButton 6 37  -1", "SetCommandButton 7 37  -1",
                                         "SetCommandButton 8 37  -1"};
  struct Case {
    int32_t unitClass;
    const char* cell5;  // null: cell 5 is left as it was
  };
  const Case cases[] = {{1, "SetCommandButton 5 23 Suicide -1"},
                        {2, "SetCommandButton 5 21 DefenseOrb -1"},
                        {3, "SetCommandButton 5 22 Fold -1"},
                        {4, nullptr}};
  float x = 400.0f;
  for (const Case& c : cases) {
    InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, x, c.unitClass);
    x += 20.0f;
    input->Deselect();
    Clear();
    input->Select(&queen->mSelect);
    std::vector<std::string> expected = common;
    if (c.cell5) expected.push_back(c.cell5);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(MenuCalls("SetCommandButton"), expected) << "class " << c.unitClass;
  }
  // An enemy queen: the empty grid; a friendly base: the grid as it was.
  std::vector<std::string> empty;
  for (int cell = 0; cell < 9; ++cell)
    empty.push_back("SetCommandButton " + std::to_string(cell) + " 37  -1");
  InputProbe* enemy = MakeProbe("e", SelectComp::kQueen, 2, 500);
  InputProbe* base = MakeProbe("b", SelectComp::kBase, 1, 520);
  input->Deselect();
  Clear();
  input->Select(&enemy->mSelect);
  EXPECT_EQ(MenuCalls("SetCommandButton"), empty);
  input->Select(&base->mSelect);
  Clear();
  input->Cancel();
  EXPECT_TRUE(MenuCalls("SetCommandButton").empty());
  // The nanite button of the selected base.
  input->NaniteChange(Id(base), true);
  input->NaniteChange(Id(base), false);
  input->NaniteChange(Id(enemy), true);
  EXPECT_EQ(MenuCalls("SetCommandButton"),
            (std::vector<std::string>{"SetCommandButton 0 31 BuildNanites -1",
                                      "SetCommandButton 0 29 BuildNanites -1"}));
}

TEST_F(InputTest, HoverCursors) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  InputProbe* resource = MakeProbe("r", SelectComp::kResource, 0, 430);
  InputProbe* enemyBase = MakeProbe("eb", SelectComp::kBase, 2, 460);
  InputProbe* enemyQueen = MakeProbe("eq", SelectComp::kQueen, 2, 490);
  InputProbe* ownBase = MakeProbe("ob", SelectComp::kBase, 1, 520);
  InputProbe* ownQueen = MakeProbe("oq", SelectComp::kQueen, 1, 550);
  input->Select(&queen->mSelect);
  struct Case {
    InputProbe* hovered;
    int32_t cursor;
  };
  const Case cases[] = {{resource, 3}, {enemyBase, 2}, {enemyQueen, 2}, {ownQueen, 0}, {ownBase, 7}};
  for (const Case& c : cases) {
    AimAt(c.hovered);
    gui->SetCursor(7);
    input->MouseMove();
    EXPECT_EQ(gui->GetCursor(), c.cursor) << c.hovered->mTag;
  }
  // Over nothing: the arrow; with a command armed the cursor stays.
  AimAtSky();
  gui->SetCursor(7);
  Menu().ClearRecordedCalls();
  input->MouseMove();
  EXPECT_EQ(gui->GetCursor(), 0);
  EXPECT_EQ(MenuCalls("HideToolWin").size(), 1u);
  input->Gather();
  AimAt(enemyBase);
  input->MouseMove();
  EXPECT_EQ(gui->GetCursor(), InputController::kCursorGather);
  // A queen holding something over its own base: the return cursor.
  input->Cancel();
  queen->mFlock.AddAttach(resource, 1);
  ASSERT_EQ(queen->mUnit.GetAttachedCount(), 1);
  AimAt(ownBase);
  input->MouseMove();
  EXPECT_EQ(gui->GetCursor(), InputController::kCursorReturn);
}

// ---- the order record ----

TEST_F(InputTest, ARecordWithTargetAndPointDeliversOnlyTheTarget) {
  InputProbe* queen = MakeProbe("q", SelectComp::kQueen, 1, 400);
  InputProbe* enemy = MakeProbe("e", SelectComp::kQueen, 2, 430);
  input->Select(&queen->mSelect);
  Clear();
  ActionRecord record = ActionRecord::WithTarget(1, Id(enemy));
  record.hasPoint = 1;
  record.point[0] = 100.0f;
  Param block(record, std::string("Attack"));
  ASSERT_EQ(block.DataSize, 60u);
  host->core->CallFunction("Input", "NetDoAction", block);
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"q:Attack " + std::to_string(Id(enemy))});
  // An enemy unit on the channel (the player looked at it) takes no order.
  host->core->Subscribe("Select1", enemy);
  Clear();
  Param stop(ActionRecord::None(1), std::string("Stop"));
  host->core->CallFunction("Input", "NetDoAction", stop);
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"q:Stop"});
}

// ---- the camera ----

class InputCameraTest : public InputTest {
 protected:
  // The next step moves by 0.1 s of the frame time: 30 units.
  void SetFrameTime(float seconds) { host->core->mFrameSeconds = seconds; }
  // Moves the wanted eye and keeps it as it is: the apply step runs with
  // no movement.
  void Place(const Vector3& position) {
    SetFrameTime(0.0f);
    input->Position = position;
    input->Left();
  }
  LevelData& Level() { return *input->GetLevel(); }
};

TEST_F(InputCameraTest, TheEyeStaysInTheLevelAndAboveTheGround) {
  // A view turned off the axes, so the corrections show the direction.
  input->mCamera.LookAt(Vector3(300, 300, 300), Vector3(300.3f, 299.0f, 300.5f), Vector3(0, 1, 0));
  const Vector3 d = input->mCamera.mDirection;
  Level().mTerrain.MapXSize = Level().mTerrain.MapYSize = 256;
  // "Right" until the border: x stops at 640 - direction.x.
  SetFrameTime(0.1f);
  for (int i = 0; i < 40; ++i) input->Right();
  EXPECT_NEAR(input->Position.x, 640.0f - d.x, 1e-3f);
  EXPECT_NEAR(input->mCamera.EyePoint.x, 640.0f - d.x, 1e-3f);
  struct Case {
    Vector3 wanted;
    Vector3 expected;  // y relative to the ground + 25 when 'raised'
    bool raised;
  };
  const float ground = GetGroundHeight(320, 320);
  const Case cases[] = {
      {{320, ground - 30, 320}, {320, 0, 320}, true},      // below ground: ground + 25
      {{320, -(ground + 100), 320}, {320, 0, 320}, true},  // negative too
      {{320, ground + 26, 320}, {320, ground + 26, 320}, false},
      {{-5, 500, 700}, {0, 500, 640 - d.z}, false},
      {{700, 500, -1}, {640 - d.x, 500, 0}, false},
  };
  for (const Case& c : cases) {
    Place(c.wanted);
    Vector3 expected = c.expected;
    if (c.raised) expected.y = ground + 25.0f;
    EXPECT_NEAR(input->Position.x, expected.x, 1e-3f) << c.wanted.x << "," << c.wanted.y << "," << c.wanted.z;
    EXPECT_NEAR(input->Position.y, expected.y, 1e-3f) << c.wanted.x << "," << c.wanted.y << "," << c.wanted.z;
    EXPECT_NEAR(input->Position.z, expected.z, 1e-3f) << c.wanted.x << "," << c.wanted.y << "," << c.wanted.z;
    EXPECT_NEAR(input->mCamera.EyePoint.y, expected.y, 1e-3f);
  }
  // The height is taken where the eye was, before x and z are corrected.
  Place(Vector3(-50, -1000, 320));
  EXPECT_NEAR(input->Position.y, GetGroundHeight(-50, 320) + 25.0f, 1e-3f);
}

TEST_F(InputCameraTest, ZoomsAndViews) {
  // At 2000 "ZoomOut" does not rise, but the apply step still runs.
  Place(Vector3(320, 2000, 320));
  input->Position.x = 900;
  SetFrameTime(0.1f);
  input->ZoomOut();
  EXPECT_FLOAT_EQ(input->Position.y, 2000.0f);
  EXPECT_LT(input->Position.x, 643.0f);
  Place(Vector3(320, 1000, 320));
  SetFrameTime(0.1f);
  input->ZoomOut();
  EXPECT_FLOAT_EQ(input->Position.y, 1030.0f);
  input->ZoomIn();
  EXPECT_FLOAT_EQ(input->Position.y, 1000.0f);
  // "SetView" from 800 to a point at height 0: the eye stays at 800, 25
  // behind the point.
  Place(Vector3(320, 800, 320));
  input->SetView(Vector3(300, 0, 300));
  EXPECT_FLOAT_EQ(input->mCamera.EyePoint.y, 800.0f);
  EXPECT_FLOAT_EQ(input->mCamera.EyePoint.x, 300.0f);
  EXPECT_FLOAT_EQ(input->mCamera.EyePoint.z, 275.0f);
  // From low down the eye goes 250 above the point.
  Place(Vector3(320, 0, 320));
  input->SetView(Vector3(300, 20, 300));
  EXPECT_FLOAT_EQ(input->mCamera.EyePoint.y, 270.0f);
  // "ResetCamera" with a level: the origin's corner, 25 up.
  input->ResetCamera();
  EXPECT_NEAR(input->Position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(input->Position.y, 25.0f, 1e-4f);
  EXPECT_NEAR(input->Position.z, 0.0f, 1e-4f);
  EXPECT_GT(input->mCamera.mDirection.z, 0.99f);
  EXPECT_LT(input->mCamera.mDirection.y, 0.0f);
}

TEST_F(InputCameraTest, TheMinimapPointIsClampedToTheLevel) {
  struct Case {
    float u, v;
    float x, z;
  };
  const float w = float(Level().mTerrain.MapXSize) * 2.5f, h = float(Level().mTerrain.MapYSize) * 2.5f;
  const Case cases[] = {
      {0.25f, 0.75f, w * 0.25f, h * 0.25f},
      {0.5f, 0.5f, w * 0.5f, h * 0.5f},
      {-1.0f, 2.0f, 0.0f, 0.0f},
      {3.0f, -0.5f, w, h},
  };
  for (const Case& c : cases) {
    Place(Vector3(320, 100, 320));
    input->LookAtMinimapPoint(c.u, c.v);
    // The camera looks at the level's point from 25 behind it.
    EXPECT_NEAR(input->mCamera.EyePoint.x, c.x, 1e-2f) << c.u << "," << c.v;
    const Vector3 target(c.x, GetGroundHeight(c.x, c.z), c.z);
    EXPECT_GT(input->mCamera.mDirection.Dot(
                  (target - Vector3(c.x, input->Position.y, c.z - 25.0f)).GetNormalized()),
              0.9999f);
    // An eye behind the level's edge is brought back onto it.
    EXPECT_NEAR(input->mCamera.EyePoint.z, std::max(c.z - 25.0f, 0.0f), 1e-2f) << c.u << "," << c.v;
  }
  // Without a level a minimap click does nothing.
  Place(Vector3(320, 100, 320));
  input->ForgetLevel();
  input->MiniMapClick();
  input->LookAtMinimapPoint(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(input->Position.x, 320.0f);
  EXPECT_TRUE(MenuCalls("GetMinimapPoint").empty());
}

TEST_F(InputCameraTest, EdgeScrolling) {
  input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 299, 321), Vector3(0, 1, 0));
  struct Case {
    int32_t x, y;
    float dx, dz;  // the step's sign along x and z
  };
  const Case cases[] = {
      {1014, 384, 1, 0}, {1013, 384, 0, 0}, {10, 384, -1, 0}, {11, 384, 0, 0},    {512, 10, 0, 1},
      {512, 758, 0, -1}, {512, 757, 0, 0},  {-5, 384, -1, 0}, {2000, 900, 1, -1}, {0, 0, -1, 1},
  };
  for (const Case& c : cases) {
    Place(Vector3(320, 300, 320));
    SetFrameTime(0.1f);
    input->ScrollAtCursor(c.x, c.y, 1024, 768);
    EXPECT_NEAR(input->Position.x - 320.0f, 30.0f * c.dx, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(input->Position.z - 320.0f, 30.0f * c.dz, 1e-3f) << c.x << "," << c.y;
  }
  // Free look and switched-off scrolling stop it; "AutoScroll" switches.
  input->FreeLook();
  Place(Vector3(320, 300, 320));
  SetFrameTime(0.1f);
  input->Update();
  input->FreeLook();
  input->AutoScroll();
  EXPECT_FALSE(input->ScreenScroll);
  input->AutoScroll();
  EXPECT_TRUE(input->ScreenScroll);
}

TEST_F(InputCameraTest, ScrollingKeepsItsPaceWhilePausedAndAtAnySpeed) {
  input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 299, 321), Vector3(0, 1, 0));
  Place(Vector3(320, 300, 320));
  FrameTimer& timer = host->core->GetFrameTimer();
  timer.SetTimeScale(4.0);
  timer.SetPaused(true);
  Frame();
  ASSERT_FLOAT_EQ(Logic().mFrameTime, 0.0f);
  const float measured = host->core->mFrameSeconds;
  ASSERT_GT(measured, 0.0f);
  input->Position = Vector3(320, 300, 320);
  input->CallFunction("Up");
  EXPECT_NEAR(input->Position.z - 320.0f, measured * 300.0f, 1e-3f);
  input->CallFunction("Down");
  EXPECT_NEAR(input->Position.z, 320.0f, 1e-3f);
  timer.SetPaused(false);
  // The four directions, and a view straight down that does not scroll.
  input->Position = Vector3(320, 300, 320);
  SetFrameTime(0.1f);
  input->Left();
  EXPECT_NEAR(input->Position.x, 290.0f, 1e-3f);
  input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 200, 320), Vector3(0, 0, 1));
  input->Position = Vector3(320, 300, 320);
  input->Up();
  input->Right();
  EXPECT_NEAR(input->Position.x, 320.0f, 1e-4f);
  EXPECT_NEAR(input->Position.z, 320.0f, 1e-4f);
  // In the menus, or with another camera active, the keys do nothing.
  Logic().mInMenu = true;
  input->Left();
  input->ZoomOut();
  Logic().mInMenu = false;
  auto developer = std::make_unique<Camera>();
  GraphicsZaxel::Instance()->SetActiveCamera(developer.get());
  GraphicsZaxel::Instance()->mCullingCamera = developer.get();
  input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 299, 321), Vector3(0, 1, 0));
  input->Left();
  input->ZoomIn();
  EXPECT_NEAR(input->Position.x, 320.0f, 1e-4f);
  EXPECT_NEAR(input->Position.y, 300.0f, 1e-4f);
  // A camera that goes leaves the graphics module's slots.
  developer.reset();
  EXPECT_EQ(GraphicsZaxel::Instance()->GetActiveCamera(), nullptr);
  EXPECT_EQ(GraphicsZaxel::Instance()->mCullingCamera, nullptr);
  input->mCamera.Activate();
}

TEST_F(InputCameraTest, FreeLookTurnsByAThirdOfADegreePerCount) {
  auto angle = [](const Vector3& a, const Vector3& b) {
    return std::acos(std::clamp(a.GetNormalized().Dot(b.GetNormalized()), -1.0f, 1.0f)) / kDegree;
  };
  struct Case {
    int32_t dx, dy;
    float degrees;
  };
  const Case cases[] = {
      {0, 90, 25.0f / 3.0f}, {0, -90, 25.0f / 3.0f}, {0, 12, 4.0f}, {30, 0, 10.0f}, {-270, 0, 90.0f}};
  for (const Case& c : cases) {
    input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 300, 321), Vector3(0, 1, 0));
    const Vector3 eye = input->mCamera.EyePoint;
    const Vector3 before = input->mCamera.mDirection;
    input->TurnView(c.dx, c.dy);
    EXPECT_NEAR(angle(before, input->mCamera.mDirection), c.degrees, 1e-2f) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(input->mCamera.EyePoint.x, eye.x);
    EXPECT_FLOAT_EQ(input->mCamera.EyePoint.y, eye.y);
  }
  // The mouse moved up looks up; right turns right.
  input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 300, 321), Vector3(0, 1, 0));
  input->TurnView(0, -9);
  EXPECT_GT(input->mCamera.mDirection.y, 0.0f);
  input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 300, 321), Vector3(0, 1, 0));
  input->TurnView(9, 0);
  EXPECT_GT(input->mCamera.mDirection.x, 0.0f);
  // Never quite straight down.
  input->mCamera.LookAt(Vector3(320, 300, 320), Vector3(320, 299, 320.1425f), Vector3(0, 1, 0));
  const Vector3 steep = input->mCamera.mDirection;
  ASSERT_LT(std::fabs(steep.y), 0.995f);
  input->TurnView(0, 25);
  EXPECT_NEAR(angle(steep, input->mCamera.mDirection), 0.0f, 1e-2f);
  EXPECT_LE(std::fabs(input->mCamera.mDirection.y), 0.995f + 1e-4f);
}

// ---- what peers may ask ----

TEST_F(InputTest, ThePeersCallsAreChecked) {
  InputProbe* mine = MakeProbe("m", SelectComp::kQueen, 2, 400);
  InputProbe* theirs = MakeProbe("t", SelectComp::kQueen, 1, 430);
  host->core->Subscribe("Select2", mine);
  uint32_t unit = 0, queenOfOne = 0;
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->kind == SelectComp::kResource) unit = id;
    if (select->kind == SelectComp::kQueen && select->player == 1) queenOfOne = id;
  }
  Logic().mMultiplayer = true;
  Logic().mServer = true;
  const Vector3 nowhere(NAN, 0, 0);
  struct Refusal {
    std::function<void()> call;
    std::string line;
  };
  const Refusal refusals[] = {
      {[&] { CallInputFrom(2, "NetSelect", uint32_t{0}, unit); },
       "Refused NetSelect from player 2: player 0"},
      {[&] { CallInputFrom(2, "NetSelect", uint32_t{9}, unit); },
       "Refused NetSelect from player 2: player 9"},
      {[&] { CallInputFrom(2, "NetSelect", uint32_t{1}, unit); },
       "Refused NetSelect from player 2: player 1 is not its own"},
      {[&] { CallInputFrom(2, "NetSelect", uint32_t{2}, Id(mine)); },
       "Refused NetSelect from player 2: no unit " + std::to_string(Id(mine))},
      {[&] { CallInputFrom(2, "NetDeselect", uint32_t{3}, unit); },
       "Refused NetDeselect from player 2: player 3 is not its own"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::None(1), std::string("Stop")); },
       "Refused NetDoAction from player 2: player 1 is not its own"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::None(2), std::string("Explode")); },
       "Refused NetDoAction from player 2: order Explode"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::None(2), std::string("Create")); },
       "Refused NetDoAction from player 2: order Create"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::WithTarget(2, unit), std::string("Move")); },
       "Refused NetDoAction from player 2: Move with the wrong value"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::WithPoint(2, nowhere), std::string("Fold")); },
       "Refused NetDoAction from player 2: Fold to a point that is not a number"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::None(2), std::string("Attack")); },
       "Refused NetDoAction from player 2: Attack with the wrong value"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::WithNumber(2, 1), std::string("Stop")); },
       "Refused NetDoAction from player 2: Stop with the wrong value"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::WithNumber(2, 8), std::string("Upgrade")); },
       "Refused NetDoAction from player 2: upgrade 8"},
      {[&] { CallInputFrom(2, "NetDoAction", ActionRecord::WithNumber(2, -1), std::string("Upgrade")); },
       "Refused NetDoAction from player 2: upgrade -1"},
  };
  for (const Refusal& r : refusals) {
    r.call();
    EXPECT_TRUE(ConsoleHas(r.line)) << r.line;
  }
  // A unit that died while its selection was on the way: nothing to select,
  // and no refusal of an honest click.
  CallInputFrom(2, "NetSelect", uint32_t{2}, uint32_t{4000000});
  EXPECT_FALSE(ConsoleHas("Refused NetSelect from player 2: no unit 4000000"));
  EXPECT_TRUE(InputProbe::Log().empty());
  EXPECT_FALSE(OnChannel("Select1", Cogs().AccessCog(unit)));
  // Accepted: a unit of the match joins the sender's channel, even another
  // player's; the order then reaches only the units friendly to the sender.
  CallInputFrom(2, "NetSelect", uint32_t{2}, queenOfOne);
  EXPECT_TRUE(OnChannel("Select2", Cogs().AccessCog(queenOfOne)));
  host->core->Subscribe("Select2", theirs);
  CallInputFrom(2, "NetDoAction", ActionRecord::WithTarget(2, unit), std::string("Attack"));
  CallInputFrom(2, "NetDoAction", ActionRecord::WithPoint(2, Vector3(10, 0, 20)), std::string("Move"));
  CallInputFrom(2, "NetDoAction", ActionRecord::WithNumber(2, 7), std::string("Upgrade"));
  EXPECT_EQ(InputProbe::Log(), (std::vector<std::string>{"m:Attack " + std::to_string(unit),
                                                         "m:Move 10.00 0.00 20.00", "m:Upgrade 7"}));
  CallInputFrom(2, "NetDeselect", uint32_t{2}, queenOfOne);
  EXPECT_FALSE(OnChannel("Select2", Cogs().AccessCog(queenOfOne)));
  // On a client the server speaks for every player.
  Logic().mServer = false;
  Clear();
  CallInputFrom(1, "NetDoAction", ActionRecord::None(2), std::string("Stop"));
  EXPECT_EQ(InputProbe::Log(), std::vector<std::string>{"m:Stop"});
  CallInputFrom(1, "NetDoAction", ActionRecord::None(0), std::string("Stop"));
  EXPECT_TRUE(ConsoleHas("Refused NetDoAction from player 1: player 0"));
  Logic().mMultiplayer = false;
}

// ---- the chat line and the music keys ----

TEST_F(InputTest, ReturnOpensTheChatOnlyInANetworkGamesMenus) {
  Logic().mInMenu = true;
  input->PressedEnter();  // alone: no chat
  EXPECT_FALSE(input->mTextStream.IsInputActive());
  Logic().mMultiplayer = true;
  Logic().mServer = true;
  Logic().mInMenu = false;
  input->PressedEnter();  // in the match: no chat either
  EXPECT_FALSE(input->mTextStream.IsInputActive());
  EXPECT_FALSE(ConsoleHas("Starting To Input Text"));
  Logic().mInMenu = true;
  input->PressedEnter();
  EXPECT_TRUE(input->mTextStream.IsInputActive());
  EXPECT_TRUE(ConsoleHas("Starting To Input Text"));
  input->UpdateText();
  EXPECT_EQ(MenuCalls("SetChatInput"), std::vector<std::string>{"SetChatInput "});
  Clear();
  input->PressedEnter();
  EXPECT_FALSE(input->mTextStream.IsInputActive());
  EXPECT_EQ(MenuCalls("ClearChatInput").size(), 1u);
  EXPECT_EQ(MenuCalls("NetText"), std::vector<std::string>{"NetText "});
  // A line is cut to what the network's text field holds, also where it shows.
  Clear();
  input->PostChatLine("abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(MenuCalls("NetText"), std::vector<std::string>{"NetText abcdefghijklmnopqrs"});
  // The Return that ends another text stream's line opens no chat.
  auto* typist = static_cast<InputProbe*>(Cogs().CreateAndSetup("InputProbe"));
  typist->mText.BeginInput();
  Frame();
  input->PressedEnter();
  EXPECT_FALSE(input->mTextStream.IsInputActive());
  Logic().mMultiplayer = Logic().mServer = false;
}

TEST_F(InputTest, MusicAndVolumeKeysCallTheAudioController) {
  const std::pair<const char*, const char*> keys[] = {
      {"PlaySong", "PlayMusic"},         {"StopSong", "StopMusic"},         {"PauseSong", "PauseMusic"},
      {"NextSong", "NextSong"},          {"PrevSong", "PrevSong"},          {"RandomSong", "RandomSong"},
      {"RandomMode", "RandomMode"},      {"IncSoundVol", "IncSoundVolume"}, {"DecSoundVol", "DecSoundVolume"},
      {"IncMusicVol", "IncMusicVolume"}, {"DecMusicVol", "DecMusicVolume"},
  };
  for (const auto& [key, call] : keys) {
    Clear();
    input->CallFunction(key);
    EXPECT_EQ(Sounds(), std::vector<std::string>{call}) << key;
  }
  // The build and research buttons are accepted and do nothing.
  Clear();
  for (const char* name : {"BuildQueen", "BuildAGRQueen", "BuildDEFQueen", "BuildINTQueen", "BuildBase",
                           "Repair", "Transfer", "BuildNanites", "Research"}) {
    input->CallFunction(name);
  }
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(Menu().GetRecordedCalls().empty());
}

TEST_F(InputTest, AnInputControllerMadeForExportLeavesTheSlotsAlone) {
  Cog* copy = Cogs().CreateCog("InputController");
  Cogs().DestroyCog(copy);
  Frame();
  EXPECT_EQ(Logic().mInput, input);
  EXPECT_EQ(GraphicsZaxel::Instance()->GetActiveCamera(), &input->mCamera);
  EXPECT_EQ(GraphicsZaxel::Instance()->mCullingCamera, &input->mCamera);
  EXPECT_TRUE(OnChannel("Input", input));
  // The real one, when it goes, empties them.
  Cogs().DestroyCog(input);
  Frame();
  EXPECT_EQ(Logic().mInput, nullptr);
  EXPECT_EQ(GraphicsZaxel::Instance()->GetActiveCamera(), nullptr);
  EXPECT_EQ(GraphicsZaxel::Instance()->mCullingCamera, nullptr);
}

}  // namespace
}  // namespace logictest
