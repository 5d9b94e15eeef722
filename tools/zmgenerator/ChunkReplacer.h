#pragma once
// Copies the top-level chunks of a chunk file and appends new ones: a ZM file
// is its 3DS file with any old vertex-order chunk dropped and a new one added.

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/zmgenerator/Vector.h"

class ChunkReplacer {
 public:
  static constexpr uint32_t HEADER_SIZE = 6;
  static constexpr std::size_t kBlockSize = 1024;

  ChunkReplacer() = default;
  ChunkReplacer(const ChunkReplacer&) = delete;
  ChunkReplacer& operator=(const ChunkReplacer&) = delete;
  // Removes the temporary file of an output never committed.
  ~ChunkReplacer();

  // Opens the input for reading and, for the output, a new temporary file
  // beside it; true only when both are good. The output file itself is
  // replaced only by Commit, so a failed run leaves no new file and an old
  // one untouched.
  bool OpenFile(const std::string& inputName, const std::string& outputName);
  // Closes the temporary file and renames it to the output name; false
  // (the temporary file removed) when either fails.
  bool Commit();
  // Works on streams the caller owns instead of files.
  void Attach(std::istream& input, std::ostream& output);

  // The next top-level chunk's id, its header consumed; 0 at the end of the
  // input, for an id of 0, and when fewer bytes are left than a header needs
  // (a stray tail, dropped like the end of the input). A header whose length
  // is shorter than the header itself marks the input broken.
  uint16_t PeekChunk();
  // Copies the current chunk to the output in blocks of kBlockSize bytes.
  // Stops at the end of the input, writing only what was read.
  void SkipChunk();
  // Steps the input over the current chunk's data.
  void RemoveChunk();
  void WriteHeader(uint16_t id, uint32_t length);
  void Write(int value);
  void Write(unsigned int value);
  void Write(const vmath::Vector<float, 3>& value);

  // True when the input ended inside a chunk or held a chunk shorter than its header.
  bool InputBroken() const { return mInputBroken; }
  bool OutputGood() const;

 private:
  void WriteBytes(const std::string& bytes);
  void DiscardOutputFile();

  std::ifstream mInputFile;
  std::ofstream mOutputFile;
  std::string mOutputName;
  std::string mTemporaryName;
  std::istream* mInput = nullptr;
  std::ostream* mOutput = nullptr;
  uint16_t mChunkId = 0;
  uint32_t mDataLength = 0;
  bool mInputBroken = false;
};

// Copies every top-level chunk except vertex-order chunks, then appends the
// vertex-order chunk of order. False when the input was broken (the copy then
// stops where the input did and no order chunk is added) or the output failed.
bool WriteDistanceMap(const std::vector<int>& order, ChunkReplacer& replacer);
