// The shape-mesh reader: the vertex lists of a 3DS file's objects (of a
// file with several, the last one stays) and the top-level vertex-order
// chunk that ZMGenerator adds. The file is read whole and every chunk is
// walked inside its parent's bytes, so no length or count in the file can
// make a read leave it. What a damaged file still holds is kept, and the
// first fault found is reported.

#include <algorithm>
#include <cstring>

#include "ai/DMMesh.h"
#include "platform/win32/Files.h"
#include "zaxel/Console.h"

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
    if (mSize == 0) Fault("the file is empty");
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

  // The first fault found; empty for an intact file.
  const std::string& FirstFault() const { return mFault; }

 private:
  // The bytes of a chunk after its header: [begin, end).
  struct Chunk {
    uint16_t id = 0;
    size_t begin = 0;
    size_t end = 0;
  };

  void Fault(const std::string& what) {
    if (mFault.empty()) mFault = what;
  }

  // The chunk at the offset, cut to the limit; false when no whole header
  // fits. A length shorter than the header counts as the header alone.
  bool ReadHeader(size_t at, size_t limit, Chunk& chunk) {
    if (at >= limit) return false;
    if (limit - at < kHeaderSize) {
      Fault("it ends inside a chunk header");
      return false;
    }
    chunk.id = ReadU16(mData + at);
    const size_t stated = ReadU32(mData + at + 2);
    if (stated < kHeaderSize) Fault("a chunk length is shorter than its header");
    const size_t length = std::max(stated, kHeaderSize);
    chunk.begin = at + kHeaderSize;
    if (length > limit - at) {
      Fault(limit == mSize ? "a chunk runs past the end of the file"
                           : "a chunk runs past the end of the chunk that holds it");
      chunk.end = limit;
    } else {
      chunk.end = at + length;
    }
    return true;
  }

  void ProcessChunk(const Chunk& parent, int depth) {
    Chunk chunk;
    for (size_t at = parent.begin; ReadHeader(at, parent.end, chunk); at = chunk.end) {
      if (chunk.id == kEditor) {
        if (depth < kMaxDepth) {
          ProcessChunk(chunk, depth + 1);
        } else {
          Fault("chunks are nested too deep");
        }
      } else if (chunk.id == kObject) {
        ProcessObjectChunk(SkipName(chunk), depth + 1);
      }
    }
  }

  void ProcessObjectChunk(const Chunk& parent, int depth) {
    if (depth > kMaxDepth) {
      Fault("chunks are nested too deep");
      return;
    }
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
  Chunk SkipName(Chunk chunk) {
    const uint8_t* begin = mData + chunk.begin;
    const uint8_t* end = mData + chunk.end;
    const uint8_t* zero = std::find(begin, end, 0);
    if (zero == end) Fault("an object's name has no end");
    chunk.begin = zero == end ? chunk.end : chunk.begin + static_cast<size_t>(zero - begin) + 1;
    return chunk;
  }

  // Replaces the vertices read before; the file's z axis is the game's y
  // (up) axis: (x, y, z) is held as (x, z, -y).
  void ReadVertices(const Chunk& chunk) {
    if (chunk.end - chunk.begin < 2) {
      Fault("a vertex list has no count");
      return;
    }
    const size_t stored = ReadU16(mData + chunk.begin);
    const size_t present = (chunk.end - chunk.begin - 2) / kVertexSize;
    if (stored > present) Fault(CountFault("a vertex list", stored, present));
    const size_t count = std::min(stored, present);
    mMesh.vertices.resize(count);
    const uint8_t* p = mData + chunk.begin + 2;
    for (size_t i = 0; i < count; ++i, p += kVertexSize) {
      mMesh.vertices[i] = Vector3(ReadF32(p), ReadF32(p + 8), -ReadF32(p + 4));
    }
  }

  // As many entries as the count says and the chunk holds.
  void ReadVertexOrder(const Chunk& chunk) {
    if (chunk.end - chunk.begin < 4) {
      Fault("the vertex order has no count");
      return;
    }
    const size_t stored = ReadU32(mData + chunk.begin);
    const size_t present = (chunk.end - chunk.begin - 4) / kOrderEntrySize;
    if (stored > present) Fault(CountFault("the vertex order", stored, present));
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
    const size_t dropped =
        std::erase_if(mMesh.order, [size](int32_t index) { return index < 0 || index >= size; });
    if (dropped) Fault(std::to_string(dropped) + " order entries index no vertex and were dropped");
  }

  static std::string CountFault(const char* what, size_t stored, size_t present) {
    return std::string(what) + " counts " + std::to_string(stored) + " entries and holds " +
           std::to_string(present);
  }

  const uint8_t* mData;
  size_t mSize;
  DMMesh& mMesh;
  std::string mFault;
};

}  // namespace

DMMesh* DMMeshReader::LoadBytes(const uint8_t* data, size_t size, std::string* fault) {
  auto* mesh = new DMMesh();
  ChunkWalker walker(data, size, *mesh);
  walker.ReadFile();
  if (fault) *fault = walker.FirstFault();
  return mesh;
}

void DMMeshReader::LoadFile(DMMesh*& place, const std::string& fileName) {
  win32::WholeFile file = win32::ReadWholeFile(fileName);
  if (!file) {
    GetConsole().AddLine(fileName + ": " + file.error + "; no mesh");
    return;
  }
  std::string fault;
  place = LoadBytes(file.bytes.data(), file.bytes.size(), &fault);
  if (!fault.empty()) {
    GetConsole().AddLine(fileName + ": " + fault + "; the mesh keeps " +
                         std::to_string(place->vertices.size()) + " vertices and " +
                         std::to_string(place->order.size()) + " order entries");
  }
}
