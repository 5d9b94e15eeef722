/*
 * Drives the physics module as a whole: component registration, reading of settings, the
 * conversion of frame time into steps, the console switches and the component lists. A
 * PhysicsWorld takes the settings text and has read it by the end of its construction, so the
 * tests look at the module's fields straight away. The quad tree is reached through static
 * functions, so its depth and entries are checked beside the module's own values.
 */
#include <gtest/gtest.h>

#include <string>

#include "PhysicsTestSupport.h"
#include "physics/QuadTree.h"

namespace physics_test {
namespace {

std::string Fixture(const std::string& name) { return ReadFile(std::string(QV_PHYSICS_FIXTURES) + "/" + name); }

TEST(PhysicsModule, RegistersItsTenComponentTypes) {
  PhysicsWorld world;
  struct Case {
    uint32_t id;
    const char* typeName;
  };
  const Case types[] = {{100, "Mobile Component"},   {101, "Collider"},
                        {102, "Mass Component"},     {103, "Accelerate Component"},
                        {200, "Bounding Volume Component"}, {104, "Friction Component"},
                        {105, "Air Resistance Component"},  {106, "Rotate Component"},
                        {107, "DeadBoid Comp"},      {201, "QuadTreeComp"}};
  const auto& registry = world.host.core->GetCompControl().GetCompMap();
  // The size is compared as well as the ids, so an extra registration fails the test just as a
  // missing one does.
  EXPECT_EQ(registry.size(), 10u);
  for (const Case& type : types) {
    auto found = registry.find(type.id);
    // An assert, because going on with an end iterator would dereference it two lines below.
    ASSERT_NE(found, registry.end()) << type.id;
    Component* component = found->second->Create();
    EXPECT_STREQ(component->GetTypeName(), type.typeName);
    // The created component has no owner, so the test deletes it.
    delete component;
  }
  EXPECT_STREQ(world.physics().GetName(), "Physics Zaxel");
  EXPECT_STREQ(world.physics().GetTypeName(), "Physics");
}

TEST(PhysicsModule, ReadsEveryKeyOfTheShippedSettings) {
  PhysicsWorld world(ReadFile(std::string(QV_DATA_DIR) + "/Config/Physics.xml"));
  PhysicsZaxel& physics = world.physics();
  EXPECT_EQ(physics.wind, Vector3(0, 0, 0));
  EXPECT_TRUE(physics.Process);
  EXPECT_FLOAT_EQ(physics.CollisionEp, 0.001f);
  EXPECT_EQ(physics.Gravity, Vector3(0, -30, 0));
  EXPECT_EQ(physics.QuadTreeDepth, 5);
  EXPECT_TRUE(physics.UseQuadTree);
  EXPECT_FLOAT_EQ(physics.MinSpeed, 0.5f);
  // Reading the settings also initialises the tree, with the depth found in the file.
  EXPECT_TRUE(QuadTree::IsInitialized());
  EXPECT_EQ(QuadTree::GetDepth(), 5u);
}

TEST(PhysicsModule, MissingKeysKeepTheirDefaults) {
  PhysicsWorld world(Fixture("missing-keys.xml"));
  PhysicsZaxel& physics = world.physics();
  EXPECT_EQ(physics.Gravity, Vector3(0, -4, 0));
  EXPECT_FALSE(physics.UseQuadTree);
  EXPECT_EQ(physics.Process, PhysicsZaxel::kDefaultProcess);
  EXPECT_EQ(physics.QuadTreeDepth, PhysicsZaxel::kDefaultQuadTreeDepth);
  EXPECT_EQ(physics.MinSpeed, PhysicsZaxel::kDefaultMinSpeed);
  // The tree gets its depth even though this file turns UseQuadTree off, so it is ready if the
  // switch is turned on later.
  EXPECT_EQ(QuadTree::GetDepth(), static_cast<uint32_t>(PhysicsZaxel::kDefaultQuadTreeDepth));
}

TEST(PhysicsModule, OddSettingsFilesStillGiveAWorkingModule) {
  // One settings file: values is the XML placed inside the settings document, depth and minSpeed
  // are what the module must hold afterwards.
  struct Case {
    const char* what;
    std::string values;
    int32_t depth;
    float minSpeed;
    const char* line = "";  // a console line the file gives
  };
  // Values without names are taken by position: wind, Process, CollisionEp, Gravity,
  // QuadTreeDepth, UseQuadTree, MinSpeed. A named value must also have the right type, so an int
  // called MinSpeed is skipped. A number has to be readable to its end: "2m" is rejected whole,
  // not read as 2, and the old value stays with a console line. A bad value does not stop the
  // reading, as the depth of 3 after it shows. A depth of 50 is lowered to the cap.
  const Case cases[] = {
      {"empty element", "", PhysicsZaxel::kDefaultQuadTreeDepth, PhysicsZaxel::kDefaultMinSpeed},
      {"keys without names, in order",
       "<vector><real>0</real><real>0</real><real>0</real></vector><bool>true</bool><real>0.1</real>"
       "<vector><real>0</real><real>-1</real><real>0</real></vector><int>3</int><bool>true</bool><real>2</real>",
       3, 2.0f},
      {"unknown and misnamed values are skipped",
       "<real name=\"Friction\">9</real><int name=\"MinSpeed\">7</int><int name=\"QuadTreeDepth\">4</int>"
       "<vector name=\"Drift\"><real>x</real><real/><real>0</real></vector>",
       4, PhysicsZaxel::kDefaultMinSpeed},
      {"depth above the cap", "<int name=\"QuadTreeDepth\">50</int>", static_cast<int32_t>(QuadTree::kMaxDepth),
       PhysicsZaxel::kDefaultMinSpeed},
      {"unreadable number", "<int name=\"QuadTreeDepth\">deep</int><real name=\"MinSpeed\"/>",
       PhysicsZaxel::kDefaultQuadTreeDepth, PhysicsZaxel::kDefaultMinSpeed,
       "Config/Physics.xml: QuadTreeDepth 'deep' is not a int; kept 5"},
      {"text after a number", "<real name=\"MinSpeed\">2m</real><int name=\"QuadTreeDepth\">3</int>", 3,
       PhysicsZaxel::kDefaultMinSpeed, "Config/Physics.xml: MinSpeed '2m' is not a real; kept 0.5"},
      {"unreadable vector part",
       "<vector name=\"Gravity\"><real>0</real><real>-1x</real><real>0</real></vector>"
       "<int name=\"QuadTreeDepth\">3</int>",
       3, PhysicsZaxel::kDefaultMinSpeed, "Config/Physics.xml: Gravity.y '-1x' is not a real; kept 0"},
  };
  for (const Case& c : cases) {
    // A new world for each case, so that no console line or setting carries over from the one
    // before.
    PhysicsWorld world(SettingsDocument(c.values));
    EXPECT_EQ(world.physics().QuadTreeDepth, c.depth) << c.what;
    EXPECT_EQ(world.physics().MinSpeed, c.minSpeed) << c.what;
    // The module's field and the tree must agree, also after the depth was limited to the cap.
    EXPECT_EQ(QuadTree::GetDepth(), static_cast<uint32_t>(c.depth)) << c.what;
    if (*c.line) {
      EXPECT_TRUE(world.ConsoleHas(c.line)) << c.what;
    }
    for (const std::string& line : world.host.core->GetConsole().GetLines()) {
      EXPECT_EQ(line.find("Drift"), std::string::npos) << c.what;  // an unknown key is skipped without a word
    }
  }
}

TEST(PhysicsModule, ANegativeDepthIsRefused) {
  PhysicsWorld world(Fixture("negative-depth.xml"));
  // Unlike a depth above the cap, a negative one is not moved to the nearest limit; the default
  // stays.
  EXPECT_EQ(world.physics().QuadTreeDepth, PhysicsZaxel::kDefaultQuadTreeDepth);
  EXPECT_TRUE(world.ConsoleHas("Physics: QuadTreeDepth -3 refused, keeping 5"));
  EXPECT_EQ(world.physics().Gravity, Vector3(0, -10, 0));  // the rest is read
  // BuildTree needs an initialised tree, so placing a body and stepping shows that the kept depth
  // really reached it.
  QuadTree::BuildTree(642.5f);
  Body* body = world.Make<Body>({100, 50, 100});
  EXPECT_TRUE(body->quad.IsPlaced());
  world.Step(3);
}

TEST(PhysicsModule, StepsAtMostOncePerFrameAndKeepsTheRest) {
  PhysicsWorld world;
  PhysicsZaxel& physics = world.physics();
  // Exactly one step's worth of time is due and used up, which leaves exactly zero.
  EXPECT_TRUE(physics.Advance(PhysicsZaxel::kStep));
  EXPECT_EQ(physics.GetAccumulator(), 0.0f);

  EXPECT_FALSE(physics.Advance(0.01f));
  EXPECT_TRUE(physics.Advance(0.01f));  // 0.02 is due: one step, 0.0033 left
  EXPECT_NEAR(physics.GetAccumulator(), 0.02f - PhysicsZaxel::kStep, 1e-6f);

  // A negative frame time takes out what is stored, so the loop below starts from an empty
  // accumulator.
  physics.Advance(-physics.GetAccumulator());
  for (int frame = 1; frame <= 4; ++frame) {
    EXPECT_TRUE(physics.Advance(0.05f));  // long frames: still one step each
    // Each frame adds 0.05 and uses 0.0167, so 0.0333 more is left every time, about 0.1333 after
    // the fourth. The surplus is kept, not dropped.
    EXPECT_NEAR(physics.GetAccumulator(), frame * (0.05f - PhysicsZaxel::kStep), 1e-5f);
  }
}

TEST(PhysicsModule, NoStepWhileProcessIsOffOrTheGameIsPaused) {
  PhysicsWorld world;
  PhysicsZaxel& physics = world.physics();
  PointMass* point = world.Make<PointMass>({10, 10, 10}, [](PointMass& p) { p.Velocity = Vector3(6, 0, 0); });

  physics.Advance(0.01f);
  EXPECT_FALSE(physics.TogglePhysics());
  EXPECT_TRUE(world.ConsoleHas("Physics Disabled"));
  EXPECT_FALSE(physics.Advance(1.0f));
  // The whole second offered while the module was off is not stored; otherwise switching it on
  // would bring a backlog of steps.
  EXPECT_EQ(physics.GetAccumulator(), 0.01f);
  EXPECT_EQ(point->Position, Vector3(10, 10, 10));
  EXPECT_TRUE(physics.TogglePhysics());
  EXPECT_TRUE(world.ConsoleHas("Physics Enabled"));
  EXPECT_TRUE(physics.Advance(0.01f));  // resumes with the stored time
  // The stored 0.01 and the new 0.01 make 0.02, enough for one step, which moves the point by 6 /
  // 60 = 0.1.
  EXPECT_NEAR(point->Position.x, 10.0f + 0.1f, 1e-5f);

  // The pause belongs to the frame timer, so it is tested with whole frames of the host instead of
  // direct calls to Advance. Neither the position nor the stored time may change.
  world.host.core->GetFrameTimer().SetPaused(true);
  const Vector3 before = point->Position;
  const float stored = physics.GetAccumulator();
  world.host.RunFrames(5);
  EXPECT_EQ(point->Position, before);
  EXPECT_EQ(physics.GetAccumulator(), stored);
}

TEST(PhysicsModule, ConsoleSwitchesAndTheUpwardForce) {
  PhysicsWorld world;
  PhysicsZaxel& physics = world.physics();
  // The toggles return the state after the switch, so false here means that the tree was on.
  EXPECT_FALSE(physics.ToggleQuadTree());
  EXPECT_TRUE(world.ConsoleHas("QuadTree Disabled"));
  EXPECT_TRUE(physics.ToggleQuadTree());
  EXPECT_TRUE(world.ConsoleHas("QuadTree Enabled"));

  PointMass* a = world.Make<PointMass>({1, 1, 1}, [](PointMass& p) { p.Velocity = Vector3(1, 2, 3); });
  Body* b = world.Make<Body>({5, 5, 5});
  physics.ApplyUpwardForce();
  // The amount goes straight into the velocity without a step and is the same for both kinds of
  // cog; the sideways parts stay as they were.
  EXPECT_EQ(a->Velocity, Vector3(1, 2 + 33.333f, 3));
  EXPECT_EQ(b->Velocity, Vector3(0, 33.333f, 0));
}

TEST(PhysicsModule, ComponentsLeaveTheListsWhenTheirCogsGo) {
  PhysicsWorld world;
  PhysicsZaxel& physics = world.physics();
  Body* body = world.Make<Body>({5, 5, 5});
  StaticBody* fixed = world.Make<StaticBody>({9, 5, 9});
  // The Body accounts for each count here except the static collider, which is the StaticBody's
  // single entry.
  EXPECT_EQ(physics.GetMobiles().size(), 1u);
  EXPECT_EQ(physics.GetMovingColliders().size(), 1u);
  EXPECT_EQ(physics.GetStaticColliders().size(), 1u);
  EXPECT_EQ(physics.GetAccelerates().size(), 1u);
  EXPECT_EQ(physics.GetAirResistances().size(), 1u);
  EXPECT_EQ(physics.GetRotates().size(), 1u);
  world.cogs().DestroyCog(body);
  world.cogs().DestroyCog(fixed);
  // DestroyCog leaves a cog pending; the flush carries it out, so the lists are checked after it.
  world.cogs().FlushDestroyed();
  EXPECT_TRUE(physics.GetMobiles().empty());
  EXPECT_TRUE(physics.GetMovingColliders().empty());
  EXPECT_TRUE(physics.GetStaticColliders().empty());
  EXPECT_TRUE(physics.GetRotates().empty());
  EXPECT_EQ(QuadTree::EntryCount(), 0u);
}

TEST(PhysicsModule, RestartEmptiesTheListsAndKeepsTheWalls) {
  PhysicsWorld world;
  world.physics().mWorldPlanes = {Plane{1, 0, 0, -5}};
  world.Make<Body>({5, 5, 5});
  world.host.core->Restart();
  EXPECT_TRUE(world.physics().GetMobiles().empty());
  EXPECT_EQ(world.physics().mWorldPlanes.size(), 1u);
  EXPECT_TRUE(QuadTree::IsInitialized());
  // Restart removed the cogs but left the planes and the initialised tree; Reset is what drops the
  // planes.
  world.physics().Reset();
  EXPECT_TRUE(world.physics().mWorldPlanes.empty());
}

}  // namespace
}  // namespace physics_test
