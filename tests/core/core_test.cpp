#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestCogs.h"
#include "support/EngineHost.h"
#include "zaxel/ZException.h"

namespace {

// Shared by all the modules, since their order relative to each other is what is tested. It
// outlives the engine, so lines written by destructors can still be read.
std::vector<std::string> gModuleLog;

// A module that does nothing but log. The name is kept as a bare pointer, so it has to outlive the
// module; string literals do.
class LoggingZaxel : public Zaxel {
 public:
  LoggingZaxel(const char* name, bool throwOnStart = false) : mName(name), mThrow(throwOnStart) {}
  void Start() override {
    gModuleLog.push_back(std::string("start ") + mName);
    // The line is logged before the throw, so a failed start still leaves its "start" entry. The
    // second text names the part that failed and ends up in the loading error shown to the user.
    if (mThrow) throw ZException("Failed to Create Direct Input", "IO Zaxel");
  }
  void ShutDown() override { gModuleLog.push_back(std::string("shutdown ") + mName); }
  void RegisterTypes() override { gModuleLog.push_back(std::string("register ") + mName); }
  void Update() override { gModuleLog.push_back(std::string("update ") + mName); }
  void Reset() override {}
  const char* GetTypeName() const override { return mName; }
  ~LoggingZaxel() override { gModuleLog.push_back(std::string("delete ") + mName); }

 private:
  const char* mName;
  bool mThrow;
};

// The IO factory reads this when it is called, not when the table is built, so a test may set it
// at any time before the engine creates its modules.
bool gThrowInIO = false;

// The entries are matched to modules by position alone. Swapping two lines would put a module
// under another's role while its logged name stayed the same.
ModuleFactories LoggingModules() {
  return ModuleFactories{
      [] { return static_cast<Zaxel*>(new LoggingZaxel("Audio")); },
      [] { return static_cast<Zaxel*>(new LoggingZaxel("IO", gThrowInIO)); },
      [] { return static_cast<Zaxel*>(new LoggingZaxel("AI")); },
      [] { return static_cast<Zaxel*>(new LoggingZaxel("Network")); },
      [] { return static_cast<Zaxel*>(new LoggingZaxel("Physics")); },
      [] { return static_cast<Zaxel*>(new LoggingZaxel("Graphics")); },
      [] { return static_cast<Zaxel*>(new LoggingZaxel("Logic")); },
  };
}

// Gives the rest of each line that begins with the prefix, in logged order. "start " picks out
// "Audio" from "start Audio"; a prefix equal to a whole line gives an empty string for each match,
// so the result's size still counts them.
std::vector<std::string> Filter(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : gModuleLog)
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

class Core : public ::testing::Test {
 protected:
  test::ScratchDir scratch;
  void SetUp() override {
    gModuleLog.clear();
    gTestLog.clear();
    gThrowInIO = false;
  }
};

}  // namespace

TEST_F(Core, ModuleOrders) {
  {
    // The host lives in an inner scope so that its destruction has logged the shutdown and delete
    // lines before they are compared.
    test::EngineHost host(LoggingModules());
    host.Start();
    host.RunFrames(1);
    EXPECT_EQ(Filter("register "),
              (std::vector<std::string>{"Audio", "IO", "Graphics", "Logic", "Physics", "Network", "AI"}));
    EXPECT_EQ(Filter("start "),
              (std::vector<std::string>{"Audio", "Network", "Physics", "AI", "IO", "Graphics", "Logic"}));
    EXPECT_EQ(Filter("update "),
              (std::vector<std::string>{"Graphics", "Physics", "AI", "Logic", "Audio", "IO", "Network"}));
    auto lines = host.core->GetConsole().GetLines();
    std::vector<std::string> expected{
        "Starting Core Engine", "Running on Test OS", "Registering Types", "Done",      "Starting Zaxels",
        "Audio Active",         "Network Active",     "Physics Active",    "AI Active", "IO Active",
        "Graphics Active",      "Logic Active"};
    EXPECT_EQ(lines, expected);
  }
  // Six names for seven modules: Network is deleted below but gets no shutdown call. The shutdown
  // order is not the start order reversed either, as Audio comes first in both.
  EXPECT_EQ(Filter("shutdown "),
            (std::vector<std::string>{"Audio", "Logic", "Graphics", "IO", "AI", "Physics"}));
  EXPECT_EQ(Filter("delete "),
            (std::vector<std::string>{"Graphics", "IO", "Network", "Physics", "Audio", "AI", "Logic"}));
}

