/*
 * Draws a shared model asset at its owner's place, one method and material per sub-mesh. SetOwner
 * runs Init, which acquires the asset and fits the animation player and the methods to its
 * sub-meshes. On the queued path, Enqueue brings the palette up to date and adds the items, and
 * DrawQueued and DrawShadow later draw one item each. Draw and DrawShadowDirect draw all
 * sub-meshes at once and begin and end the effects themselves. Both paths take their world
 * matrices from the animation palette, which Enqueue updates, and do nothing without an asset.
 */
#include "graphics/Model.h"

#include <cmath>

#include "graphics/BasicGraphicInfo.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/Material.h"
#include "graphics/RenderMethod.h"
#include "graphics/RenderQueue.h"
#include "graphics/ZMLoader.h"
#include "graphics/ZMModel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

using namespace d3dx9;

namespace {

constexpr uint32_t kVersion = 0;
constexpr int kEdgeQuadDeclaration = 2;
const char kShadowMethod[] = "Shadow";

// The bounding circles: 30 segments each, a closing vertex of its own
// colour.
constexpr int kCircleSegments = 30;
constexpr D3DCOLOR kCircleColor = 0x01000101u;
constexpr D3DCOLOR kCircleClosingColor = 0x01000100u;

struct CircleVertex {
  float x, y, z;
  D3DCOLOR color;
};
// This size is the stride given to DrawPrimitiveUP, and the layout must match the position and
// diffuse format set there: 12 bytes and 4 bytes.
static_assert(sizeof(CircleVertex) == 16);

BasicGraphicInfo* GraphicInfoOf(Cog* owner) {
  return owner ? static_cast<BasicGraphicInfo*>(owner->GetComponent(BasicGraphicInfo::kCompID))
               : nullptr;
}

}  // namespace

Model::~Model() {
  if (mModel) mModel->Release();
  mModel = nullptr;
}

// ---- serialization ----

template <class A>
void Model::Fields(A& a) {
  // These names and their order define the saved form. The asset itself is not streamed; Init
  // acquires it again from ModelFileName.
  a("ModelFileName", ModelFileName);
  a("Animations", Animations);
  a("Methods", Group(RenderMethods::kElement, mMethods));
  a("CastShadow", CastShadow);
}

void Model::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void Model::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Model::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void Model::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// ---- set-up ----

void Model::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

void Model::AcquireAsset(const std::string& fileName) {
  // The old asset is given back first, so without a graphics module, or when the new one cannot be
  // acquired, the model is left with none.
  if (mModel) mModel->Release();
  mModel = nullptr;
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics) return;
  ZMLoader loader;
  mModel = graphics->mModelManager.Acquire(fileName, loader);
  if (mModel) mModel->BuildEdgeQuads(graphics->GetDevice());
}

void Model::SetUpAnimation() {
  uint32_t subMeshes = mModel ? mModel->SubMeshCount() : 0;
  mAnimation.Clear();
  // The palette has one matrix per sub-mesh, which is why the drawing code indexes it by sub-mesh.
  mAnimation.SetBoneCount(subMeshes);
  for (const std::string& name : Animations) mAnimation.AddAnimationFile(name);
  if (mModel && mModel->hierarchical) {
    mAnimation.AddAnimation(mModel->GetNodeClip());
    mAnimation.SetAnimation(0, true);
    mAnimation.CheckTracks(subMeshes, ModelFileName);
  }
  // This comes last so that the player ends up stopped whatever the calls above did.
  mAnimation.playing = false;
}

void Model::Init() {
  AcquireAsset(ModelFileName);
  if (!mModel) return;
  if (BasicGraphicInfo* info = GraphicInfoOf(mOwner)) {
    info->SetModel(this);
    info->VisibleRadius = mModel->radius;
  }
  if (PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr) {
    // Attaching the model resets the owner's orientation; Load leaves it alone.
    positional->Orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  }
  SetUpAnimation();
  mMethods.Resolve(mModel->SubMeshCount());
}

void Model::Load(const std::string& fileName) {
  ModelFileName = fileName;
  AcquireAsset(fileName);
  // Without an owner only the name and the asset change. SetOwner runs Init later, which does the
  // rest.
  if (!mModel || !mOwner) return;
  if (BasicGraphicInfo* info = GraphicInfoOf(mOwner)) info->VisibleRadius = mModel->radius;
  // The old asset's node pose clip may have gone with it.
  SetUpAnimation();
  mMethods.Resize(mModel->SubMeshCount());
}

void Model::Select(const Color& color) {
  mHighlight = color;
  mSelected = !mSelected;
}

