// The developer controller of the game's streams, in a host with the real
// graphics, physics, AI, network and logic modules: the console commands
// and what each switches or prints, the free camera, the click tools, the
// falling test objects, the tests of the game controller, "clear",
// "restart" and "export", and when Return opens the console line.

#include <filesystem>
#include <fstream>

#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "graphics/ZMModel.h"
#include "logic/LogicTestSupport.h"
#include "logic/controllers/AudioController.h"
#include "logic/controllers/DevController.h"
#include "logic/controllers/FallingCog.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"

namespace fs = std::filesystem;

namespace logictest {
namespace {

// Hears what the developer controller sends the menus.
class MenuProbe : public CogOf<MenuProbe, PlainCog> {
 public:
  // Functions are called by name, so these four strings must match what the controller sends; a
  // different name would leave the list of heard nudges empty.
  static void Register(CogClass& type) {
    type.AddFunction("NudgeUp", &MenuProbe::Up);
    type.AddFunction("NudgeDown", &MenuProbe::Down);
    type.AddFunction("NudgeLeft", &MenuProbe::Left);
    type.AddFunction("NudgeRight", &MenuProbe::Right);
  }
  // Subscribing under "Menu" is what puts the probe among the receivers of the controller's
  // nudges, beside the real menus.
  void Init(uint32_t) override { CoreEngine::Instance()->Subscribe("Menu", this); }
  void Up() { heard.push_back("NudgeUp"); }
  void Down() { heard.push_back("NudgeDown"); }
  void Left() { heard.push_back("NudgeLeft"); }
  void Right() { heard.push_back("NudgeRight"); }
  std::vector<std::string> heard;
};
CogTypeRegistrar<MenuProbe> sMenuProbe("DevTestMenuProbe");

// A cog with a camera of its own.
class CameraCog : public CogOf<CameraCog, PositionalCog> {
 public:
  static void Register(CogClass& type) { type.AddComponent<&CameraCog::camera>(Camera::kCompID); }
  Camera camera;
};
CogTypeRegistrar<CameraCog> sCameraCog("DevTestCameraCog");

class DevControllerTest : public LogicHostTest {
 protected:
  // Walks the live cogs and compares type names before the cast, so the cast meets only the right
  // type. The lookup is done anew at each call, so no pointer is kept across a "clear" or
  // "restart". The throw ends the running test when no such cog exists.
  DevController& Dev() {
    for (const auto& [id, cog] : Cogs().GetCogs()) {
      if (std::string(cog->GetTypeName()) == "DevController") return *static_cast<DevController*>(cog);
    }
    throw std::runtime_error("no developer controller");
  }
  GraphicsZaxel& Graphics() { return *GraphicsZaxel::Instance(); }
  // The line as typed on the console.
  void Type(const std::string& line) {
    // The line runs inside this call, so a test can check its effect at once, without running a
    // frame.
    host->core->GetConsole().mInputLine = line;
    host->core->GetConsole().Execute();
  }
  // Something must have been printed before, since the last element of an empty list may not be
  // read.
  std::string LastLine() { return ConsoleLines().back(); }
  // Counts what is still in the table of cogs. A destroyed cog leaves it with a frame, so run one
  // before expecting a lower count.
  size_t CountCogs(const std::string& type) {
    size_t count = 0;
    for (const auto& [id, cog] : Cogs().GetCogs()) count += type == cog->GetTypeName();
    return count;
  }
  // The developer camera at the eye, looking along +x, the cursor in the
  // middle of the screen.
  void AimDevCamera(const Vector3& eye) {
    // "dev" is a toggle: call this only while the game camera is shown, or it switches back to
    // that one instead.
    Type("dev");
    Dev().mCamera.LookAt(eye, eye + Vector3(1, 0, 0), Vector3(0, 1, 0));
    Graphics().GetGuiSystem()->SetMousePosition(Pixel{true, 512.0f, 384.0f});
  }
};

TEST_F(DevControllerTest, EachDisplaySwitchFlipsAndComesBack) {
  using Flag = bool GraphicsZaxel::*;
  // Pairs each command with a pointer to the member it flips, so one loop can check them all.
  const std::pair<const char*, Flag> switches[] = {
      {"hud", &GraphicsZaxel::hud},       {"fps", &GraphicsZaxel::fps},
      {"wire", &GraphicsZaxel::wire},     {"nor", &GraphicsZaxel::nor},
      {"parts", &GraphicsZaxel::parts},   {"objs", &GraphicsZaxel::objs},
      {"terra", &GraphicsZaxel::terra},   {"water", &GraphicsZaxel::water},
      {"shadow", &GraphicsZaxel::shadow}, {"bound", &GraphicsZaxel::bound},
      {"vol", &GraphicsZaxel::vol},       {"console", &GraphicsZaxel::console},
  };
  // The value before is read and not assumed, so the defaults may change freely. The second typing
  // puts the flag back before the next command is tried.
  for (const auto& [command, flag] : switches) {
    const bool before = Graphics().*flag;
    Type(command);
    EXPECT_NE(Graphics().*flag, before) << command;
    Type(command);
    EXPECT_EQ(Graphics().*flag, before) << command;
  }
  // The whole record is compared: the 24 lines typed above may leave these two sounds and no
  // others.
  EXPECT_EQ(Logic().mAudio->GetRecordedCalls(),
            (std::vector<std::string>{"PlaySound Console", "PlaySound Console"}));
  GuiSystem& gui = *Graphics().GetGuiSystem();
  const bool commands = gui.CommandsEnabled();
  Type("commands");
  EXPECT_NE(gui.CommandsEnabled(), commands);
}

TEST_F(DevControllerTest, SimpleTurnsTheCostlyDrawingOffAndOnWhateverItWas) {
  GraphicsZaxel& g = Graphics();
  // A mixed start tells setting from flipping: a plain flip would turn water and parts on here.
  g.simple = false;
  g.water = false;
  g.shadow = true;
  g.parts = false;
  Type("simple");
  EXPECT_TRUE(g.simple);
  EXPECT_FALSE(g.water || g.shadow || g.parts);
  // Leaving the simple mode turns all three on. It neither flips shadow, which is on again by now,
  // nor brings back the water and parts that were off at the start.
  g.shadow = true;
  Type("simple");
  EXPECT_FALSE(g.simple);
  EXPECT_TRUE(g.water && g.shadow && g.parts);
}

TEST_F(DevControllerTest, SwitchesThatPrintTheirNewState) {
  // The texts after the first and the second typing. They also fix the starting state:
  // "DeformClick: True" comes first because that tool starts off, "Flocks: False" because the
  // flocks start on.
  const struct {
    const char* command;
    const char* first;
    const char* second;
  } cases[] = {
      {"deform", "DeformClick: True", "DeformClick: False"},
      {"forceclick", "ForceClick: True", "ForceClick: False"},
      {"gunify", "IAmGun: True", "IAmGun: False"},
      {"flocks", "Flocks: False", "Flocks: True"},
      {"ai", "AI: False", "AI: True"},
      {"physics", "Physics Disabled", "Physics Enabled"},
      {"qtree", "QuadTree Disabled", "QuadTree Enabled"},
  };
  for (const auto& c : cases) {
    Type(c.command);
    const std::vector<std::string> lines = ConsoleLines();
    // The state first, then the console's echo of the line.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.first);
    EXPECT_EQ(lines.back(), c.command);
    Type(c.command);
    // The second typing adds two lines again, so the state is once more the last line but one.
    EXPECT_EQ(ConsoleLines()[ConsoleLines().size() - 2], c.second);
    EXPECT_EQ(ConsoleCount(c.first), 1u) << "printed once";
  }
  Type("numnanites");
  // The expected number is read from the AI module, so the check does not depend on how many boids
  // the streams make.
  EXPECT_EQ(ConsoleCount("Total number of nanites: " + std::to_string(AIZaxel::Instance()->GetTotalBoids())),
            1u);
}

TEST_F(DevControllerTest, SilentSwitches) {
  AIZaxel& ai = *AIZaxel::Instance();
  NetworkZaxel& network = *NetworkZaxel::Instance();
  const bool objInfo = ai.ObjInfo;
  Type("objinfo");
  EXPECT_NE(ai.ObjInfo, objInfo);
  EXPECT_FALSE(network.IsPacketLossOn());
  Type("netloss");
  EXPECT_TRUE(network.IsPacketLossOn());
  Type("netloss");
  EXPECT_FALSE(network.IsPacketLossOn());
  Type("delonclick");
  EXPECT_TRUE(Dev().mDeleteOnClick);
  Type("hudupdate");
  Type("unitupdate");
  Type("netupdate");
  // The check on the joined flags passes only when all three are off, so each command must have
  // reached its own flag.
  EXPECT_FALSE(Game().mHudUpdates || Game().mUnitUpdates || Game().mNetUpdates);
  Type("pause");
  EXPECT_TRUE(host->core->GetFrameTimer().IsPaused());
  Type("pause");
  EXPECT_FALSE(host->core->GetFrameTimer().IsPaused());
  // Accepted, and nothing but the echo.
  const size_t lines = ConsoleLines().size();
  // Four commands, one of them unknown, must add four lines in all: one echo each and no message.
  for (const char* command : {"sound", "debug", "SetAsActive", "xyzzy"}) Type(command);
  EXPECT_EQ(ConsoleLines().size(), lines + 4);
  EXPECT_EQ(LastLine(), "xyzzy");
  EXPECT_FALSE(host->core->GetConsole().mReport);
}

TEST_F(DevControllerTest, DevSwitchesToTheFreeCameraAndBackMovingNoFlags) {
  Camera& game = Logic().mInput->mCamera;
  Camera& dev = Dev().mCamera;
  ASSERT_EQ(Graphics().GetActiveCamera(), &game);  // the input controller comes later in the streams
  EXPECT_TRUE(dev.mModeFlags[0] && dev.mModeFlags[1]);
  Type("dev");
  EXPECT_EQ(ConsoleLines()[ConsoleLines().size() - 2], "Switch to Developer camera.");
  EXPECT_EQ(Graphics().GetActiveCamera(), &dev);
  // The flags do not tell which camera is shown: the game camera keeps its mark and the developer
  // camera gets none. Ask the graphics module for the active camera instead.
  EXPECT_TRUE(game.mActive);
  EXPECT_FALSE(dev.mActive);
  // The camera to return to is remembered by the ID of the cog that owns it; 0 means that none is
  // saved.
  EXPECT_EQ(DevController::SavedCameraOwner(), Logic().mInput->GetID());
  Type("dev");
  EXPECT_EQ(Graphics().GetActiveCamera(), &game);
  EXPECT_EQ(ConsoleCount("Switch to Developer camera."), 2u);
  EXPECT_EQ(DevController::SavedCameraOwner(), 0u);
  // The saved camera comes back even when another became active since.
  Type("dev");
  auto* other = static_cast<CameraCog*>(Cogs().CreateAndSetup("DevTestCameraCog"));
  // A third camera takes over while the game camera is the saved one. The next "dev" must go by
  // the saved camera: going by the active one, it would see that the developer camera is not shown
  // and switch to it again.
  other->camera.Activate();
  Type("dev");
  EXPECT_EQ(Graphics().GetActiveCamera(), &game);
}

TEST_F(DevControllerTest, ArrowsNudgeTheMenusAndMoveOnlyTheActiveFreeCamera) {
  // The step of the camera is measured in cells of the height map, so a level has to be loaded
  // first.
  StartMatch(2);
  auto* probe = static_cast<MenuProbe*>(Cogs().CreateAndSetup("DevTestMenuProbe"));
  DevController& dev = Dev();
  const Vector3 eye = dev.mCamera.EyePoint;
  dev.CallFunction("Up");
  EXPECT_EQ(probe->heard, std::vector<std::string>{"NudgeUp"});
  EXPECT_EQ(dev.mCamera.EyePoint, eye);  // the game camera is the active one
  Type("dev");
  // One press moves the camera one and a half cells: with cells of 10 units that would be 15
  // units.
  const float step = 1.5f * HeightMap::GetCellSizeX();
  ASSERT_GT(step, 0.0f);
  const Vector3 direction = dev.mCamera.mDirection;
  dev.CallFunction("Up");
  EXPECT_NEAR((dev.mCamera.EyePoint - (eye + direction * step)).Length(), 0.0f, 1e-3f);
  dev.CallFunction("Down");
  dev.CallFunction("Right");
  // Down has undone Up by now, so only the step to the right is left between the camera and its
  // starting point.
  EXPECT_NEAR((dev.mCamera.EyePoint - (eye + dev.mCamera.mRight * step)).Length(), 0.0f, 1e-3f);
  dev.CallFunction("Left");
  EXPECT_NEAR((dev.mCamera.EyePoint - eye).Length(), 0.0f, 1e-3f);
  // The cog itself travels with its camera.
  EXPECT_EQ(dev.Position, dev.mCamera.EyePoint);
  // The menus hear all five presses, also the first one, which moved no camera.
  EXPECT_EQ(probe->heard,
            (std::vector<std::string>{"NudgeUp", "NudgeUp", "NudgeDown", "NudgeRight", "NudgeLeft"}));
}

TEST_F(DevControllerTest, TheGunFiresAFallingCogOnEverySecondClick) {
  StartMatch(2);
  Type("gunify");
  DevController& dev = Dev();
  const Camera& camera = *Graphics().GetActiveCamera();
  dev.CallFunction("Click");
  // The first click only sets the toggle and the second one fires, so four clicks make two shots.
  EXPECT_TRUE(dev.mClickToggle);
  EXPECT_TRUE(FallingCogList().empty());
  dev.CallFunction("Click");
  ASSERT_EQ(FallingCogList().size(), 1u);
  FallingCog& shot = *FallingCogList().front();
  // No frame has run since the click, so the shot is still at its launch point, 15 units before
  // the eye, with its full speed of 250 along the view.
  EXPECT_NEAR((shot.Position - (camera.EyePoint + camera.mDirection * 15.0f)).Length(), 0.0f, 1e-3f);
  EXPECT_NEAR((shot.Velocity - camera.mDirection * 250.0f).Length(), 0.0f, 1e-2f);
  dev.CallFunction("Click");
  dev.CallFunction("Click");
  EXPECT_EQ(FallingCogList().size(), 2u);
  // "colltest" twice: one more, then all of them go.
  Type("colltest");
  EXPECT_EQ(LastLine(), "colltest");
  EXPECT_TRUE(ConsoleHas("Collision test objects created"));
  ASSERT_EQ(FallingCogList().size(), 3u);
  // New cogs join the list at its end, so the last one is the test object and the two before it
  // are the shots.
  EXPECT_EQ(FallingCogList().back()->Position, Vector3(110, 50, 130));
  EXPECT_TRUE(DevController::CollisionTestActive());
  Type("colltest");
  EXPECT_TRUE(ConsoleHas("Collision objects have already been allocated"));
  // The second "colltest" empties the whole list, shots included. The cogs themselves leave the
  // table with the next frame, which is why one is run before the count.
  EXPECT_TRUE(FallingCogList().empty());
  EXPECT_FALSE(DevController::CollisionTestActive());
  Frame();
  EXPECT_EQ(CountCogs("FallingCog"), 0u);
}

TEST_F(DevControllerTest, AFallingCogCollidesAndTurnsAsASphereOfItsModel) {
  StartMatch(2);
  Type("colltest");
  ASSERT_FALSE(FallingCogList().empty());
  FallingCog& cog = *FallingCogList().back();
  ASSERT_NE(cog.ModelC.GetAsset(), nullptr);
  EXPECT_FLOAT_EQ(cog.ModelC.GetAsset()->radius, 2.0f);
  EXPECT_FLOAT_EQ(cog.BoundingV.BoundingRadius, 2.0f);
  EXPECT_FLOAT_EQ(cog.QTreeC.GetRadius(), 2.0f);
  // The inertia of a solid sphere is two fifths of its mass times the radius squared. With the
  // model's radius of 2 that is 0.4 * mass * 4, the same about each axis.
  const float inertia = 0.4f * cog.MassC.MassVal * 4.0f;
  for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(cog.RotateC.GetInertia()(axis, axis), inertia);
  // It falls onto the ground and stays above it.
  Frames(100);
  EXPECT_LT(cog.Position.y, 50.0f);
  // The ground is not flat, so the height is taken where the cog is now and not where it started.
  EXPECT_GT(cog.Position.y, HeightMap::GetHeight(cog.Position.x, cog.Position.z));
  const Vector3 before = cog.Velocity;
  Type("ApplyUpwardForce");
  // A force of 100 over 0.33333 seconds adds about 33.3 to the upward speed. No frame runs between
  // the two readings, so gravity has no part in the difference.
  EXPECT_NEAR(cog.Velocity.y - before.y, 100.0f * 0.33333f, 1e-2f);
}

TEST_F(DevControllerTest, DeleteClickDestroysAFallingCogAndExplodesAndRemovesAUnit) {
  StartMatch(2);
  // The target lies 50 units from the eye along +x, the direction the camera is aimed in, so a ray
  // through the middle of the screen passes through it.
  const Vector3 eye(200, 900, 200), target(250, 900, 200);
  AimDevCamera(eye);
  Type("delonclick");
  Type("colltest");
  ASSERT_FALSE(FallingCogList().empty());
  FallingCog& cog = *FallingCogList().back();
  // Moved after its creation, and clicked before a frame runs, so that it cannot fall out of the
  // ray.
  cog.Position = target;
  Dev().CallFunction("RClick");
  EXPECT_TRUE(Cogs().IsPendingDestroy(&cog));
  // A falling cog is destroyed without an explosion; only a unit gets one. The frame that follows
  // takes the cog out of the way of the next click.
  EXPECT_EQ(CountCogs("Physics::Plosion"), 0u);
  Frame();
  // A queen in the same place explodes and leaves the match.
  const uint32_t queen = Game().GetQueen(0)->GetOwner()->GetID();
  Cogs().AccessCog(queen)->GetPositional()->Position = target;
  Dev().CallFunction("RClick");
  EXPECT_EQ(CountCogs("Physics::Plosion"), 1u);
  EXPECT_EQ(Game().GetUnits().count(queen), 0u);
  // Nothing under the cursor: nothing.
  Dev().CallFunction("RClick");
  EXPECT_EQ(CountCogs("Physics::Plosion"), 1u);
}

TEST_F(DevControllerTest, ForceClickPushesAlongTheViewInTheGroundPlane) {
  StartMatch(2);
  AimDevCamera(Vector3(200, 900, 200));
  // Aimed anew, now downwards; the helper above was needed for the switch of the camera and for
  // the cursor.
  Dev().mCamera.LookAt(Vector3(200, 900, 200), Vector3(300, 850, 200), Vector3(0, 1, 0));
  Type("colltest");
  ASSERT_FALSE(FallingCogList().empty());
  FallingCog& cog = *FallingCogList().back();
  cog.Position = Vector3(300, 850, 200);
  // A speed along z shows that the push is added to the motion and does not replace it.
  cog.Velocity = Vector3(0, 0, 1);
  cog.mFlags |= PositionalCog::kAtRest;
  Type("forceclick");
  Dev().CallFunction("Click");
  // The view runs along (100, -50, 0). A push of 15 along it would give about 13.4 on x and -6.7
  // on y; the expected 15 and 0 show that the view is flattened to the ground plane and brought to
  // full length first.
  EXPECT_NEAR((cog.Velocity - Vector3(15, 0, 1)).Length(), 0.0f, 1e-3f);
  // The push also has to wake a resting cog.
  EXPECT_EQ(cog.mFlags & PositionalCog::kAtRest, 0u);
}

TEST_F(DevControllerTest, DeformPaintsTheGroundUnderTheCursorAndNothingWithoutATerrain) {
  Type("deform");
  Dev().CallFunction("Click");  // no level yet
  Dev().CallFunction("RClick");
  StartMatch(2);
  const float width = HeightMap::GetWorldWidth();
  const Vector3 ground(width / 2, 0, width / 2);
  // Read only after the match has started, since loading the level sets the heights.
  const float before = HeightMap::GetHeight(ground.x, ground.z);
  Type("dev");
  // The ground's ray is walked along x: a ray straight down meets nothing.
  Dev().mCamera.LookAt(ground + Vector3(-300, 400, 0), ground, Vector3(0, 1, 0));
  Graphics().GetGuiSystem()->SetMousePosition(Pixel{true, 512.0f, 384.0f});
  Dev().CallFunction("Click");
  EXPECT_NE(HeightMap::GetHeight(ground.x, ground.z), before);
}

TEST_F(DevControllerTest, TheGameControllerTestsSpawnAQueenAndRemoveOrKillTheNewestUnit) {
  // Without a match there is nothing to spawn in, and nothing to remove.
  Type("removetest");
  Type("killtest");
  EXPECT_TRUE(Game().GetUnits().empty());
  StartMatch(2);
  const size_t units = Game().GetUnits().size();
  // The table is ordered by ID and new cogs get higher ones, so its last entry is the newest cog.
  const uint32_t newest = Cogs().GetCogs().rbegin()->first;
  Type("removetest");
  // The queen it made is out of the match at once.
  ASSERT_GT(Cogs().GetCogs().rbegin()->first, newest);
  EXPECT_EQ(Game().GetUnits().size(), units);
  // A cog with a higher ID was made, yet no unit in the match has one: the spawned queen is what
  // was removed, not an older unit.
  EXPECT_LE(Game().GetUnits().rbegin()->first, newest);
  Type("killtest");
  ASSERT_EQ(Game().GetUnits().size(), units + 1);
  Cog* spawned = Cogs().AccessCog(Game().GetUnits().rbegin()->first);
  auto* unit = static_cast<UnitComp*>(spawned->GetComponent(UnitComp::kCompID));
  ASSERT_NE(unit, nullptr);
  // The damage is entered under ID 0. No frame has run, so it is still waiting and the queen is
  // still in the match, which is why the count above is one higher.
  EXPECT_FLOAT_EQ(unit->mDamageTaken[0], 50000.0f);
  Type("control");
  EXPECT_EQ(Game().GetPlayer(Game().GetLocalPlayer()).allies.size(), Game().GetPlayers().size());
}

TEST_F(DevControllerTest, ClearLeavesOnlyItselfAndRestartBringsTheGameBack) {
  StartMatch(2);
  // Kept to prove that the very same object survives "clear", not a new one of its type.
  DevController* dev = &Dev();
  Type("clear");
  Frame();
  ASSERT_EQ(Cogs().CogCount(), 1u);
  EXPECT_EQ(Cogs().GetCogs().begin()->second, dev);
  // The logic module's pointers become null together with their cogs, so code that runs after a
  // "clear" has to check them before use.
  EXPECT_EQ(Logic().mGame, nullptr);
  EXPECT_EQ(Logic().mMenu, nullptr);
  EXPECT_EQ(Logic().mInput, nullptr);
  EXPECT_EQ(Logic().mAudio, nullptr);
  EXPECT_EQ(Logic().mBots, nullptr);
  Frames(5);  // the bots find no game and idle
  Type("dis");
  EXPECT_TRUE(ConsoleHas("cog: " + std::to_string(dev->GetID()) + " Development Controller"));
  Type("restart");
  Frame();
  // Read once when the host started and once more by "restart".
  EXPECT_EQ(ConsoleCount("Reading Genesis Stream"), 2u);
  ASSERT_NE(Logic().mGame, nullptr);
  ASSERT_NE(Logic().mInput, nullptr);
  EXPECT_NE(Logic().mMenu, nullptr);
  EXPECT_NE(Logic().mAudio, nullptr);
  EXPECT_NE(Logic().mBots, nullptr);
  EXPECT_EQ(Graphics().GetActiveCamera(), &Logic().mInput->mCamera);
  // The survivor and the one from the streams must not add up to two. The pointer taken at the
  // start is not used from here on.
  EXPECT_EQ(CountCogs("DevController"), 1u);
  for (const std::string& line : ConsoleLines())
    EXPECT_EQ(line.find("Resource leak"), std::string::npos) << line;
  // The game plays again.
  StartMatch(2);
  EXPECT_TRUE(ConsoleHas("Level Loaded"));
}

TEST_F(DevControllerTest, ExportWritesEveryTypeAndChangesNothingInTheGame) {
  // Both are set away from their usual value, so that an export which resets them would be
  // noticed.
  Logic().mMultiplayer = true;
  Logic().mServer = true;
  // Writing a type to a file needs an object of it. These pointers are noted to prove that such an
  // object does not take the place of the live one.
  Camera* active = Graphics().GetActiveCamera();
  GameController* game = &Game();
  InputController* input = Logic().mInput;
  AudioController* audio = Logic().mAudio;
  Type("export");
  EXPECT_TRUE(Logic().mMultiplayer && Logic().mServer);
  EXPECT_EQ(Graphics().GetActiveCamera(), active);
  EXPECT_EQ(Logic().mGame, game);
  EXPECT_EQ(Logic().mInput, input);
  EXPECT_EQ(Logic().mAudio, audio);
  // Counted from the live registries, so a new type or component needs no change here.
  const size_t cogTypes = CreatorMap().size();
  const size_t components = host->core->GetCompControl().GetCompMap().size();
  EXPECT_TRUE(ConsoleHas("Exported " + std::to_string(cogTypes) + " cog types and " +
                         std::to_string(components) + " components"));
  size_t cogFiles = 0, compFiles = 0;
  for (const auto& entry : fs::directory_iterator("CogDefs")) cogFiles += entry.path().extension() == ".xml";
  for (const auto& entry : fs::directory_iterator("CompDefs"))
    compFiles += entry.path().extension() == ".xml";
  EXPECT_EQ(cogFiles, cogTypes);
  EXPECT_EQ(compFiles, components);
  EXPECT_TRUE(fs::exists("CogDefs/DevController.xml"));
  EXPECT_TRUE(fs::exists("CompDefs/301.xml"));
  Logic().mMultiplayer = false;
  Logic().mServer = false;

  // A file in the way of a folder, a folder in the way of a file.
  fs::remove_all("CogDefs");
  // A plain file now holds the name, so the folder cannot be made. In the same way the file of one
  // component has to go before a folder can take its path.
  std::ofstream("CogDefs") << "in the way";
  fs::remove("CompDefs/301.xml");
  fs::create_directory("CompDefs/301.xml");
  Type("export");
  EXPECT_TRUE(ConsoleHas("Could not make the folder CogDefs"));
  EXPECT_TRUE(ConsoleHas("Could not write CompDefs/301.xml"));
  // A failure does not end the export: without their folder no cog types are written, but the
  // components still are, all except the blocked one.
  EXPECT_TRUE(ConsoleHas("Exported 0 cog types and " + std::to_string(components - 1) + " components"));
}

TEST_F(DevControllerTest, ReturnOpensTheConsoleLineOutsideANetworkGamesMenusAndEndsIt) {
  DevController& dev = Dev();
  Console& console = host->core->GetConsole();
  dev.CallFunction("Enter");
  EXPECT_TRUE(dev.mText.IsInputActive());
  EXPECT_TRUE(console.mInputActive);
  // The second press ends the input; the text field and the console have to agree on that, so both
  // are checked each time.
  dev.CallFunction("Enter");  // an empty line runs nothing
  EXPECT_FALSE(dev.mText.IsInputActive());
  EXPECT_FALSE(console.mInputActive);
  Logic().mMultiplayer = true;
  // It takes both flags to keep the line shut: a network game and its menus. The steps around this
  // one open it with either the first or both of them off.
  Logic().mInMenu = true;
  dev.CallFunction("Enter");
  EXPECT_FALSE(dev.mText.IsInputActive());
  Logic().mInMenu = false;  // in a network match it opens
  dev.CallFunction("Enter");
  EXPECT_TRUE(dev.mText.IsInputActive());
  Logic().mMultiplayer = false;
}

}  // namespace
}  // namespace logictest
