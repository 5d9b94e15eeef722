/*
 * Exercises the life of a cog: creation under an id, set-up, queued destruction and the flush that
 * deletes it, along with type registration and the export of definitions. Destroying a cog only
 * queues it, and FlushDestroyed stands in for the end of a frame, so the tests look at ids,
 * handles and channels before and after that call. Destructors leave "deleted" lines in the shared
 * gTestLog, which is how the tests count real deletions.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestCogs.h"
#include "support/EngineHost.h"
#include "zaxel/ZaxelTemplates.h"

namespace fs = std::filesystem;

class Cogs : public ::testing::Test {
 protected:
  void SetUp() override { gTestLog.clear(); }
  test::EngineHost host;
  CogControl& cogs() { return host.core->GetCogControl(); }
};

TEST_F(Cogs, IdsStartAt128AndRestartAfterDestroyAll) {
  EXPECT_EQ(cogs().CreateCog("TestCog")->GetID(), 128u);
  EXPECT_EQ(cogs().CreateCog("TestUnit")->GetID(), 129u);
  cogs().DestroyAll();
  EXPECT_EQ(cogs().CogCount(), 0u);
  // DestroyAll sets the id counter back as well as removing the cogs; without that this cog would
  // get 130.
  EXPECT_EQ(cogs().CreateCog("TestCog")->GetID(), 128u);
}

TEST_F(Cogs, SetupGivesOwnersThenInits) {
  Cog* cog = cogs().CreateAndSetup("TestCog");
  EXPECT_EQ(gTestLog, (std::vector<std::string>{"owner 128", "init 128"}));
  EXPECT_EQ(cog->GetComponent(TestComponent::kCompID)->GetOwner(), cog);
  // An id the cog has no component for gives null, so callers have to test the result before using
  // it.
  EXPECT_EQ(cog->GetComponent(4), nullptr);
  EXPECT_STREQ(cog->GetTypeName(), "TestCog");
}

TEST_F(Cogs, DestructionIsDeferredAndHandlesGoInvalid) {
  Cog* cog = cogs().CreateAndSetup("TestCog");
  CogHandle handle(cog);
  cogs().DestroyCog(cog);
  cogs().DestroyCog(cog);  // twice in one frame: deleted once
  // This queues the same cog a third time, and the count below must still be one.
  cogs().DestroyAllCogs();
  EXPECT_EQ(cogs().AccessCog(128), cog);
  EXPECT_TRUE(handle.IsValid());
  cogs().FlushDestroyed();
  EXPECT_EQ(cogs().AccessCog(128), nullptr);
  EXPECT_FALSE(handle.IsValid());
  EXPECT_EQ(std::count(gTestLog.begin(), gTestLog.end(), "deleted 128"), 1);
  // A pointer cog control no longer holds is ignored.
  cogs().DestroyCog(cog);
  cogs().FlushDestroyed();
}

TEST_F(Cogs, AFreedIdTakesANewCogAtOnceAndTheOldOneGoesAtTheEndOfTheFrame) {
  Cog* old = cogs().CreateAndSetup("TestCog");
  // The id is given up at once while the object itself stays alive until the flush, so for a while
  // the old cog exists but cannot be looked up.
  cogs().DestroyCogAndFreeID(old);
  EXPECT_EQ(cogs().AccessCog(128), nullptr);
  Cog* replacement = cogs().CreateCog(128, "TestCog", 0);
  cogs().FlushDestroyed();
  EXPECT_EQ(cogs().AccessCog(128), replacement);
  // Only the old cog has been deleted here. The replacement carries the same id, so its own
  // deletion later raises this count to 2.
  EXPECT_EQ(std::count(gTestLog.begin(), gTestLog.end(), "deleted 128"), 1);
  // One still queued when every cog goes is deleted too (the sanitizers
  // would report it lost).
  cogs().DestroyCogAndFreeID(replacement);
  cogs().DestroyAll();
  EXPECT_EQ(std::count(gTestLog.begin(), gTestLog.end(), "deleted 128"), 2);
}

TEST_F(Cogs, ANetworkClientsOwnIdsComeFromTheReservedRange) {
  cogs().KeepIDsAbove(500);
  EXPECT_EQ(cogs().CreateCog("TestCog")->GetID(), 501u);
  cogs().UseReservedIDs(true);
  // The ordinary counter still moves while reserved ids are in use: the cog made next takes the
  // first reserved id, and the one made after switching back gets 901, not 502.
  cogs().KeepIDsAbove(900);
  EXPECT_EQ(cogs().CreateCog("TestCog")->GetID(), CogControl::kFirstReservedID);
  cogs().UseReservedIDs(false);
  EXPECT_EQ(cogs().CreateCog("TestCog")->GetID(), 901u);
  cogs().KeepIDsAbove(10);  // never back
  EXPECT_EQ(cogs().CreateCog("TestCog")->GetID(), 902u);
}

TEST_F(Cogs, FlushRepeatsForCogsQueuedByDestructors) {
  auto* first = static_cast<TestCog*>(cogs().CreateAndSetup("TestCog"));
  auto* second = static_cast<TestCog*>(cogs().CreateAndSetup("TestCog"));
  cogs().CreateAndSetup("TestCog");
  // Deleting the first cog takes its partner along. The second is therefore queued in the middle
  // of a flush, and one FlushDestroyed has to go round again until nothing is left in the queue.
  // Of three cogs only the third remains.
  first->mPartner = second->GetID();
  second->mPartner = first->GetID();  // already gone when second is deleted
  cogs().DestroyCog(first);
  cogs().FlushDestroyed();
  EXPECT_EQ(cogs().CogCount(), 1u);
  EXPECT_EQ(std::count(gTestLog.begin(), gTestLog.end(), "deleted 128"), 1);
  EXPECT_EQ(std::count(gTestLog.begin(), gTestLog.end(), "deleted 129"), 1);
}

TEST_F(Cogs, DeletedCogsLeaveTheirChannels) {
  Cog* cog = cogs().CreateAndSetup("TestCog");
  host.core->Subscribe("Other", cog);
  cogs().DestroyCog(cog);
  cogs().FlushDestroyed();
  // The channel itself outlives its last subscriber, so GetChannel still returns a list, now
  // empty.
  EXPECT_TRUE(host.core->GetChannel("Other")->empty());
}

TEST_F(Cogs, FatalErrors) {
  cogs().CreateCog(200, "TestCog", 0);
  FatalError used = test::ExpectFatal([&] { cogs().CreateCog(200, "TestCog", 0); });
  EXPECT_EQ(used.message, "Cog has already been created (Network Problem)");
  FatalError unknown = test::ExpectFatal([&] { cogs().CreateCog("NoSuchType"); });
  EXPECT_EQ(unknown.expression, "item != creatorMap.end()");
  EXPECT_EQ(unknown.message, "Cog NoSuchType not found");
  // TestCog is already registered when the test starts, so even a different creator object under
  // that name is refused.
  static CogCreatorOf<TestCog> again;
  FatalError twice = test::ExpectFatal([&] { CogControl::RegisterCogType("TestCog", &again); });
  EXPECT_EQ(twice.message, "Cog Type already registered");
}

TEST_F(Cogs, ListCogsPrintsIdAndName) {
  cogs().CreateCog(128, "TestCog", 0);
  cogs().CreateCog(130, "TestUnit", 0);
  cogs().ListCogs();
  auto lines = host.core->GetConsole().GetLines();
  ASSERT_GE(lines.size(), 2u);
  // The list shows the cog's own name, "Tester", which differs from the type name "TestCog" that
  // GetTypeName gives.
  EXPECT_EQ(lines[lines.size() - 2], "cog: 128 Tester");
  EXPECT_EQ(lines.back(), "cog: 130 TestUnit");
}

TEST_F(Cogs, ExportWritesWellFormedDefinitions) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  fs::path root = fs::temp_directory_path() / ("qv_export_" + std::to_string(getpid()));
  fs::create_directories(root / "CogDefs");
  fs::create_directories(root / "CompDefs");
  static ComponentCreatorOf<TestComponent> creator;
  host.core->GetCompControl().RegisterComp(TestComponent::kCompID, &creator);
  cogs().SaveCogDefs((root / "CogDefs").string());
  host.core->GetCompControl().SaveCompDefs((root / "CompDefs").string());
  EXPECT_TRUE(fs::exists(root / "CogDefs" / "TestCog.xml"));
  EXPECT_TRUE(fs::exists(root / "CogDefs" / "TestUnit.xml"));
  EXPECT_TRUE(fs::exists(root / "CompDefs" / "9001.xml"));
  EXPECT_EQ(cogs().CogCount(), 0u);  // export cogs are never registered
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // xmllint must be installed, as a missing command also gives a non-zero status. The quotes
    // keep a path with blanks together in the shell.
    std::string command = "xmllint --noout '" + entry.path().string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << entry.path();
  }
  fs::remove_all(root);
}

TEST(Components, DuplicateRegistrationIsFatal) {
  test::EngineHost host;
  static ComponentCreatorOf<TestComponent> creator;
  host.core->GetCompControl().RegisterComp(101, &creator);
  FatalError error = test::ExpectFatal([&] { host.core->GetCompControl().RegisterComp(101, &creator); });
  EXPECT_EQ(error.expression, "compmap.find(ID) == compmap.end()");
  EXPECT_EQ(error.message, "Comp Already Registered");
}

TEST(Templates, RemoveSwapsInTheLastElement) {
  int a = 1, b = 2, c = 3;
  std::vector<int*> list{&a, &b, &c};
  // The last element, c, moves into the place of a, so {a, b, c} becomes {c, b}. Callers cannot
  // rely on the order after a removal.
  RemoveElement(list, &a);
  EXPECT_EQ(list, (std::vector<int*>{&c, &b}));
  RemoveElement(list, &b);
  EXPECT_EQ(list, (std::vector<int*>{&c}));
  RemoveElement(list, &a);  // absent: nothing
  EXPECT_EQ(list.size(), 1u);
  std::vector<int*> twice{&a, &b, &a};
  // Both copies of a go. A loop that steps on after each swap would skip the a moved into the
  // first place.
  RemoveAll(twice, &a);
  EXPECT_EQ(twice, (std::vector<int*>{&b}));
}

// Before the core and the shell exist (static initialisation), a duplicate
// registration or an assertion still ends the process with code 1.
TEST(CogsDeathTest, FailuresWithoutACoreExitWithCodeOne) {
  // This style runs the test program afresh for the child process, so the child goes through
  // static initialisation itself instead of inheriting the state of a forked parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static CogCreatorOf<TestCog> again;
  EXPECT_EXIT(CogControl::RegisterCogType("TestCog", &again), ::testing::ExitedWithCode(1),
              "Cog Type already registered");
  EXPECT_EXIT(Assert("x == y", "Somewhere", 7, "broken"), ::testing::ExitedWithCode(1),
              "Somewhere Line Number 7");
}
