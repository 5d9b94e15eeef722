/*
 * Tests the parameter blocks that carry arguments to named functions, and the pool their buffers
 * come from. Values are packed one after another without padding, and Unpack checks total size and
 * count before handing them back. A mismatch in a local block is fatal, while one in a block from
 * the network is dropped with a console line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "support/EngineHost.h"
#include "zaxel/Param.h"
#include "zaxel/ZaxelMath.h"

TEST(Param, PacksTextIntoTwentyBytes) {
  Param game(std::string("Game"));
  EXPECT_EQ(game.NumParams, 1u);
  EXPECT_EQ(game.DataSize, 20u);
  // Five bytes, so the terminator is compared too.
  EXPECT_EQ(std::memcmp(game.data, "Game", 5), 0);
  for (int i = 4; i < 20; ++i) EXPECT_EQ(game.data[i], 0) << i;

  Param nineteen(std::string(19, 'x'));
  EXPECT_EQ(nineteen.data[18], 'x');
  EXPECT_EQ(nineteen.data[19], 0);

  // Longer texts are cut to 19 characters, never written past the field.
  Param longer(std::string(40, 'y'), 7);
  // A text takes 20 bytes whatever its length, and the int 4 more.
  EXPECT_EQ(longer.DataSize, 24u);
  std::string text;
  int32_t seven = 0;
  ASSERT_TRUE(longer.Unpack(text, seven));
  EXPECT_EQ(text, std::string(19, 'y'));
  EXPECT_EQ(seven, 7);
}

TEST(Param, SizesOfMixedBlocks) {
  struct Forty {
    int32_t v[10];
  };
  Param a(true, std::string("x"));
  // 1 byte for the bool and 20 for the text, with no alignment gap between them.
  EXPECT_EQ(a.DataSize, 21u);
  Param b(Forty{}, std::string("x"));
  EXPECT_EQ(b.DataSize, 60u);
  Param c(Vector3(1, 2, 3), 4u);
  EXPECT_EQ(c.DataSize, 16u);
  EXPECT_EQ(c.NumParams, 2u);
  Param empty;
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.DataSize, 0u);
}

TEST(Param, MismatchIsFatal) {
  test::EngineHost host;
  Param one(5);
  int32_t x = 0, y = 0;
  // The block holds one value of 4 bytes; two ints would need 8 bytes and a count of 2.
  FatalError error = test::ExpectFatal([&] { one.Unpack(x, y); });
  EXPECT_EQ(error.expression, "ReadSize == DataSize && NumParams == 2");
  // The number in the location goes with how many values were asked for: 131 for two, 122 for one.
  EXPECT_EQ(error.location, "Param Line Number 131");
  EXPECT_EQ(error.message, "Simulated Virtual Function Parameter Mismatch");

  Param empty;
  error = test::ExpectFatal([&] { empty.Unpack(x); });
  EXPECT_EQ(error.location, "Param Line Number 122");
}

TEST(Param, NetworkBlockMismatchIsDroppedWithALine) {
  test::EngineHost host;
  int32_t value = 3;
  Param block = Param::FromNetwork(&value, 1, 4);
  EXPECT_TRUE(block.IsFromNetwork());
  int32_t a = 0;
  float b = 0;
  EXPECT_FALSE(block.Unpack(a, b));
  auto lines = host.core->GetConsole().GetLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("dropped"), std::string::npos);
  // The failed attempt has not used up the block, so a matching one still works.
  EXPECT_TRUE(block.Unpack(a));
  EXPECT_EQ(a, 3);

  // More bytes than a buffer holds never come in.
  std::vector<uint8_t> huge(1000, 1);
  Param tooBig = Param::FromNetwork(huge.data(), 1, 1000);
  EXPECT_EQ(tooBig.DataSize, 0u);
}

TEST(Param, ContainersTravelByReferenceAndAreCopied) {
  std::map<int, int> table{{1, 10}, {2, 20}};
  // The block refers to the map instead of holding its contents, so the map must outlive the
  // block; the copy is made by Unpack.
  Param block(table);
  std::map<int, int> copy;
  ASSERT_TRUE(block.Unpack(copy));
  EXPECT_EQ(copy, table);
}

TEST(ParamPool, NinthBlockGrowsThePool) {
  // The pool is shared by the whole process, so buffers left by earlier tests have to go before
  // counting.
  ParamPool::FreeAll();
  ParamPool::Reserve(8);
  {
    std::vector<std::unique_ptr<Param>> alive;
    for (int i = 0; i < 9; ++i) alive.push_back(std::make_unique<Param>(i));
    EXPECT_EQ(ParamPool::FreeCount(), 0u);
  }
  // The blocks died with the vector above and gave back their buffers, the ninth included, so the
  // pool keeps what it grew by.
  EXPECT_EQ(ParamPool::FreeCount(), 9u);
  ParamPool::FreeAll();
}

TEST(ParamPool, OversizedBlockIsFatal) {
  test::EngineHost host;
  FatalError error = test::ExpectFatal([] { ParamPool::Alloc(300); });
  EXPECT_NE(error.message.find("300"), std::string::npos);
}
