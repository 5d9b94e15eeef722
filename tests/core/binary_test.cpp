/*
 * Pins the exact bytes BinaryStream produces and checks that objects survive a round trip. Hex
 * turns the bytes into text for comparison, and the reading tests open a second stream on the
 * first one's data. The last test covers counts larger than the data behind them.
 */
#include <gtest/gtest.h>

#include "TestCogs.h"
#include "zaxel/BinaryStream.h"

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  char buffer[4];
  // Unsigned, so bytes from 80 up are not sign-extended to more than two digits.
  for (unsigned char c : bytes) {
    std::snprintf(buffer, sizeof(buffer), "%02X ", c);
    out += buffer;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace

TEST(BinaryStream, ByteLayouts) {
  BinaryStream out;
  out.WriteString("abc");
  EXPECT_EQ(Hex(out.Data()), "03 00 00 00 61 62 63");

  BinaryStream empty;
  empty.WriteString("");
  EXPECT_EQ(Hex(empty.Data()), "00 00 00 00");

  BinaryStream quat;
  quat.WriteQuaternion(Quaternion());
  EXPECT_EQ(Hex(quat.Data()), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F");

  BinaryStream list;
  list.WriteVectorList({Vector3(), Vector3()});
  // Four bytes of count plus two vectors of twelve bytes each.
  EXPECT_EQ(list.Data().size(), 28u);
  EXPECT_EQ(Hex(list.Data().substr(0, 4)), "02 00 00 00");
}

TEST(BinaryStream, CogRoundTrip) {
  TestUnit unit;
  unit.Position = Vector3(1, 2, 3);
  unit.Orientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
  unit.mSpeed = 9.0f;
  unit.mPart.mLabel = "binary";
  BinaryStream out;
  // Speed and the part are not in this form: the part alone would take 22 bytes more.
  unit.WriteBinary(out);
  // header "TestUnit", 40-byte block; component id and version; members.
  EXPECT_EQ(out.Data().size(), 4u + 8u + 40u);

  TestUnit copy;
  BinaryStream in(out.Data());
  copy.ReadBinary(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(copy.Position, unit.Position);
  EXPECT_EQ(copy.Orientation, unit.Orientation);
}

TEST(BinaryStream, ComponentHeaderIsSkippedOnRead) {
  TestComponent part;
  part.mCount = 99;
  part.mLabel = "xyz";
  BinaryStream out;
  part.WriteBinary(out);
  // 9001 is 0x2329, stored low byte first, followed by version 0.
  EXPECT_EQ(Hex(out.Data().substr(0, 8)), "29 23 00 00 00 00 00 00");
  TestComponent copy;
  BinaryStream in(out.Data());
  copy.ReadBinary(in);
  EXPECT_EQ(copy.mCount, 99);
  EXPECT_EQ(copy.mLabel, "xyz");
}

TEST(BinaryStream, CountsAreBoundedByTheBytesLeft) {
  BinaryStream out;
  // Claims four billion bytes with two behind it; the read must fail and leave its target
  // unchanged.
  out.Write(uint32_t{4000000000u});
  out.WriteBytes("ab", 2);
  std::string text = "keep";
  BinaryStream in(out.Data());
  in.ReadString(text);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(text, "keep");

  BinaryStream vectors(out.Data());
  std::vector<Vector3> list(3);
  vectors.ReadVectorList(list);
  EXPECT_TRUE(vectors.Failed());
  EXPECT_EQ(list.size(), 3u);
}
