/*
 * Parses a 3DS image held in memory by walking its nested chunks with one cursor, mPos. Each chunk
 * also counts its own bytesRead, and a parent adds a child's count once the child is finished, so
 * every read is checked against both the chunk and the file. ProcessChunk finds the objects, and
 * ProcessObjectChunk fills the meshes. Fail throws a LoadError, which LoadModel turns into mError
 * and a false result.
 */
#include "tools/zmgenerator/ModelLoader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "tools/zmgenerator/ByteOrder.h"
#include "tools/zmgenerator/ChunkIds.h"

namespace graphics {

namespace {

// Real files nest six levels (main, editor, object, mesh, faces, material);
// the limit only keeps crafted files from exhausting the stack.
constexpr int kMaxChunkDepth = 32;
constexpr std::size_t kVertexBytes = 3 * sizeof(float);
constexpr std::size_t kFaceBytes = 4 * sizeof(uint16_t);  // three indices and the flags
constexpr std::size_t kTexCoordBytes = 2 * sizeof(float);

struct LoadError {
  std::string reason;
};

std::string Hex(uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof(text), "0x%04X", id);
  return text;
}

}  // namespace

// The image lives just for this call, so mData must not be used after it returns; the model
// receives copied values.
bool ModelLoader::LoadModel(const std::string& fileName, Model& model, std::ostream& messages) {
  std::ifstream file(fileName, std::ios::binary);
  mCouldNotOpen = !file;
  if (mCouldNotOpen) {
    messages << "could not open " << fileName << std::endl;
    mError = "could not open " + fileName;
    return false;
  }
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    mError = "could not read " + fileName;
    return false;
  }
  return LoadModel(image.data(), image.size(), model);
}

// Meshes are appended to the model, and a failed load leaves those already read in it, so use the
// model only after a true result.
bool ModelLoader::LoadModel(const uint8_t* data, std::size_t size, Model& model) {
  mData = data;
  mSize = size;
  mPos = 0;
  mModel = &model;
  mCurrMesh = nullptr;
  mError.clear();
  try {
    // This must come before the header is read, because an empty image has no bytes behind mData.
    if (mSize < kChunkHeaderSize) Fail("the file is too short for a chunk header", 0);
    Chunk top;
    top.id = bytes::ReadU16(mData);
    top.length = bytes::ReadU32(mData + 2);
    top.bytesRead = kChunkHeaderSize;
    mPos = kChunkHeaderSize;
    // The length is not compared with the file size here; a top chunk longer than the file fails
    // during the walk, and bytes after its end are ignored.
    if (top.length < kChunkHeaderSize) Fail("chunk " + Hex(top.id) + " is shorter than its header", 0);
    ProcessChunk(top, 1);
    CheckFaceIndices();
  } catch (const LoadError& error) {
    mError = error.reason;
    return false;
  }
  return true;
}

void ModelLoader::ProcessChunk(Chunk& chunk, int depth) {
  if (depth > kMaxChunkDepth) Fail("chunks are nested too deeply", mPos);
  while (chunk.bytesRead < chunk.length) {
    Chunk sub = ReadSubChunkHeader(chunk);
    switch (sub.id) {
      case chunk_id::kEditor:
        ProcessChunk(sub, depth + 1);
        break;
      case chunk_id::kObject:
        // The object's name precedes its sub-chunks, so it has to be consumed before the next
        // header can be read.
        ReadString(sub);
        ProcessObjectChunk(sub, depth + 1);
        break;
      default:
        SkipRest(sub);
        break;
    }
    chunk.bytesRead += sub.bytesRead;
  }
}

void ModelLoader::ProcessObjectChunk(Chunk& chunk, int depth) {
  if (depth > kMaxChunkDepth) Fail("chunks are nested too deeply", mPos);
  while (chunk.bytesRead < chunk.length) {
    Chunk sub = ReadSubChunkHeader(chunk);
    switch (sub.id) {
      case chunk_id::kTriangleMesh:
        mModel->meshes.push_back(std::make_unique<Mesh>());
        // The pointer survives growth of the meshes vector because each mesh is held by a
        // unique_ptr. It stays set after the mesh chunk ends, so later lists go to the latest
        // mesh.
        mCurrMesh = mModel->meshes.back().get();
        ProcessObjectChunk(sub, depth + 1);
        break;
      case chunk_id::kVertexList:
        ReadMeshVerticies(sub);
        break;
      case chunk_id::kFaceList:
        ReadMeshFaces(sub);
        // Whatever follows the face entries is read as sub-chunks, which is where the material
        // chunks are met.
        ProcessObjectChunk(sub, depth + 1);
        break;
      case chunk_id::kFaceMaterial:
        ReadString(sub);
        break;
      case chunk_id::kTexCoords:
        ReadMeshTexCoords(sub);
        break;
      default:
        break;
    }
    // A list chunk may carry bytes after its entries: skip them, so that
    // the parent's loop stays on chunk boundaries.
    SkipRest(sub);
    chunk.bytesRead += sub.bytesRead;
  }
}