void Model::Deselect() { mSelected = !mSelected; }

void Model::SetAnimationSpeed(float speed) {
  if (mAnimation.GetAnimationCount() > 0 && mAnimation.GetCurrentClip()) {
    mAnimation.GetCurrentClip()->speed = speed;
  }
}

D3DXMATRIX Model::BuildMatrix(const Vector3& p, const Quaternion& q) { return KeyMatrix(q, p); }

const D3DXMATRIX& Model::PaletteMatrix(uint32_t index) const {
  // The result is a reference, so the fallback for an index beyond the palette has to be static to
  // outlive the call.
  static const D3DXMATRIX kIdentity;
  const auto& palette = mAnimation.GetPalette();
  return index < palette.size() ? palette[index] : kIdentity;
}

// ---- the render queue ----

void Model::Enqueue(float frameTime, uint8_t tag, RenderQueue* queue) {
  if (!mModel) return;
  mWorld = D3DXMATRIX();
  if (PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr) {
    D3DXMATRIX placed = BuildMatrix(positional->Position, positional->Orientation);
    if (mModel->hierarchical) {
      // The player combines the node skeleton with the owner's transform, so it goes in through
      // mWorld. A rigid model leaves mWorld at its default and gets the transform straight into
      // its palette.
      mWorld = placed;
    } else {
      // Every sub-mesh of a rigid model stands where the owner stands.
      for (uint32_t i = 0; i < mAnimation.GetPalette().size(); ++i) {
        mAnimation.SetPaletteEntry(i, placed);
      }
    }
  }
  mAnimation.Update(mModel->GetSkeleton(), frameTime, mWorld);
  // A null queue still advances the animation and the palette; it only adds no items.
  if (!queue) return;
  // The sub-mesh and method counts can differ, so the smaller one limits the loop. With 5
  // sub-meshes and 3 methods, sub-meshes 0 to 2 are queued.
  for (uint32_t i = 0; i < mModel->SubMeshCount() && i < mMethods.Size(); ++i) {
    const RenderMethods::Entry& entry = mMethods.GetEntry(i);
    // A method the library does not know draws nothing.
    if (!entry.first) continue;
    QueueItem* item = queue->TakeItem();
    item->renderable = this;
    item->tag = tag;
    // A sub-mesh without a material is queued with material ID 0 and a null pointer.
    item->materialID = entry.second ? entry.second->GetID() : 0;
    item->material = entry.second;
    item->assetID = mModel->GetID();
    item->subMesh = static_cast<uint16_t>(i);
    item->PassID = entry.first->PassID;
    item->Stages = entry.first->Stages;
    // The item casts a shadow only if both the model and its method allow it.
    item->shadow = CastShadow && entry.first->CastsShadow ? 1 : 0;
    queue->Add(item);
  }
}

void Model::DrawQueued(IDirect3DDevice9* device, RenderMethod* method, QueueItem* item) {
  // The asset may have been replaced by Load since the item was queued, so the sub-mesh index is
  // checked again.
  if (!mModel || item->subMesh >= mModel->SubMeshCount()) return;
  method->SetWorld(PaletteMatrix(item->subMesh));
  method->SetHighlight(mSelected ? &mHighlight : nullptr);
  // There is no technique, Begin or End here, so the caller must have begun the effect and
  // mPassCount must be current.
  for (uint32_t pass = 0; pass < method->mPassCount; ++pass) {
    method->BeginPass(pass);
    mModel->GetSubMesh(item->subMesh).Draw();
    method->EndPass();
  }
}

void Model::SetStreams(IDirect3DDevice9* device, uint16_t assetID, uint16_t subMesh,
                       uint32_t flag) {
  if (mModel && subMesh < mModel->SubMeshCount()) {
    mModel->GetSubMesh(subMesh).SetEdgeQuadStream(device);
  }
}

void Model::DrawShadow(IDirect3DDevice9* device, RenderMethod* shadow, QueueItem* item) {
  if (!mModel || item->subMesh >= mModel->SubMeshCount()) return;
  shadow->SetWorld(PaletteMatrix(item->subMesh));
  for (uint32_t pass = 0; pass < shadow->mPassCount; ++pass) {
    shadow->BeginPass(pass);
    // This call does not bind the edge quads; SetStreams must have bound them for this sub-mesh
    // beforehand.
    mModel->GetSubMesh(item->subMesh).DrawEdgeQuads(device);
    shadow->EndPass();
  }
}

