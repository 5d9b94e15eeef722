#pragma once
// The 3DS reader: builds a Model from the chunks of a 3DS (or ZM) file.
// Malformed input never reads outside the file or a chunk; it makes the load
// fail with a reason.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "tools/zmgenerator/Model.h"

namespace graphics {

class ModelLoader {
 public:
  struct Chunk {
    uint16_t id = 0;
    uint32_t length = 0;     // the whole chunk, header included
    uint32_t bytesRead = 0;  // header included
  };

  // Reads the named file. Prints "could not open " + name to messages when the
  // file cannot be opened. False when it cannot be opened or read; Error() says why.
  bool LoadModel(const std::string& fileName, Model& model, std::ostream& messages);
  // Reads a whole file image from memory.
  bool LoadModel(const uint8_t* data, std::size_t size, Model& model);

  const std::string& Error() const { return mError; }
  // True when the last load failed because the file could not be opened.
  bool CouldNotOpen() const { return mCouldNotOpen; }

 private:
  void ProcessChunk(Chunk& chunk, int depth);
  void ProcessObjectChunk(Chunk& chunk, int depth);
  Chunk ReadSubChunkHeader(Chunk& parent);
  void ReadString(Chunk& chunk);
  void ReadMeshVerticies(Chunk& chunk);
  void ReadMeshFaces(Chunk& chunk);
  void ReadMeshTexCoords(Chunk& chunk);
  void SkipRest(Chunk& chunk);
  Mesh& CurrentMesh(const Chunk& chunk);
  void CheckFaceIndices() const;

  // Consumes count bytes of the input inside chunk and returns them.
  const uint8_t* Take(Chunk& chunk, std::size_t count);
  const uint8_t* TakeFromFile(std::size_t count);
  uint16_t ReadU16(Chunk& chunk);
  [[noreturn]] void Fail(const std::string& reason, std::size_t offset) const;

  const uint8_t* mData = nullptr;
  std::size_t mSize = 0;
  std::size_t mPos = 0;
  Model* mModel = nullptr;
  Mesh* mCurrMesh = nullptr;
  std::string mError;
  bool mCouldNotOpen = false;
};

}  // namespace graphics