TEST_F(Core, StartFailureIsReportedAsALoadingError) {
  gThrowInIO = true;
  test::HeadlessPlatform platform;
  ModuleFactories factories = LoggingModules();
  test::ThrowingAsserts asserts;
  EXPECT_EQ(RunEngine(&platform, &factories), 1);
  ASSERT_EQ(platform.warnings.size(), 1u);
  EXPECT_EQ(platform.warnings[0], "Loading Error in IO Zaxel: Failed to Create Direct Input");
  EXPECT_TRUE(Filter("start Graphics").empty());  // start-up stopped at IO
  EXPECT_FALSE(platform.mainWindowShown);
  EXPECT_EQ(CoreEngine::Instance(), nullptr);
}

TEST_F(Core, ExceptionWhileReadingTheGenesisStreamIsALoadingError) {
  std::filesystem::create_directories("Config");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // RunEngine opens it.
  std::ofstream("Config/genesis.xml")
      << "<?xml version=\"1.0\"?><Stream><cog CogID=\"ThrowingCog\"></cog></Stream>";
  test::HeadlessPlatform platform;
  platform.framesLeft = 5;
  ModuleFactories factories = LoggingModules();
  test::ThrowingAsserts asserts;
  EXPECT_EQ(RunEngine(&platform, &factories), 1);
  ASSERT_EQ(platform.warnings.size(), 1u);
  EXPECT_EQ(platform.warnings[0], "Loading Error in LevelData: Level data is broken");
  // The level is read before the loop begins, so the five frames allowed above are never run.
  EXPECT_TRUE(Filter("update ").empty());
  EXPECT_EQ(Filter("shutdown ").size(), 6u);  // the engine still shuts down cleanly
}

TEST_F(Core, RestartFromANamedFunctionRunsAfterTheUpdates) {
  test::EngineHost host(LoggingModules());
  host.Start();
  CogControl& cogs = host.core->GetCogControl();
  Cog* first = cogs.CreateAndSetup("TestCog");
  cogs.CreateAndSetup("TestCog");
  host.core->AddTimedCall("restart", first, 0, 1);
  gModuleLog.clear();
  auto requested = [] {
    return std::find(gTestLog.begin(), gTestLog.end(), "restart requested") != gTestLog.end();
  };
  // The timed call depends on time passing, so frames run until it has fired. The upper limit
  // makes a call that never comes fail the test instead of hanging it.
  for (int i = 0; i < 100000 && !requested(); ++i) host.RunFrames(1);
  ASSERT_TRUE(requested());
  // The frame's updates ran to the end before the modules were shut down.
  std::vector<std::string> expected{"update Graphics", "update Physics", "update AI",      "update Logic",
                                    "update Audio",    "update IO",      "update Network", "shutdown Audio"};
  auto shutdown = std::find(gModuleLog.begin(), gModuleLog.end(), "shutdown Audio");
  ASSERT_GE(shutdown - gModuleLog.begin(), 7);
  // Takes the seven entries before the first shutdown and that shutdown itself. The check above
  // makes sure there are seven to step back over.
  EXPECT_EQ(std::vector<std::string>(shutdown - 7, shutdown + 1), expected);
  EXPECT_EQ(cogs.CogCount(), 0u);
  // The log was cleared after the first start, so these seven are the restart's own.
  EXPECT_EQ(Filter("start ").size(), 7u);
  EXPECT_TRUE(Filter("register ").empty());  // types are not registered again
  EXPECT_EQ(cogs.CreateCog("TestCog")->GetID(), 128u);
}

