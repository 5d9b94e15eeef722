// The HUD takes its clicks: the real program's platform layer (a window
// under Xvfb) with the real IO, graphics, physics, AI, network and logic
// modules in a copy of the staged game, a single-player match of two
// players whose bots stand still, the local queen selected. The mouse is
// moved and pressed through the input layer as the devices would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "io/IOZaxel.h"
#include "logic/LogicTestSupport.h"
#include "logic/screens/HudScreens.h"
#include "logic/units/SelectComp.h"
#include "physics/PhysicsZaxel.h"
#include "platform/dinput/DInput.h"
#include "platform/win32/Win32.h"
#include "support/MatchModules.h"
#include "zaxel/Console.h"
#include "zaxel/Platform.h"

namespace logictest {
namespace {

// Counts the moves ordered to the local player's selection: a unit of
// that player on the selection's channel.
class OrderProbe : public CogOf<OrderProbe, PlainCog> {
 public:
  static void Register(CogClass& type) {
    type.AddComponent<&OrderProbe::mSelect>(SelectComp::kCompID);
    type.AddFunction("Move", &OrderProbe::Move);
  }
  void Init(uint32_t) override {
    mSelect.player = 1;
    mSelect.kind = SelectComp::kQueen;
    CoreEngine::Instance()->Subscribe("Select1", this);
  }
  void Move(Vector3) { ++moves; }
  SelectComp mSelect;
  int moves = 0;
};
CogTypeRegistrar<OrderProbe> sOrderProbe("ScreensOrderProbe");

class ScreensMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
    mPrevious = buffer;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mFolder = MakeGameCopy(std::string("mouse_") + info->name(), 500);
    ASSERT_EQ(chdir(mFolder.c_str()), 0);
    // The bots stand still.
    WriteText("Config/AI.xml",
              std::string(R"(<?xml version="1.0" encoding="UTF-8"?><Stream><serializable>)"
                          R"(<bool name="RunFlocks">true</bool><bool name="RunBots">false</bool>)"
                          R"(<bool name="ObjInfo">false</bool>)"
                          R"(<int name="NumBotAisToRunPerFrame">1</int></serializable></Stream>)"));
    mAsserts = std::make_unique<test::ThrowingAsserts>();
    mPlatform = CreatePlatform();
    ModuleFactories factories = test::MatchModules();
    factories.io = &CreateIOZaxel;
    mFactories = factories;
    mCore = std::make_unique<CoreEngine>(mPlatform, &mFactories);
    mCore->StartCore();
    mCore->GetStreamLoader().Load("Config/genesis.xml");
    mPlatform->ShowMainWindow();
    mProbe = static_cast<OrderProbe*>(mCore->GetCogControl().CreateAndSetup("ScreensOrderProbe"));
    GameController& game = Game();
    game.IntroClick();
    game.SinglePlayer();
    for (int32_t row = 2; row < GameController::kLastSlot; ++row) game.SlotClick(row);
    game.StartGame();
    Frames(10);
    MoveMouse(512, 300);
  }

  void TearDown() override {
    mCore.reset();
    DestroyPlatform();
    mAsserts.reset();
    if (chdir(mPrevious.c_str()) == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(mFolder, ignored);
    }
  }

