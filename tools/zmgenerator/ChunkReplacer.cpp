/*
 * Copies a chunk file while dropping or adding chunks, and puts the result in place only once it
 * is complete. OpenFile directs the output to a temporary file, and Commit renames that over the
 * real name; without a Commit the destructor deletes it and an existing output stays untouched.
 * PeekChunk reads a header, after which exactly one of SkipChunk or RemoveChunk must consume the
 * data before the next peek. WriteDistanceMap runs this loop and leaves the Commit to its caller.
 */
#include "tools/zmgenerator/ChunkReplacer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <ostream>

#include "tools/zmgenerator/ByteOrder.h"
#include "tools/zmgenerator/ChunkIds.h"

static_assert(ChunkReplacer::HEADER_SIZE == kChunkHeaderSize);

namespace {

constexpr int kTemporaryNameTries = 100;

// Creates a file of a name not yet taken beside the output, with the
// permissions a new output file would get; empty when none could be made.
std::string CreateTemporaryBeside(const std::string& outputName) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string name =
        outputName + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
    // O_EXCL makes the call fail if the name exists, so another file is never overwritten.
    int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      close(descriptor);
      return name;
    }
    // Only a taken name is worth another try; a missing folder, for example, would fail the same
    // way each time.
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

ChunkReplacer::~ChunkReplacer() { DiscardOutputFile(); }

bool ChunkReplacer::OpenFile(const std::string& inputName, const std::string& outputName) {
  mInputFile.open(inputName, std::ios::binary);
  mOutputName = outputName;
  // A folder of that name could never be replaced by the finished file.
  std::error_code error;
  if (!std::filesystem::is_directory(outputName, error)) {
    mTemporaryName = CreateTemporaryBeside(outputName);
  }
  if (!mTemporaryName.empty()) mOutputFile.open(mTemporaryName, std::ios::binary | std::ios::trunc);
  Attach(mInputFile, mOutputFile);
  // When no temporary file could be made the output was never opened, and is_open reports that
  // here.
  return mInputFile.good() && mOutputFile.is_open() && mOutputFile.good();
}

bool ChunkReplacer::Commit() {
  if (mTemporaryName.empty()) return false;
  // Closing flushes the last buffered bytes, so a full disk may show only now; it has to come
  // before the rename.
  mOutputFile.close();
  if (mOutputFile.fail() || std::rename(mTemporaryName.c_str(), mOutputName.c_str()) != 0) {
    DiscardOutputFile();
    return false;
  }
  // The file now has its final name; with the name cleared the destructor has nothing to delete.
  mTemporaryName.clear();
  return true;
}

void ChunkReplacer::DiscardOutputFile() {
  if (mTemporaryName.empty()) return;
  if (mOutputFile.is_open()) mOutputFile.close();
  std::remove(mTemporaryName.c_str());
  mTemporaryName.clear();
}

void ChunkReplacer::Attach(std::istream& input, std::ostream& output) {
  mInput = &input;
  mOutput = &output;
  mInputBroken = false;
}

uint16_t ChunkReplacer::PeekChunk() {
  if (!mInput->good()) return 0;
  char header[HEADER_SIZE];
  mInput->read(header, HEADER_SIZE);
  // At the end of the input, or a tail too short for any chunk: the copy
  // ends there, the tail dropped.
  if (mInput->gcount() < static_cast<std::streamsize>(HEADER_SIZE)) return 0;
  const auto* raw = reinterpret_cast<const uint8_t*>(header);
  mChunkId = bytes::ReadU16(raw);
  const uint32_t length = bytes::ReadU32(raw + 2);
  if (mChunkId == 0) return 0;
  // Tested before the subtraction below, which would wrap to a huge unsigned length.
  if (length < HEADER_SIZE) {
    mInputBroken = true;
    return 0;
  }
  mDataLength = length - HEADER_SIZE;
  return mChunkId;
}

void ChunkReplacer::SkipChunk() {
  // The header was already consumed by PeekChunk, so it is written anew from the stored id and
  // length.
  WriteHeader(mChunkId, mDataLength + HEADER_SIZE);
  char block[kBlockSize];
  uint32_t left = mDataLength;
  while (left > 0) {
    const std::size_t want = left < kBlockSize ? left : kBlockSize;
    mInput->read(block, static_cast<std::streamsize>(want));
    const std::streamsize got = mInput->gcount();
    // On a short read the bytes that did arrive are still written, then the input is marked
    // broken.
    mOutput->write(block, got);
    if (got < static_cast<std::streamsize>(want)) {
      mInputBroken = true;
      return;
    }
    left -= static_cast<uint32_t>(got);
  }
}

void ChunkReplacer::RemoveChunk() {
  mInput->ignore(mDataLength);
  if (mInput->gcount() < static_cast<std::streamsize>(mDataLength)) mInputBroken = true;
}

void ChunkReplacer::WriteHeader(uint16_t id, uint32_t length) {
  std::string bytes;
  bytes::AppendU16(bytes, id);
  bytes::AppendU32(bytes, length);
  WriteBytes(bytes);
}

void ChunkReplacer::Write(int value) { Write(static_cast<unsigned int>(value)); }

void ChunkReplacer::Write(unsigned int value) {
  std::string bytes;
  bytes::AppendU32(bytes, value);
  WriteBytes(bytes);
}

void ChunkReplacer::Write(const vmath::Vector<float, 3>& value) {
  std::string bytes;
  for (int i = 0; i < 3; ++i) bytes::AppendF32(bytes, value[i]);
  WriteBytes(bytes);
}

bool ChunkReplacer::OutputGood() const { return mOutput->good(); }

void ChunkReplacer::WriteBytes(const std::string& bytes) {
  mOutput->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool WriteDistanceMap(const std::vector<int>& order, ChunkReplacer& replacer) {
  // Steps over whole chunks, so only an order chunk at the outermost level is dropped; nested ones
  // are copied with their parent.
  for (uint16_t id = replacer.PeekChunk(); id != 0; id = replacer.PeekChunk()) {
    if (id == chunk_id::kVertexOrder) {
      replacer.RemoveChunk();
    } else {
      replacer.SkipChunk();
    }
    if (replacer.InputBroken()) break;
  }
  // Checked after the loop because PeekChunk returns 0 both at the end and for a bad length.
  if (replacer.InputBroken()) return false;
  const auto count = static_cast<unsigned int>(order.size());
  // Header, count and one 4-byte value per index: 3 indices give 12 + 6 + 4 = 22.
  replacer.WriteHeader(chunk_id::kVertexOrder, 4 * count + ChunkReplacer::HEADER_SIZE + 4);
  replacer.Write(count);
  for (int index : order) replacer.Write(index);
  return replacer.OutputGood();
}
