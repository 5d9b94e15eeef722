/*
 * Checks how the order chunk is written into a copy of a chunk file. RunCopy feeds a string
 * through a ChunkReplacer into a RecordingBuffer, which keeps both the bytes and the size of each
 * write. The tests then compare the output with files put together from the same chunk builders.
 * They cover appending and replacing the order chunk, the block size of the copy, the two ways a
 * copy ends early without error, and input that is broken.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "ChunkBytes.h"
#include "tools/zmgenerator/ChunkReplacer.h"

namespace {

using namespace chunkbytes;

// An output that records the size of every write it receives.
class RecordingBuffer : public std::streambuf {
 public:
  std::string bytes;
  std::vector<std::size_t> writes;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    bytes.append(data, static_cast<std::size_t>(count));
    writes.push_back(static_cast<std::size_t>(count));
    return count;
  }
  // Single characters go through xsputn too, so they appear in writes as a write of size 1 and the
  // record stays complete. An eof argument carries no character and is answered with a value that
  // means success.
  int_type overflow(int_type ch) override {
    if (ch == traits_type::eof()) return traits_type::not_eof(ch);
    char c = static_cast<char>(ch);
    xsputn(&c, 1);
    return ch;
  }
};

struct Rewrite {
  bool ok;
  bool inputBroken;
  std::string output;
  std::vector<std::size_t> writes;
};

// The replacer must be attached to both streams before WriteDistanceMap runs, and InputBroken is
// read afterwards because it reports on that run.
Rewrite RunCopy(const std::string& input, const std::vector<int>& order) {
  std::istringstream in(input);
  RecordingBuffer buffer;
  std::ostream out(&buffer);
  ChunkReplacer replacer;
  replacer.Attach(in, out);
  Rewrite result;
  result.ok = WriteDistanceMap(order, replacer);
  result.inputBroken = replacer.InputBroken();
  result.output = buffer.bytes;
  result.writes = buffer.writes;
  return result;
}

TEST(ChunkReplacer, OneTriangleFileGetsItsOrderChunkAppended) {
  const std::string input = OneTriangleFile();
  Rewrite result = RunCopy(input, {0, 2, 1});
  ASSERT_TRUE(result.ok);
  // The length is passed explicitly because the literal contains zero bytes, at which a plain C
  // string would end. It is 6 for the header, 4 for the count and 3 * 4 for the entries, 22 or
  // 0x16.
  const std::string orderChunk("\x4E\x4E\x16\x00\x00\x00"  // id, length 22
                               "\x03\x00\x00\x00"          // three entries
                               "\x00\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00",
                               22);
  EXPECT_EQ(result.output, input + orderChunk);
  EXPECT_EQ(result.output.size(), input.size() + 10 + 4 * 3);
}

TEST(ChunkReplacer, ReplacesEveryTopLevelOrderChunk) {
  const std::string model = OneTriangleFile();
  const std::string extra = Chunk(0x1234, "keep");
  EXPECT_EQ(RunCopy(model + Order({9, 9, 9, 9, 9}), {0, 2, 1}).output, model + Order({0, 2, 1}));
  // Both old order chunks go, even the empty one, and the single new one comes last, after the
  // unrelated chunk that stood between them.
  EXPECT_EQ(RunCopy(model + Order({5}) + extra + Order({}), {1}).output, model + extra + Order({1}));
}

TEST(ChunkReplacer, CopiesDataInBlocksOf1024Bytes) {
  for (std::size_t size : {std::size_t{1024}, std::size_t{1025}}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + 3);
    const std::string input = Chunk(0x4D4D, data);
    Rewrite result = RunCopy(input, {});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.output, input + Order({}));
    const std::vector<std::size_t> blocks =
        size == 1024 ? std::vector<std::size_t>{6, 1024} : std::vector<std::size_t>{6, 1024, 1};
    // Only the leading writes are compared: the header of 6 bytes, then the data blocks. The order
    // chunk's writes follow them, and their sizes are left open.
    const std::vector<std::size_t> copy(result.writes.begin(), result.writes.begin() + blocks.size());
    EXPECT_EQ(copy, blocks);
  }
}

TEST(ChunkReplacer, ATopLevelIdOfZeroEndsTheCopy) {
  const std::string model = OneTriangleFile();
  // The zero chunk is well formed, 6 header bytes and 6 of data, so it is the id alone that stops
  // the copy and drops the chunk after it.
  Rewrite result = RunCopy(model + ChunkWithLength(0, 12, "zeros!") + Chunk(0x1234, "lost"), {0});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.output, model + Order({0}));
}

// One to five bytes after the last whole chunk hold no header: they end the
// copy as the end of the input does, and the order chunk follows.
TEST(ChunkReplacer, AStrayTailTooShortForAHeaderIsDropped) {
  const std::string model = OneTriangleFile();
  for (std::size_t tail = 1; tail < ChunkReplacer::HEADER_SIZE; ++tail) {
    SCOPED_TRACE(tail);
    // The first two bytes match an order chunk's id, yet without a complete header they must not
    // be taken for one.
    Rewrite result = RunCopy(model + std::string("\x4E\x4E\x4D\x4D\x01", tail), {0, 2, 1});
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.inputBroken);
    EXPECT_EQ(result.output, model + Order({0, 2, 1}));
  }
}

TEST(ChunkReplacer, BrokenInputStopsWithoutWritingUnreadBytes) {
  const std::string model = OneTriangleFile();
  struct Case {
    const char* name;
    std::string input;
    std::string written;
  };
  // In the first case the header promises 1994 data bytes and 1500 arrive; those are written with
  // the header unchanged. In the other two nothing of the bad chunk is written, and no case gets a
  // new order chunk.
  const Case cases[] = {
      {"input ends inside a chunk's data", ChunkWithLength(0x4D4D, 2000, std::string(1500, 'x')),
       ChunkWithLength(0x4D4D, 2000, std::string(1500, 'x'))},
      {"chunk shorter than its header", model + ChunkWithLength(0x4D4D, 3, "abcdef"), model},
      {"order chunk cut short", model + ChunkWithLength(0x4E4E, 100, "abc"), model},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rewrite result = RunCopy(c.input, {0, 2, 1});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.inputBroken);
    EXPECT_EQ(result.output, c.written);
  }
}

}  // namespace