ModelLoader::Chunk ModelLoader::ReadSubChunkHeader(Chunk& parent) {
  std::size_t offset = mPos;
  if (parent.length - parent.bytesRead < kChunkHeaderSize) {
    Fail("a chunk header runs past the end of chunk " + Hex(parent.id), offset);
  }
  Chunk sub;
  // The header is taken from the file without touching parent.bytesRead, since sub.bytesRead
  // already includes it and the caller adds that later. Using Take would count it twice.
  const uint8_t* header = TakeFromFile(kChunkHeaderSize);
  sub.id = bytes::ReadU16(header);
  sub.length = bytes::ReadU32(header + 2);
  sub.bytesRead = kChunkHeaderSize;
  if (sub.length < kChunkHeaderSize) Fail("chunk " + Hex(sub.id) + " is shorter than its header", offset);
  // With a parent of length 30 and 6 bytes read, a sub-chunk may be at most 24 long. This keeps
  // bytesRead from passing length, so the unsigned subtractions cannot wrap.
  if (sub.length > parent.length - parent.bytesRead) {
    Fail("chunk " + Hex(sub.id) + " runs past the end of chunk " + Hex(parent.id), offset);
  }
  return sub;
}

void ModelLoader::ReadString(Chunk& chunk) {
  // The text is discarded. A string without a terminating zero fails in Take at the end of the
  // chunk.
  while (*Take(chunk, 1) != 0) {
  }
}

void ModelLoader::ReadMeshVerticies(Chunk& chunk) {
  Mesh& mesh = CurrentMesh(chunk);
  uint16_t count = ReadU16(chunk);
  // One Take checks the whole list before the vector is sized, so a false count fails before any
  // allocation. The later assign replaces a list read earlier for the same mesh.
  const uint8_t* data = Take(chunk, count * kVertexBytes);
  mesh.vertices.assign(count, Vertex{});
  for (Vertex& vertex : mesh.vertices) {
    float x = bytes::ReadF32(data), y = bytes::ReadF32(data + 4), z = bytes::ReadF32(data + 8);
    // The file's z axis is the up axis.
    vertex.position[0] = x;
    // A file position of (1, 2, 3) becomes (1, 3, -2).
    vertex.position[1] = z;
    vertex.position[2] = -y;
    data += kVertexBytes;
  }
}

void ModelLoader::ReadMeshFaces(Chunk& chunk) {
  Mesh& mesh = CurrentMesh(chunk);
  uint16_t count = ReadU16(chunk);
  const uint8_t* data = Take(chunk, count * kFaceBytes);
  mesh.faces.assign(count, Face{});
  for (Face& face : mesh.faces) {
    // Indices are not checked here, because the vertex list may come after the faces;
    // CheckFaceIndices does it once everything is read.
    for (int corner = 0; corner < 3; ++corner) face.indices[corner] = bytes::ReadU16(data + 2 * corner);
    data += kFaceBytes;  // the flags are dropped
  }
}

void ModelLoader::ReadMeshTexCoords(Chunk& chunk) {
  Mesh& mesh = CurrentMesh(chunk);
  // The flag is set even when the list turns out to be empty.
  mesh.hasTexCoords = true;
  uint16_t count = ReadU16(chunk);
  const uint8_t* data = Take(chunk, count * kTexCoordBytes);
  mesh.texCoords.assign(count, TexCoord{});
  for (TexCoord& coord : mesh.texCoords) {
    coord.u = bytes::ReadF32(data);
    coord.v = bytes::ReadF32(data + 4);
    data += kTexCoordBytes;
  }
}

void ModelLoader::SkipRest(Chunk& chunk) { Take(chunk, chunk.length - chunk.bytesRead); }

Mesh& ModelLoader::CurrentMesh(const Chunk& chunk) {
  // The reported offset is the start of the chunk only if nothing but its header has been
  // consumed, so callers must call this before reading any data.
  if (!mCurrMesh) Fail("chunk " + Hex(chunk.id) + " comes before any mesh", mPos - kChunkHeaderSize);
  return *mCurrMesh;
}

void ModelLoader::CheckFaceIndices() const {
  for (std::size_t m = 0; m < mModel->meshes.size(); ++m) {
    const Mesh& mesh = *mModel->meshes[m];
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
      for (int index : mesh.faces[f].indices) {
        // The indices were read as unsigned 16-bit values, so the cast cannot meet a negative one.
        if (static_cast<std::size_t>(index) >= mesh.vertices.size()) {
          throw LoadError{"face " + std::to_string(f) + " of mesh " + std::to_string(m) +
                          " uses vertex " + std::to_string(index) + " of " +
                          std::to_string(mesh.vertices.size())};
        }
      }
    }
  }
}

const uint8_t* ModelLoader::Take(Chunk& chunk, std::size_t count) {
  // Comparing with the bytes left, instead of adding count to bytesRead, avoids overflow, and it
  // also makes the narrowing cast below lossless.
  if (count > chunk.length - chunk.bytesRead) Fail("data runs past the end of chunk " + Hex(chunk.id), mPos);
  const uint8_t* data = TakeFromFile(count);
  chunk.bytesRead += static_cast<uint32_t>(count);
  return data;
}

const uint8_t* ModelLoader::TakeFromFile(std::size_t count) {
  if (count > mSize - mPos) Fail("the file ends inside a chunk", mPos);
  const uint8_t* data = mData + mPos;
  mPos += count;
  return data;
}

uint16_t ModelLoader::ReadU16(Chunk& chunk) { return bytes::ReadU16(Take(chunk, sizeof(uint16_t))); }

void ModelLoader::Fail(const std::string& reason, std::size_t offset) const {
  throw LoadError{reason + " (at byte " + std::to_string(offset) + ")"};
}

}  // namespace graphics
