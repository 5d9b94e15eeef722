/*
 * Walks a byte buffer with one cursor and one limit. Reading a chunk header moves the limit to
 * that chunk's end, and each later field read is checked against it before the cursor advances.
 * The cursor never jumps to a chunk's end after a header read, so callers must consume a body
 * fully before asking for the next header.
 */
#include "graphics/ZMFReader.h"

#include <cstring>

#include "zaxel/Assert.h"

namespace {

constexpr uint64_t kHeaderBytes = 8;

uint32_t Load32(const uint8_t* p) {
  // Each byte is widened before its shift, so a top byte of 0x80 or more cannot reach a sign bit.
  // Bytes 10 02 00 00 give 0x210, or 528.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// The bytes are held by reference, so the caller's vector must outlive the reader and keep its
// size.
ZMFReader::ZMFReader(const std::vector<uint8_t>& bytes, const std::string& name)
    : mBytes(bytes), mName(name), mLimit(bytes.size()) {}

void ZMFReader::Fail(const char* expression, const std::string& what) const {
  Assert(expression, "ZMLoader", __LINE__, "Bad ZMF file " + mName + ": " + what);
}

ZMFReader::Chunk ZMFReader::ReadChunkHeader(uint32_t expected) {
  // The last chunk's limit would block the header behind it, so the limit opens to the file's end
  // first.
  mLimit = mBytes.size();
  if (FileLeft() < kHeaderBytes) Fail("header fits the file", "the file ends before a chunk");
  Chunk chunk;
  chunk.mark = U32();
  chunk.size = U32();
  chunk.start = mPosition;
  chunk.end = chunk.start + chunk.size;
  if (chunk.mark != expected) {
    Assert("c.Mark == chunktype", "ZMLoader", 52, "Not Valid Chunk Type\nIn file " + mName);
  }
  if (chunk.end > mBytes.size()) {
    Fail("chunk end <= file size",
         "chunk " + std::to_string(chunk.mark) + " runs past the end of the file");
  }
  mLimit = chunk.end;
  return chunk;
}

bool ZMFReader::FindChunk(uint32_t wanted, Chunk& found) {
  mLimit = mBytes.size();
  while (FileLeft() >= kHeaderBytes) {
    Chunk chunk;
    chunk.mark = U32();
    chunk.size = U32();
    chunk.start = mPosition;
    chunk.end = chunk.start + chunk.size;
    if (chunk.mark == wanted) {
      if (chunk.end > mBytes.size()) {
        Fail("chunk end <= file size",
             "chunk " + std::to_string(chunk.mark) + " runs past the end of the file");
      }
      mLimit = chunk.end;
      found = chunk;
      return true;
    }
    // An unwanted chunk that overruns the file counts as not found, leaving the message to the
    // caller.
    if (chunk.mark == 0 || chunk.end > mBytes.size()) return false;
    mPosition = chunk.end;  // at least the header further on
  }
  return false;
}

void ZMFReader::Bytes(void* out, uint64_t count) {
  if (count > Left()) Fail("read within chunk", "a field runs past the end of its chunk");
  std::memcpy(out, mBytes.data() + mPosition, count);
  mPosition += count;
}

uint32_t ZMFReader::U32() {
  if (Left() < 4) Fail("read within chunk", "a field runs past the end of its chunk");
  uint32_t value = Load32(mBytes.data() + mPosition);
  mPosition += 4;
  return value;
}

float ZMFReader::F32() {
  uint32_t bits = U32();
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

uint32_t ZMFReader::Count(uint64_t elementSize, const char* what) {
  uint32_t count = U32();
  // The product is taken in 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits and
  // pass.
  if (uint64_t(count) * elementSize > Left()) {
    Fail("count fits chunk",
         std::string(what) + " count " + std::to_string(count) + " does not fit in its chunk");
  }
  return count;
}