  GameController& Game() { return *LogicZaxel::Instance()->mGame; }
  InputController& Input() { return *LogicZaxel::Instance()->mInput; }
  MenuController& Menu() { return *LogicZaxel::Instance()->mMenu; }
  HudWindow& Hud() { return *Menu().mHudWindow; }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      mPlatform->PumpMessages();
      mCore->RunFrame();
    }
  }

  // The pointer goes there; small moves follow, so the GUI sees the mouse
  // move where it now is.
  void MoveMouse(int32_t x, int32_t y) {
    const win32::POINT from = *IOZaxel::Instance()->GetCursor();
    win32::SetCursorClientPos(Platform::GetMainWindow(), win32::POINT{x, y});
    dinput::FeedMouseMotion(x - from.x, y - from.y);
    Frames(1);
    for (int i = 0; i < 3; ++i) {
      dinput::FeedMouseMotion(i % 2 ? -1 : 1, 0);
      Frames(1);
    }
    Frames(1);
  }

  void Press(int32_t button) {
    dinput::FeedMouseButton(button, true);
    Frames(2);
    dinput::FeedMouseButton(button, false);
    Frames(2);
  }

  // Down and up between two frames, as a quick click can be.
  void QuickPress(int32_t button) {
    dinput::FeedMouseButton(button, true);
    dinput::FeedMouseButton(button, false);
    Frames(3);
  }

  Rect CellRect(size_t cell) { return Hud().mCommands.Icons[cell].GetRect(); }

  OrderProbe* mProbe = nullptr;

 private:
  std::string mPrevious;
  std::string mFolder;
  std::unique_ptr<test::ThrowingAsserts> mAsserts;
  Platform* mPlatform = nullptr;
  ModuleFactories mFactories;
  std::unique_ptr<CoreEngine> mCore;
};

TEST_F(ScreensMouseTest, AClickOnTheAttackCellArmsAttackAndKeepsTheQueen) {
  SelectComp* queen = Input().GetSelection();
  ASSERT_NE(queen, nullptr);
  ASSERT_EQ(queen->kind, SelectComp::kQueen);
  ASSERT_EQ(Hud().mCommands.Icons[1].Command, "Attack");
  const Rect attack = CellRect(1);
  MoveMouse((attack.left + attack.right) / 2, (attack.top + attack.bottom) / 2);
  EXPECT_EQ(Menu().GetHovered(), "Attack");
  Press(0);
  EXPECT_EQ(Input().mArmedCommand, "Attack");
  EXPECT_EQ(Input().GetSelection(), queen);
}

TEST_F(ScreensMouseTest, AClickWithinOneFrameStillPressesTheCellAndOrdersAMove) {
  const Rect attack = CellRect(1);
  MoveMouse((attack.left + attack.right) / 2, (attack.top + attack.bottom) / 2);
  QuickPress(0);
  EXPECT_EQ(Input().mArmedCommand, "Attack");
  MoveMouse(700, 450);
  QuickPress(1);
  EXPECT_EQ(mProbe->moves, 1);
}

// Two clicks a half of the map apart move the view by half the level.
TEST_F(ScreensMouseTest, AClickOnTheMinimapMovesTheViewAndKeepsTheQueen) {
  SelectComp* queen = Input().GetSelection();
  ASSERT_NE(queen, nullptr);
  LevelData* level = Input().GetLevel();
  ASSERT_NE(level, nullptr);
  const Rect map = Hud().mMinimap.GetRect();
  const int32_t w = map.right - map.left, h = map.bottom - map.top;
  MoveMouse(map.left + w / 4, map.top + 3 * h / 4);
  Press(0);
  const Vector3 first = Input().mCamera.EyePoint;
  MoveMouse(map.left + 3 * w / 4, map.top + h / 4);
  Press(0);
  const Vector3 second = Input().mCamera.EyePoint;
  const float width = static_cast<float>(level->mTerrain.MapXSize) * 2.5f;
  const float depth = static_cast<float>(level->mTerrain.MapYSize) * 2.5f;
  EXPECT_NEAR(second.x - first.x, 0.5f * width, 0.02f * width);
  EXPECT_NEAR(second.z - first.z, 0.5f * depth, 0.02f * depth);
  EXPECT_EQ(Input().GetSelection(), queen);
}

TEST_F(ScreensMouseTest, ARightClickOnTheHudGivesNoMoveWhereOneOnTheGroundDoes) {
  ASSERT_NE(Input().GetSelection(), nullptr);
  const Rect info = Hud().mInfo.GetRect();
  MoveMouse((info.left + info.right) / 2, (info.top + info.bottom) / 2);
  Press(1);
  EXPECT_EQ(mProbe->moves, 0);
  // The ground beside the screen's centre, clear of the queen.
  MoveMouse(700, 450);
  Press(1);
  EXPECT_EQ(mProbe->moves, 1);
}

}  // namespace
}  // namespace logictest
