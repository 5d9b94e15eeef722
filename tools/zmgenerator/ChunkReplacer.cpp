#include "tools/zmgenerator/ChunkReplacer.h"

#include <istream>
#include <ostream>

#include "tools/zmgenerator/ByteOrder.h"
#include "tools/zmgenerator/ChunkIds.h"

static_assert(ChunkReplacer::HEADER_SIZE == kChunkHeaderSize);

bool ChunkReplacer::OpenFile(const std::string& inputName, const std::string& outputName) {
  mInputFile.open(inputName, std::ios::binary);
  mOutputFile.open(outputName, std::ios::binary | std::ios::trunc);
  Attach(mInputFile, mOutputFile);
  return mInputFile.good() && mOutputFile.good();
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
  const std::streamsize got = mInput->gcount();
  if (got == 0) return 0;  // the end of the input
  if (got < static_cast<std::streamsize>(HEADER_SIZE)) {
    mInputBroken = true;
    return 0;
  }
  const auto* raw = reinterpret_cast<const uint8_t*>(header);
  mChunkId = bytes::ReadU16(raw);
  const uint32_t length = bytes::ReadU32(raw + 2);
  if (mChunkId == 0) return 0;
  if (length < HEADER_SIZE) {
    mInputBroken = true;
    return 0;
  }
  mDataLength = length - HEADER_SIZE;
  return mChunkId;
}

void ChunkReplacer::SkipChunk() {
  WriteHeader(mChunkId, mDataLength + HEADER_SIZE);
  char block[kBlockSize];
  uint32_t left = mDataLength;
  while (left > 0) {
    const std::size_t want = left < kBlockSize ? left : kBlockSize;
    mInput->read(block, static_cast<std::streamsize>(want));
    const std::streamsize got = mInput->gcount();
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
  for (uint16_t id = replacer.PeekChunk(); id != 0; id = replacer.PeekChunk()) {
    if (id == chunk_id::kVertexOrder) {
      replacer.RemoveChunk();
    } else {
      replacer.SkipChunk();
    }
    if (replacer.InputBroken()) break;
  }
  if (replacer.InputBroken()) return false;
  const auto count = static_cast<unsigned int>(order.size());
  replacer.WriteHeader(chunk_id::kVertexOrder, 4 * count + ChunkReplacer::HEADER_SIZE + 4);
  replacer.Write(count);
  for (int index : order) replacer.Write(index);
  return replacer.OutputGood();
}
