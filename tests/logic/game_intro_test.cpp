// The intro on the fixed clock: its steps and their times, the flock that
// forms the two logos, the click that ends it, and the level's walls.

#include "ai/FlockController.h"
#include "logic/IntroFlock.h"
#include "logic/LogicTestSupport.h"
#include "logic/controllers/AudioController.h"
#include "logic/input/InputController.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"

namespace logictest {
namespace {

// Steps the game through its intro at a fixed frame time and checks the state, the flock, the
// sounds and the calls to the menu. Time is counted in frames: RunUntilState steps until a state
// is reached and turns the frames into seconds, and Frames waits a set number, 20 to the second.
// The fixture adds an audio controller whose recorded calls show which sounds were started and
// stopped. The last test leaves the intro and checks the physics planes that bound a level.
constexpr float kFrameTime = 0.05f;  // the tests' ZAXEL_FIXED_DT

class IntroTest : public LogicHostTest {
 protected:
  void SetUp() override {
    LogicHostTest::SetUp();
    audio = static_cast<AudioController*>(Cogs().CreateAndSetup("AudioController"));
  }
  IntroFlock& Flock() { return *Game().GetIntroFlock(); }
  // Runs frames until the intro reaches the state; the seconds it took.
  float RunUntilState(int32_t state, int maxFrames = 1000) {
    int frames = 0;
    // The cap of 1000 frames, 50 s, keeps a state that never comes from hanging the test. A state
    // already reached returns 0.
    while (Game().GetIntroState() != state && frames < maxFrames) {
      Frame();
      ++frames;
    }
    return static_cast<float>(frames) * kFrameTime;
  }
  AudioController* audio = nullptr;
};

TEST_F(IntroTest, TheStepsComeAtTheirTimes) {
  ASSERT_EQ(Game().GetIntroState(), 0);
  ASSERT_EQ(ConsoleCount("Creating Cog IntroFlock"), 1u);  // started once
  struct Step {
    int32_t state;
    float after;
  };
  // Each time counts from the state before, not from the start, so state 3 comes after 10 + 5 +
  // 6.5 = 21.5 s.
  const Step steps[] = {{1, 10.0f}, {2, 5.0f}, {3, 6.5f}, {4, 6.5f}, {5, 4.0f}};
  for (const Step& step : steps) {
    EXPECT_NEAR(RunUntilState(step.state), step.after, 2 * kFrameTime) << "state " << step.state;
  }
  // The whole list is compared, so a sound started twice, or one started before the last was
  // stopped, fails as well.
  EXPECT_EQ(audio->GetRecordedCalls(),
            (std::vector<std::string>{"PlaySound Ferolan", "StopSound Ferolan", "PlaySound Guitar",
                                      "StopSound Guitar", "PlaySound Drums", "StopSound Drums"}));
  EXPECT_EQ(MenuCalls("mainmenu").size(), 1u);
  EXPECT_EQ(Flock().mFlock.GetNumBoids(), 0);
  EXPECT_TRUE(Flock().mFlock.GetDeadBoids().empty());
  // Once over, the step only keeps the state.
  Frames(200);
  EXPECT_EQ(Game().GetIntroState(), GameController::kIntroOver);
  EXPECT_EQ(MenuCalls("mainmenu").size(), 1u);
}

TEST_F(IntroTest, TheFlockGathersFormsTheLogosAndLeaves) {
  RunUntilState(1);
  EXPECT_EQ(Flock().mFlock.GetNumBoids(), 0);
  Frames(90);  // 4.5 s of the arrivals, at 200 a second
  const int arrived = Flock().mFlock.GetNumBoids();
  // 4.5 s at 200 a second makes about 900. The bound of 800 leaves room for the frame at which the
  // arrivals begin.
  EXPECT_GT(arrived, 800);
  EXPECT_LE(arrived, GameController::kIntroBoids);
  RunUntilState(2);
  EXPECT_EQ(Flock().mFlock.GetNumBoids(), GameController::kIntroBoids);
  EXPECT_TRUE(Flock().mFlock.IsInState("form", 0));
  EXPECT_EQ(Flock().attachable.MeshFileName, IntroFlock::kLogoMesh);
  Frames(60);  // 3 s: every boid on its place of the logo
  int resting = 0;
  // The comparison adds 1 for each boid within half a unit of its target, so the sum must equal
  // the full flock.
  for (Boid* boid : Flock().mFlock.GetBoidList()) resting += (boid->position - boid->target).Length() < 0.5f;
  EXPECT_EQ(resting, GameController::kIntroBoids);
  RunUntilState(3);
  EXPECT_EQ(Flock().attachable.MeshFileName, IntroFlock::kTeamLogoMesh);
  RunUntilState(4);
  EXPECT_TRUE(Flock().mFlock.IsInState("swarm", 0));
  // 11 frames are 0.55 s, so the first batch has left and the count is still exact.
  Frames(11);  // past the first half second: 115 go back to the pool
  EXPECT_EQ(Flock().mFlock.GetNumBoids(), GameController::kIntroBoids - 115);
  EXPECT_TRUE(Flock().mFlock.GetDeadBoids().empty());
}

TEST_F(IntroTest, TheIntroStandsStillWhileTheClockIsPaused) {
  Frames(10);
  const float timer = Game().GetIntroTimer();
  host->core->GetFrameTimer().SetPaused(true);
  // 50 frames would add 2.5 s to the timer if the intro did not follow the paused clock.
  Frames(50);
  EXPECT_FLOAT_EQ(Game().GetIntroTimer(), timer);
  EXPECT_FLOAT_EQ(Logic().mFrameTime, 0.0f);
}

TEST_F(IntroTest, AClickDuringTheIntroEndsItAsItsEndDoes) {
  RunUntilState(2);
  Frames(5);
  LogicZaxel::Instance()->mInput->CallFunction("Click");
  EXPECT_EQ(Game().GetIntroState(), GameController::kIntroOver);
  EXPECT_EQ(MenuCalls("mainmenu").size(), 1u);
  EXPECT_EQ(Flock().mFlock.GetNumBoids(), 0);
  EXPECT_TRUE(Flock().mFlock.GetDeadBoids().empty());
  // Drums is the last sound of the full intro too, so a click in state 2 must end with the same
  // stop call.
  EXPECT_EQ(audio->GetRecordedCalls().back(), "StopSound Drums");
  // Later clicks, and clicks in the set-up, change nothing.
  LogicZaxel::Instance()->mInput->CallFunction("Click");
  Game().SinglePlayer();
  LogicZaxel::Instance()->mInput->CallFunction("Click");
  EXPECT_EQ(Game().GetIntroState(), GameController::kIntroSetUp);
  EXPECT_EQ(MenuCalls("mainmenu").size(), 1u);
}

TEST_F(IntroTest, SetBoidCountKillsWhereRemoveBoidsReturnsToThePool) {
  IntroFlock& flock = Flock();
  flock.SetBoidCount(900);
  EXPECT_EQ(flock.mFlock.GetNumBoids(), 900);
  flock.SetBoidCount(0);
  EXPECT_EQ(flock.mFlock.GetNumBoids(), 0);
  // Setting the count to 0 moves all 900 to the dead list. The ten added and removed below must
  // leave that list at 900, because RemoveBoids does not go through it.
  EXPECT_EQ(flock.mFlock.GetDeadBoids().size(), 900u);
  flock.AddBoids(10);
  flock.RemoveBoids(10);
  EXPECT_EQ(flock.mFlock.GetNumBoids(), 0);
  EXPECT_EQ(flock.mFlock.GetDeadBoids().size(), 900u);
  // The second logo only changes the mesh: the flock already forms.
  flock.SetBoidCount(5);
  flock.FormLogo();
  flock.FormTeamLogo();
  EXPECT_TRUE(flock.mFlock.IsInState("form", 0));
  EXPECT_EQ(flock.attachable.MeshFileName, IntroFlock::kTeamLogoMesh);
  flock.Swarm();
  EXPECT_TRUE(flock.mFlock.IsInState("swarm", 0));
  EXPECT_FLOAT_EQ(flock.mFlock.GetGroupInfo(0)->squaredQueenRad, 0.0f);
}

TEST_F(IntroTest, ALevelsWallsStandFiveUnitsInsideItsEdgesAndReplaceTheLast) {
  // A reference to the live list, so the walls laid by StartMatch below show up here without
  // fetching it again.
  std::vector<Plane>& walls = PhysicsZaxel::Instance()->mWorldPlanes;
  LevelData::SetWorldWalls(200.0f);
  ASSERT_EQ(walls.size(), 4u);
  const Vector3 inside(100, 0, 100);
  // One point on each wall, in the order low x, high x, low z, high z. For a width of 200 the
  // walls stand at 5 and 200 - 5 = 195.
  const float edges[4][2] = {{5.0f, 100.0f}, {195.0f, 100.0f}, {100.0f, 5.0f}, {100.0f, 195.0f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(walls[i].Distance(Vector3(edges[i][0], 0, edges[i][1])), 0.0f, 1e-4f) << i;
    // A positive distance at the centre means that each plane's normal points into the level. A
    // flipped normal would pass the check above but fail here.
    EXPECT_GT(walls[i].Distance(inside), 0.0f) << i;
  }
  StartMatch(2, "Data/Crater.xml");
  // Still four: the new level's walls replace the old ones and are not added to them.
  ASSERT_EQ(walls.size(), 4u);
  const float width = HeightMap::GetWorldWidth();
  EXPECT_NEAR(walls[1].Distance(Vector3(width - 5.0f, 0, 100)), 0.0f, 1e-3f);
  EXPECT_EQ(LogicZaxel::Instance()->mInput->GetLevel(), Game().GetLevel());
}

}  // namespace
}  // namespace logictest