void Model::ApplyMaterial(RenderMethod* method, uint32_t subMesh) {
  if (subMesh < mMethods.Size()) method->SetMaterial(mMethods.GetEntry(subMesh).second);
}

// ---- the direct path ----

void Model::DrawShadowDirect(IDirect3DDevice9* device) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!CastShadow || !mModel || !graphics) return;
  RenderMethod* shadow = graphics->GetMethodLibrary().GetMethod(kShadowMethod);
  // The lookup gives null when the method list has no usable "Shadow" entry, and then no shadow is
  // drawn.
  if (!shadow) return;
  graphics->SetVertexDeclaration(kEdgeQuadDeclaration);
  shadow->SetTechnique(0);
  for (uint32_t i = 0; i < mModel->SubMeshCount(); ++i) {
    SubMesh& subMesh = mModel->GetSubMesh(i);
    shadow->SetWorld(PaletteMatrix(i));
    uint32_t passes = shadow->Begin();
    for (uint32_t pass = 0; pass < passes; ++pass) {
      shadow->BeginPass(pass);
      // Each sub-mesh has its own edge quads, so its stream is bound just before they are drawn.
      subMesh.SetEdgeQuadStream(device);
      subMesh.DrawEdgeQuads(device);
      shadow->EndPass();
    }
    shadow->End();
  }
}

void Model::DrawBoundingCircles(IDirect3DDevice9* device) {
  BasicGraphicInfo* info = GraphicInfoOf(mOwner);
  float r = info ? info->VisibleRadius : 0.0f;
  CircleVertex flat[kCircleSegments + 1], upright[kCircleSegments + 1];
  for (int i = 0; i <= kCircleSegments; ++i) {
    // The segments are 12 degrees each, and 30 of them need 31 vertices. The modulo gives vertex
    // 30 the angle 0, so it falls exactly on vertex 0 and closes the circle.
    float angle = float(i % kCircleSegments) * 2.0f * kPi / float(kCircleSegments);
    D3DCOLOR color = i == kCircleSegments ? kCircleClosingColor : kCircleColor;
    flat[i] = {r * std::cos(angle), 0.0f, r * std::sin(angle), color};
    upright[i] = {r * std::cos(angle), r * std::sin(angle), 0.0f, color};
  }
  // The points are in model space, so the first sub-mesh's matrix carries the circles along with
  // the model.
  device->SetTransform(D3DTS_WORLD, &PaletteMatrix(0));
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->DrawPrimitiveUP(D3DPT_LINESTRIP, kCircleSegments, flat, sizeof(CircleVertex));
  device->DrawPrimitiveUP(D3DPT_LINESTRIP, kCircleSegments, upright, sizeof(CircleVertex));
}

void Model::Draw(IDirect3DDevice9* device) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!mModel) return;
  if (graphics && graphics->bound) DrawBoundingCircles(device);
  // In this mode the method and material of entry 0 draw every sub-mesh, and the other entries are
  // ignored.
  if (mSingleMethod) {
    RenderMethod* method = mMethods.Size() > 0 ? mMethods.GetEntry(0).first : nullptr;
    if (!method) return;
    method->SetTechnique(0);
    method->SetMaterial(mMethods.GetEntry(0).second);
    method->SetWorld(PaletteMatrix(0));
    method->SetHighlight(mSelected ? &mHighlight : nullptr);
    for (uint32_t i = 0; i < mModel->SubMeshCount(); ++i) {
      // The matrix changes per sub-mesh and is set before Begin, so it is in place when the passes
      // start.
      method->SetWorld(PaletteMatrix(i));
      uint32_t passes = method->Begin();
      for (uint32_t pass = 0; pass < passes; ++pass) {
        method->BeginPass(pass);
        mModel->GetSubMesh(i).Draw();
        method->EndPass();
      }
      method->End();
    }
    return;
  }
  for (uint32_t i = 0; i < mModel->SubMeshCount() && i < mMethods.Size(); ++i) {
    RenderMethod* method = mMethods.GetEntry(i).first;
    // An entry whose method was not found is skipped, and the sub-meshes after it are still drawn.
    if (!method) continue;
    method->SetTechnique(0);
    method->SetWorld(PaletteMatrix(i));
    method->SetMaterial(mMethods.GetEntry(i).second);
    method->SetHighlight(mSelected ? &mHighlight : nullptr);
    method->SetEnvironment();
    uint32_t passes = method->Begin();
    for (uint32_t pass = 0; pass < passes; ++pass) {
      method->BeginPass(pass);
      mModel->GetSubMesh(i).Draw();
      method->EndPass();
    }
    method->End();
  }
}