namespace {

// Calls "exit" on the channel "Test" from its third pump.
class QuittingPlatform : public test::HeadlessPlatform {
 public:
  bool PumpMessages() override {
    // The pump still returns true on the third round, so the loop goes on into that frame and only
    // the quit request ends it.
    if (++pumps == 3) CoreEngine::Instance()->CallFunction("Test", "exit");
    // With a limit of 0 the first pump already returns false, which stands for a quit message
    // arriving before any frame.
    return pumps <= limit;
  }
  int pumps = 0;
  int limit = 100;
};

void WriteGenesis(const std::string& body) {
  std::filesystem::create_directories("Config");
  std::ofstream("Config/genesis.xml") << "<?xml version=\"1.0\"?><Stream>" << body << "</Stream>";
}

}  // namespace

TEST_F(Core, QuitEndsTheLoopAfterTheFrame) {
  WriteGenesis(TestCogXML(1));
  test::ThrowingAsserts asserts;
  QuittingPlatform platform;
  ModuleFactories factories = LoggingModules();
  CoreEngine core(&platform, &factories);
  core.StartCore();
  core.Run();
  EXPECT_EQ(platform.pumps, 3);
  // Three pumps and three frames: the quit was asked for before the third frame, which still ran
  // in full.
  EXPECT_EQ(Filter("update Graphics").size(), 3u);  // the frame after the quit ran
  EXPECT_TRUE(platform.mainWindowShown);
  auto lines = core.GetConsole().GetLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Creating Cog TestCog"), lines.end());
  EXPECT_EQ(lines.back(), "Starting Core Engine Loop");
}

TEST_F(Core, QuitMessageFirstRunsNoFrame) {
  WriteGenesis("");
  test::ThrowingAsserts asserts;
  QuittingPlatform platform;
  platform.limit = 0;
  ModuleFactories factories = LoggingModules();
  CoreEngine core(&platform, &factories);
  core.StartCore();
  core.Run();
  EXPECT_TRUE(Filter("update ").empty());
}

TEST_F(Core, RestartReadsTheGenesisStreamAgainOnceItWasRead) {
  WriteGenesis(TestCogXML(1) + TestCogXML(2));
  test::EngineHost host(LoggingModules());
  host.Start();
  host.core->ReadGenesisStream();
  CogControl& cogs = host.core->GetCogControl();
  ASSERT_EQ(cogs.CogCount(), 2u);
  host.core->AddTimedCall("restart", cogs.AccessCog(128), 0, 1);
  // Seven starts come from the first start-up and seven from the restart, so 14 entries mean every
  // module has started again.
  for (int i = 0; i < 100000 && Filter("start ").size() < 14; ++i) host.RunFrames(1);
  ASSERT_EQ(Filter("start ").size(), 14u);
  // The cogs the game starts with are there again, under the first ids.
  EXPECT_EQ(cogs.CogCount(), 2u);
  EXPECT_NE(cogs.AccessCog(128), nullptr);
  auto lines = host.core->GetConsole().GetLines();
  // Once for the call above and once for the restart.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Reading Genesis Stream"), 2);
}

TEST(FrameStat, KeepsTheLastFortySamples) {
  FrameStat stat;
  for (int i = 1; i <= 41; ++i) stat.AddSample(static_cast<float>(i));
  EXPECT_EQ(stat.Count(), 40u);
  // The 41st sample pushes out the 1, and the mean of 2 to 41 is (2 + 41) / 2 = 21.5.
  EXPECT_FLOAT_EQ(stat.GetMean(), 21.5f);  // mean of 2..41
}
