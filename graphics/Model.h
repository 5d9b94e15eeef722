#pragma once
// The Model component ("Model", CompID 4): draws a ZM model asset at its
// owner's position and orientation, each sub-mesh with its own render
// method and material. Through the render queue it puts one item per
// sub-mesh in the queue each frame it is in view; on the direct path it
// draws itself whole. Hierarchical models animate their parts through the
// node skeleton and the animation player's palette.

#include <string>

#include "graphics/AnimationObj.h"
#include "graphics/RenderMethods.h"
#include "graphics/Renderable.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "zaxel/Color.h"
#include "zaxel/Component.h"
#include "zaxel/XMLValues.h"

class ZMModel;

class Model : public Component, public Renderable {
 public:
  static constexpr uint32_t kCompID = 4;

  Model() = default;
  // Gives back the model, the materials and the animations.
  ~Model() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Model"; }

  // The asset, its edge quads, the owner's graphic info, the animations and
  // the methods.
  void Init();
  // Another asset in place of the current one. Once attached, the player
  // and the methods are fitted to its sub-meshes.
  void Load(const std::string& fileName);
  void Select(const Color& color);
  void Deselect();
  // The current clip's speed, when clips came from animation files.
  void SetAnimationSpeed(float speed);

  // The row-vector transform of a position and an orientation.
  static d3dx9::D3DXMATRIX BuildMatrix(const Vector3& p, const Quaternion& q);

  void Draw(d3d9::IDirect3DDevice9* device) override;
  void DrawShadow(d3d9::IDirect3DDevice9* device, RenderMethod* shadow, QueueItem* item) override;
  void DrawShadowDirect(d3d9::IDirect3DDevice9* device) override;
  void Update(float frameTime) override {}
  void SetStreams(d3d9::IDirect3DDevice9* device, uint16_t assetID, uint16_t subMesh,
                  uint32_t flag) override;
  void ApplyMaterial(RenderMethod* method, uint32_t subMesh) override;
  void Enqueue(float frameTime, uint8_t tag, RenderQueue* queue) override;
  void DrawQueued(d3d9::IDirect3DDevice9* device, RenderMethod* method, QueueItem* item) override;

  ZMModel* GetAsset() const { return mModel; }
  AnimationObj& GetAnimation() { return mAnimation; }
  RenderMethods& GetMethods() { return mMethods; }
  bool IsSelected() const { return mSelected; }
  const Color& GetHighlight() const { return mHighlight; }

  std::string ModelFileName = "Models/SevenTex.3ds";
  SizedList Animations;
  bool mSingleMethod = false;
  bool CastShadow = true;

 private:
  void AcquireAsset(const std::string& fileName);
  // Palette size, animation files, node pose clip; the player stopped.
  void SetUpAnimation();
  const d3dx9::D3DXMATRIX& PaletteMatrix(uint32_t index) const;
  void DrawBoundingCircles(d3d9::IDirect3DDevice9* device);

  bool mSelected = false;
  AnimationObj mAnimation;
  RenderMethods mMethods;
  d3dx9::D3DXMATRIX mWorld;
  d3dx9::D3DXMATRIX mSecondMatrix;
  Color mHighlight{1.0f, 1.0f, 0.0f, 0.6f};
  ZMModel* mModel = nullptr;
};
