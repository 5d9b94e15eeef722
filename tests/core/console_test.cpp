/*
 * Tests the console's text stores and its command line. Lines go into a ring of twenty, screen
 * texts into a separate list emptied by hand, and Execute turns the input line into a named call
 * on the channel "Console". Lines added on other threads wait in a queue until FlushQueued moves
 * them into the ring.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "TestCogs.h"
#include "support/EngineHost.h"
#include "zaxel/Console.h"

TEST(Console, RingKeepsTheLastTwentyLines) {
  Console console;
  for (int i = 1; i <= 25; ++i) console.AddLine("line " + std::to_string(i));
  EXPECT_EQ(console.mStart, 5u);
  EXPECT_EQ(console.mEnd, 4u);
  auto lines = console.GetLines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "line 6");
  EXPECT_EQ(lines.back(), "line 25");

  Console fresh;
  fresh.AddLine("a");
  fresh.AddLine("b");
  EXPECT_EQ(fresh.mStart, 0u);
  // mEnd is the slot of the newest line, not the one after it.
  EXPECT_EQ(fresh.mEnd, 1u);
}

TEST(Console, EachOutputCallIsOneLine) {
  Console console;
  console << "value" << 42;
  auto lines = console.GetLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "42");
}

TEST(Console, ScreenTextsHoldTwentyOnePerFrame) {
  Console console;
  for (int i = 0; i < 22; ++i) console.AddScreenText("t" + std::to_string(i));
  EXPECT_EQ(console.mScreenTextCount, 21u);
  // Texts t0 to t20 fill the 21 places and t21 is dropped, unlike the ring, where the oldest line
  // gives way.
  EXPECT_EQ(console.GetScreenTexts().back(), "t20");
  console.ClearScreenTexts();
  for (int i = 0; i < 21; ++i) console.AddScreenText("u");
  EXPECT_EQ(console.mScreenTextCount, 21u);
}

class ConsoleExecute : public ::testing::Test {
 protected:
  void SetUp() override {
    gTestLog.clear();
    cog = host.core->GetCogControl().CreateAndSetup("TestCog");
    host.core->Subscribe("Console", cog);
    // Set-up has logged its own lines by now; they would spoil the comparisons of the whole log.
    gTestLog.clear();
  }
  test::EngineHost host;
  Cog* cog = nullptr;
  Console& console() { return host.core->GetConsole(); }
};

TEST_F(ConsoleExecute, LineWithoutBlankRunsThenEchoes) {
  console().mInputActive = true;
  console().mInputLine = "Ping";
  console().Execute();
  EXPECT_EQ(gTestLog, std::vector<std::string>{"ping 128"});
  auto lines = console().GetLines();
  ASSERT_GE(lines.size(), 2u);
  // The function runs before the echo here, so its "pong" stands above the typed line. With an
  // argument the order is the other way round.
  EXPECT_EQ(lines[lines.size() - 2], "pong");
  EXPECT_EQ(lines.back(), "Ping");
  EXPECT_FALSE(console().mInputActive);
  EXPECT_TRUE(console().mInputLine.empty());
}

TEST_F(ConsoleExecute, LineWithArgumentEchoesThenRunsLowerCased) {
  console().mInputLine = "Say Some  Words Here";
  console().Execute();
  // Only the first blank separates name from argument; the double blank inside the argument
  // survives. The echo keeps the typed capitals.
  EXPECT_EQ(gTestLog, std::vector<std::string>{"say some  words here"});
  auto lines = console().GetLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Say Some  Words Here");
  EXPECT_EQ(lines.back(), "said some  words here");
}

TEST_F(ConsoleExecute, EmptyLineOnlyEndsInput) {
  console().mInputActive = true;
  console().Execute();
  EXPECT_FALSE(console().mInputActive);
  EXPECT_TRUE(gTestLog.empty());
}

TEST(ConsoleThreads, LinesFromOtherThreadsJoinOnTheMainThread) {
  test::ScratchDir scratch;
  const char* path = "console_threads.log";
  std::remove(path);
  setenv("ZAXEL_LOG", path, 1);
  {
    // The inner scope ends the console before the log file is read back.
    Console console;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // The counter t is captured by value because the loop goes on changing it while the threads
      // run.
      threads.emplace_back([&console, t] {
        for (int i = 0; i < 100; ++i) console.AddLine("thread " + std::to_string(t));
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(console.GetLines().empty());  // still queued
    console.FlushQueued();
    EXPECT_EQ(console.GetLines().size(), 20u);
  }
  unsetenv("ZAXEL_LOG");
  std::ifstream log(path);
  std::string line;
  int count = 0;
  while (std::getline(log, line)) {
    // A line that starts otherwise would mean that two threads' output had been mixed. The file
    // must hold all 4 * 100 lines although the ring keeps 20.
    EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
    ++count;
  }
  EXPECT_EQ(count, 400);
  std::remove(path);
}
