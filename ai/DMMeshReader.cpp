// The shape-mesh reader: the vertex lists of a 3DS file's objects (of a
// file with several, the last one stays) and the top-level vertex-order
// chunk that ZMGenerator adds. The file is read whole and every chunk is
// walked inside its parent's bytes, so no length or count in the file can
// make a read leave it.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ai/DMMesh.h"

namespace {

constexpr uint16_t kEditor = 0x3D3D;
constexpr uint16_t kObject = 0x4000;
constexpr uint16_t kTriangleMesh = 0x4100;
constexpr uint16_t kVertexList = 0x4110;
constexpr uint16_t kVertexOrder = 0x4E4E;
// An id and a length that counts these bytes too.
constexpr size_t kHeaderSize = 6;
constexpr size_t kVertexSize = 12;
constexpr size_t kOrderEntrySize = 4;
// Chunks nested deeper than this are skipped, so a file cannot exhaust the
// stack.
constexpr int kMaxDepth = 32;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

float ReadF32(const uint8_t* p) {
  const uint32_t bits = ReadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

class ChunkWalker {
 public:
  ChunkWalker(const uint8_t* data, size_t size, DMMesh& mesh)
      : mData(data), mSize(size), mMesh(mesh) {}

  void ReadFile() {
    Chunk chunk;
    for (size_t at = 0; ReadHeader(at, mSize, chunk); at = chunk.end) {
      if (chunk.id == kVertexOrder) {
        ReadVertexOrder(chunk);
      } else {
        ProcessChunk(chunk, 0);
      }
    }
    DropOrderOutsideVertices();
  }

 private:
  // The bytes of a chunk after its header: [begin, end).
  struct Chunk {
    uint16_t id = 0;
    size_t begin = 0;
    size_t end = 0;
  };

  // The chunk at the offset, cut to the limit; false when no whole header
  // fits. A length shorter than the header counts as the header alone.
  bool ReadHeader(size_t at, size_t limit, Chunk& chunk) const {
    if (at > limit || limit - at < kHeaderSize) return false;
    chunk.id = ReadU16(mData + at);
    const size_t length = std::max<size_t>(ReadU32(mData + at + 2), kHeaderSize);
    chunk.begin = at + kHeaderSize;
    chunk.end = length > limit - at ? limit : at + length;
    return true;
  }

  void ProcessChunk(const Chunk& parent, int depth) {
    Chunk chunk;
    for (size_t at = parent.begin; ReadHeader(at, parent.end, chunk); at = chunk.end) {
      if (chunk.id == kEditor) {
        if (depth < kMaxDepth) ProcessChunk(chunk, depth + 1);
      } else if (chunk.id == kObject) {
        ProcessObjectChunk(SkipName(chunk), depth + 1);
      }
    }
  }

  void ProcessObjectChunk(const Chunk& parent, int depth) {
    if (depth > kMaxDepth) return;
    Chunk chunk;
    for (size_t at = parent.begin; ReadHeader(at, parent.end, chunk); at = chunk.end) {
      if (chunk.id == kTriangleMesh) {
        ProcessObjectChunk(chunk, depth + 1);
      } else if (chunk.id == kVertexList) {
        ReadVertices(chunk);
      }
    }
  }

  // The object's zero-terminated name is read past and not kept.
  Chunk SkipName(Chunk chunk) const {
    const uint8_t* begin = mData + chunk.begin;
    const uint8_t* end = mData + chunk.end;
    const uint8_t* zero = std::find(begin, end, 0);
    chunk.begin = zero == end ? chunk.end : chunk.begin + static_cast<size_t>(zero - begin) + 1;
    return chunk;
  }

  // Replaces the vertices read before; the file's z axis is the game's y
  // (up) axis: (x, y, z) is held as (x, z, -y).
  void ReadVertices(const Chunk& chunk) {
    if (chunk.end - chunk.begin < 2) return;
    const size_t stored = ReadU16(mData + chunk.begin);
    const size_t present = (chunk.end - chunk.begin - 2) / kVertexSize;
    const size_t count = std::min(stored, present);
    mMesh.vertices.resize(count);
    const uint8_t* p = mData + chunk.begin + 2;
    for (size_t i = 0; i < count; ++i, p += kVertexSize) {
      mMesh.vertices[i] = Vector3(ReadF32(p), ReadF32(p + 8), -ReadF32(p + 4));
    }
  }

  // As many entries as the count says and the chunk holds.
  void ReadVertexOrder(const Chunk& chunk) {
    if (chunk.end - chunk.begin < 4) return;
    const size_t stored = ReadU32(mData + chunk.begin);
    const size_t present = (chunk.end - chunk.begin - 4) / kOrderEntrySize;
    const size_t count = std::min(stored, present);
    mMesh.order.resize(count);
    const uint8_t* p = mData + chunk.begin + 4;
    for (size_t i = 0; i < count; ++i, p += kOrderEntrySize)
      mMesh.order[i] = static_cast<int32_t>(ReadU32(p));
  }

  // The order may come from another object than the vertices kept, or from
  // a damaged file: the flocks index vertices with it.
  void DropOrderOutsideVertices() {
    const auto size = static_cast<int64_t>(mMesh.vertices.size());
    std::erase_if(mMesh.order, [size](int32_t index) { return index < 0 || index >= size; });
  }

  const uint8_t* mData;
  size_t mSize;
  DMMesh& mMesh;
};

}  // namespace

DMMesh* DMMeshReader::LoadBytes(const uint8_t* data, size_t size) {
  auto* mesh = new DMMesh();
  ChunkWalker(data, size, *mesh).ReadFile();
  return mesh;
}

void DMMeshReader::LoadFile(DMMesh*& place, const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file.is_open()) return;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  place = LoadBytes(bytes.data(), bytes.size());
}
