// The wire header, the payload limits and the payload buffer.

#include <gtest/gtest.h>

#include "Network/NetMessage.h"
#include "network/support/NetTestSupport.h"

namespace {

// Pins the message header to exact bytes and checks the limits of messages and buffers. The header
// tests compare what WireBytes serialises with literals built by Bytes, which takes ints so that
// values such as 0xFF need no cast, and which keeps zero bytes. The rest fill, cut short or
// overread a buffer and check that the call fails.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

TEST(NetMessageTest, ResetMessageSerialisesToTheTwentyTwoHeaderBytes) {
  NetMessage message;
  message.mId = 99;
  message.AppendBytes("xy", 2);
  message.Reset();
  // In order: confirmed number -1, reliable 0, system 1, id 0, size 0, sequence -1 and time 0.
  // That makes 4+1+1+4+4+4+4 = 22 bytes, with the "xy" gone.
  EXPECT_EQ(test::WireBytes(message), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0, 0, 0, 0,
                                             0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(NetMessageTest, FieldsLieLittleEndianInHeaderOrder) {
  NetMessage message = test::MakeMessage(kNetPing, true, 0x01020304, 0xA0B0C0D0u, 7, "Z");
  message.mSystem = 1;
  // The id at offset 6 is signed: F6 FF FF FF is -10, and the ping answer's F5 is -11. The payload
  // follows at offset 22.
  EXPECT_EQ(test::WireBytes(message), Bytes({7, 0, 0, 0, 1, 1, 0xF6, 0xFF, 0xFF, 0xFF, 1,  0,
                                             0, 0, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0, 'Z'}));
  message.mId = kNetPingAnswer;
  EXPECT_EQ(test::WireBytes(message).substr(6, 4), Bytes({0xF5, 0xFF, 0xFF, 0xFF}));
  EXPECT_LT(test::ParseWire(test::WireBytes(message)).mId, 0);
}

TEST(NetMessageTest, LargestPayloadFillsTheReceiveBuffer) {
  NetMessage message;
  std::string payload(NetMessage::kMaxPayload, 'p');
  ASSERT_TRUE(message.AppendBytes(payload.data(), NetMessage::kMaxPayload));
  // 22 header bytes and 490 of payload.
  EXPECT_EQ(test::WireBytes(message).size(), 512u);
}

TEST(NetMessageTest, SerialiseFailsWhenSizeExceedsThePayload) {
  NetMessage message;
  message.AppendBytes("abc", 3);
  // mSize is a field apart from the payload's own length, so the two can disagree: 4 announced, 3
  // held.
  message.mSize = 4;
  NetBuffer out;
  EXPECT_FALSE(message.Serialize(out));
}

TEST(NetMessageTest, ParseFailsOnAnyHeaderShorterThanTwentyTwoBytes) {
  std::string header = test::WireBytes(test::MakeMessage(50, true, 3, 9));
  for (size_t length = 0; length < NetMessage::kHeaderSize; ++length) {
    NetBuffer in;
    in.AppendBytes(header.data(), static_cast<uint32_t>(length));
    NetMessage message;
    EXPECT_FALSE(message.Parse(in)) << length;
  }
  NetBuffer whole;
  whole.AppendBytes(header.data(), NetMessage::kHeaderSize);
  NetMessage message;
  EXPECT_TRUE(message.Parse(whole));
  EXPECT_EQ(message.mSeq, 3);
}

TEST(NetMessageTest, CopiesReadFromTheStart) {
  NetMessage message =
      test::MakeMessage(50, false, -1, 0, -1, test::U32Bytes(5) + test::U32Bytes(6));
  uint32_t first = 0;
  ASSERT_TRUE(message.mPayload.ReadU32(first));
  // The first read moved the original on by 4 bytes. A copy that kept that position would read 6
  // here.
  NetMessage copy = message;
  uint32_t again = 0;
  ASSERT_TRUE(copy.mPayload.ReadU32(again));
  EXPECT_EQ(again, 5u);
}

TEST(NetBufferTest, ReadsAndAppendsStopAtTheirLimits) {
  NetBuffer buffer;
  std::string full(NetBuffer::kCapacity - 4, 'f');
  ASSERT_TRUE(buffer.AppendBytes(full.data(), static_cast<uint32_t>(full.size())));
  // The last four bytes fit exactly; one more is refused and the length stays put.
  EXPECT_TRUE(buffer.AppendU32(1));
  EXPECT_FALSE(buffer.AppendBytes("x", 1));
  EXPECT_EQ(buffer.Length(), NetBuffer::kCapacity);

  NetBuffer shortOne;
  shortOne.AppendBytes("abc", 3);
  uint32_t value = 0;
  EXPECT_FALSE(shortOne.ReadU32(value));
  // A failed read takes nothing, so the three bytes can still be read singly.
  EXPECT_EQ(shortOne.ReadPosition(), 0u);
  uint8_t byte = 0;
  EXPECT_TRUE(shortOne.ReadByte(byte));
  EXPECT_EQ(shortOne.Rest().Length(), 2u);
}

TEST(NetBufferTest, TextsMustEndWithinTheLength) {
  NetBuffer buffer;
  // Length 8 leaves out the literal's closing zero, so "Net" has no end and its read fails without
  // consuming it.
  buffer.AppendBytes("Game\0Net", 8);
  std::string text;
  ASSERT_TRUE(buffer.ReadString(text));
  EXPECT_EQ(text, "Game");
  EXPECT_FALSE(buffer.ReadString(text));
  EXPECT_EQ(buffer.Remaining(), 3u);
}

}  // namespace
