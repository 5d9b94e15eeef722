#pragma once
// A bounded cursor over the bytes of a ZMF file: chunk headers, fields and
// counted arrays, each checked against the current chunk's end (and that
// against the file's end) before it is read. Positions are 64-bit, so no
// Size can wrap them.

#include <cstdint>
#include <string>
#include <vector>

class ZMFReader {
 public:
  struct Chunk {
    uint32_t mark = 0;
    uint32_t size = 0;
    uint64_t start = 0;  // just behind the header
    uint64_t end = 0;    // start + size
  };

  ZMFReader(const std::vector<uint8_t>& bytes, const std::string& name);

  // The next header, which must carry the expected id and end within the
  // file; reads continue inside it.
  Chunk ReadChunkHeader(uint32_t expected);
  // Skips chunks by their Size until one with the wanted id; false when
  // the file ends first (or a chunk of id 0 stands in the way).
  bool FindChunk(uint32_t wanted, Chunk& found);
  // Lets the reads run on to the end of the file (records that follow a
  // chunk's words without a header of their own).
  void ReadToFileEnd() { mLimit = mBytes.size(); }

  uint32_t U32();
  float F32();
  void Bytes(void* out, uint64_t count);
  // A count of elements that must fit in what is left of the chunk.
  uint32_t Count(uint64_t elementSize, const char* what);
  template <class T>
  void Array(std::vector<T>& out, uint32_t count) {
    if (uint64_t(count) * sizeof(T) > Left()) Fail("array fits chunk", "an array runs past its chunk");
    out.resize(count);
    if (count) Bytes(out.data(), uint64_t(count) * sizeof(T));
  }

  uint64_t Left() const { return mLimit - mPosition; }
  uint64_t FileLeft() const { return mBytes.size() - mPosition; }
  // The fatal end of a bad file: its name and what is wrong.
  [[noreturn]] void Fail(const char* expression, const std::string& what) const;

 private:
  const std::vector<uint8_t>& mBytes;
  std::string mName;
  uint64_t mPosition = 0;
  uint64_t mLimit = 0;
};
