#pragma once
// The SkinModel component ("SkinModel", CompID 600): a skinned ZM model
// whose vertices the skinning effect blends on the graphics card from the
// palette of bone matrices (the effect's "Bones" array). The mesh, the
// skeleton and the clips come from three kinds of ZMF file. It is drawn on
// the direct path only, with the first method and material of its list,
// and casts no shadow.

#include <string>

#include "graphics/AnimationObj.h"
#include "graphics/RenderMethods.h"
#include "graphics/Renderable.h"
#include "graphics/Texture.h"
#include "zaxel/Component.h"
#include "zaxel/XMLValues.h"

class ZMModel;

class SkinModel : public Component, public Renderable {
 public:
  static constexpr uint32_t kCompID = 600;
  // The length of the skinning effect's "Bones" array.
  static constexpr uint32_t kMaxBones = 60;

  SkinModel() = default;
  ~SkinModel() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "SkinModel"; }

  // Mesh, skeleton, clips, palette and methods. A skeleton of more bones
  // than the effect holds, or a vertex bound to a bone the skeleton lacks,
  // is fatal.
  void Init();

  void Draw(d3d9::IDirect3DDevice9* device) override;
  void DrawShadowDirect(d3d9::IDirect3DDevice9* device) override {}
  // Advances the clip and poses the skeleton into the palette.
  void Update(float frameTime) override;

  ZMModel* GetMesh() const { return mMesh; }
  AnimationObj& GetAnimation() { return mAnimation; }
  RenderMethods& GetMethods() { return mMethods; }
  uint32_t GetBoneCount() const { return mBoneCount; }

  std::string MeshFileName;
  std::string SkelFileName;
  SizedList Animations;
  bool animating = true;

 private:
  void CheckBoneIndices() const;

  AnimationObj mAnimation;
  TextureRef mTextures[2];
  ZMModel* mMesh = nullptr;
  RenderMethods mMethods;
  d3dx9::D3DXMATRIX mWorld;
  d3dx9::D3DXMATRIX mSecondMatrix;
  uint32_t mBoneCount = 0;
};
