#pragma once
// The Attachable component ("Attachable", CompID 42): the shape mesh a
// flock forms on this cog, held through the AI module's mesh manager, and
// the unit that currently holds the cog.

#include <cstdint>
#include <string>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class DMMesh;

class Attachable : public Component {
 public:
  static constexpr uint32_t kCompID = 42;

  Attachable() = default;
  // Releases the mesh.
  ~Attachable() override;
  Attachable(const Attachable&) = delete;
  Attachable& operator=(const Attachable&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Attachable"; }

  // Acquires the mesh named by MeshFileName; none when the file gives none.
  void Init();
  // Another name swaps the mesh; the current name does nothing.
  void SetMesh(const std::string& name);
  // Null when the file could not be read.
  const DMMesh* GetMesh() const { return mMesh; }

  void SetHolder(uint32_t id) { mHolder = id; }
  // Only the holder itself lets go.
  void ReleaseHolder(uint32_t id) {
    if (mHolder == id) mHolder = 0;
  }
  uint32_t GetHolder() const { return mHolder; }

  // Added to every formation point on this mesh; not streamed.
  Vector3 offset;
  std::string MeshFileName = "DmMeshes/geosphere.3ds";

 private:
  void Acquire();
  void Release();

  DMMesh* mMesh = nullptr;
  uint32_t mHolder = 0;
};
