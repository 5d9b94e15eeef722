// The order record's bytes and the ground functions, without an engine.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "logic/Ground.h"
#include "logic/input/ActionRecord.h"
#include "physics/HeightMap.h"

namespace {

// Checks the byte layout of ActionRecord, which flag decides its form, and the height, snap and
// pick functions of the ground. The record tests copy a whole record into a byte vector and read
// fields back at fixed offsets, so a moved field or a nonzero gap shows. The ground tests work on
// the one map that HeightMap holds statically; the fixture fills it before each test and clears it
// after.
std::vector<uint8_t> Bytes(const ActionRecord& record) {
  std::vector<uint8_t> bytes(sizeof(record));
  std::memcpy(bytes.data(), &record, sizeof(record));
  return bytes;
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// The bits go through memcpy because reading a uint32_t through a float pointer would break the
// aliasing rules.
float F32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t bits = U32(bytes, at);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

TEST(ActionRecord, FortyLittleEndianBytesWithZeroGapsAndReservedWord) {
  ActionRecord record = ActionRecord::WithTarget(3, 0x01020304u);
  record.hasPoint = 1;
  record.point[0] = 1.5f;
  record.point[1] = -2.0f;
  record.point[2] = 640.0f;
  const std::vector<uint8_t> bytes = Bytes(record);
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(U32(bytes, 0), 3u);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_FLOAT_EQ(F32(bytes, 8), 1.5f);
  EXPECT_FLOAT_EQ(F32(bytes, 12), -2.0f);
  EXPECT_FLOAT_EQ(F32(bytes, 16), 640.0f);
  EXPECT_EQ(bytes[20], 1);
  EXPECT_EQ(U32(bytes, 24), 0x01020304u);
  EXPECT_EQ(bytes[32], 0);
  // Bytes 5 to 7, 21 to 23 and 33 to 35 each follow a one-byte flag, and 28 to 31 lie between the
  // target and the number's flag. Byte 36 starts the number, which stays 0 in a record made with a
  // target.
  for (size_t at : {5u, 6u, 7u, 21u, 22u, 23u, 28u, 29u, 30u, 31u, 33u, 34u, 35u, 36u}) {
    EXPECT_EQ(bytes[at], 0) << "byte " << at;
  }
  const std::vector<uint8_t> number = Bytes(ActionRecord::WithNumber(2, -7));
  EXPECT_EQ(number[32], 1);
  EXPECT_EQ(static_cast<int32_t>(U32(number, 36)), -7);
}

TEST(ActionRecord, TheFirstFlagInTheOrderTargetPointNumberGivesTheForm) {
  struct Case {
    uint8_t target, point, number;
    ActionRecord::Form form;
  };
  const Case cases[] = {
      {0, 0, 0, ActionRecord::Form::kNone},   {1, 1, 1, ActionRecord::Form::kTarget},
      {0, 1, 1, ActionRecord::Form::kPoint},  {0, 0, 1, ActionRecord::Form::kNumber},
      {7, 0, 0, ActionRecord::Form::kTarget},  // any byte but 0 counts as set
  };
  for (const Case& c : cases) {
    ActionRecord record;
    record.hasTarget = c.target;
    record.hasPoint = c.point;
    record.hasNumber = c.number;
    EXPECT_EQ(record.GetForm(), c.form) << int(c.target) << int(c.point) << int(c.number);
  }
}

class GroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 9 x 9 ground of 2.5-unit cells rising along x: height = 10 * column.
    std::vector<float> heights(81);
    for (int j = 0; j < 9; ++j) {
      for (int i = 0; i < 9; ++i) heights[size_t(j * 9 + i)] = 10.0f * float(i);
    }
    ASSERT_TRUE(HeightMap::InitFromHeights(9, 9, 2.5f, heights.data()));
  }
  void TearDown() override { HeightMap::Clear(); }
};

TEST_F(GroundTest, HeightsAndSnapping) {
  EXPECT_FLOAT_EQ(GetGroundHeight(5.0f, 5.0f), 20.0f);
  // 6.25 / 2.5 is column 2.5, halfway between heights 20 and 30.
  EXPECT_FLOAT_EQ(GetGroundHeight(6.25f, 5.0f), 25.0f);
  // A place left of the map takes the height of the edge column, 0.
  EXPECT_FLOAT_EQ(GetGroundHeight(-100.0f, 5.0f), 0.0f);
  Vector3 point(7.5f, 99.0f, 2.5f);
  EXPECT_FLOAT_EQ(SnapToGround(point), 30.0f);
  EXPECT_FLOAT_EQ(point.y, 30.0f);
  EXPECT_FLOAT_EQ(point.x, 7.5f);
}

TEST_F(GroundTest, PicksMirrorAHitBelowZero) {
  // Down and along x from above column 1: the first column that rises
  // above the ray, 12.5 + 10 * 6 > 60 - 2.5 * 5.
  const float down[6] = {3.0f, 60.0f, 10.0f, 1.0f, -1.0f, 0.0f};
  Vector3 hit;
  ASSERT_TRUE(PickGround(down, hit));
  EXPECT_FLOAT_EQ(hit.x, 15.5f);
  EXPECT_FLOAT_EQ(hit.y, 47.5f);
  // So steep that the next column is tested 250 lower, under height 0.
  const float steep[6] = {3.0f, 15.0f, 10.0f, 0.1f, -10.0f, 0.0f};
  ASSERT_TRUE(PickGround(steep, hit));
  // One column of 2.5 along x takes 25 ray lengths, so y falls to 15 - 250 = -235; the pick gives
  // it back with the sign turned.
  EXPECT_FLOAT_EQ(hit.y, 235.0f);
  EXPECT_FLOAT_EQ(hit.x, 5.5f);
  // The ray starts above the highest column, 80, and climbs, so no column rises over it.
  const float sky[6] = {3.0f, 100.0f, 10.0f, 1.0f, 1.0f, 0.0f};
  EXPECT_FALSE(PickGround(sky, hit));
  const float nan[6] = {NAN, 100.0f, 10.0f, 1.0f, -1.0f, 0.0f};
  EXPECT_FALSE(PickGround(nan, hit));
}

}  // namespace
