/*
 * Loads a skinned mesh with its skeleton and clips, poses it each frame and draws it with one
 * method. SetOwner triggers Init, which acquires the assets and checks that mesh, skeleton and
 * effect agree on the bones. Update then advances the clip and rewrites the palette inside
 * mAnimation, and Draw uploads that palette together with the owner's world matrix.
 */
#include "graphics/SkinModel.h"

#include "graphics/BasicGraphicInfo.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/Model.h"
#include "graphics/RenderMethod.h"
#include "graphics/Skeleton.h"
#include "graphics/ZMLoader.h"
#include "graphics/ZMModel.h"
#include "zaxel/Assert.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

using namespace d3dx9;

namespace {

constexpr uint32_t kVersion = 0;
const char kBonesParameter[] = "Bones";

}  // namespace

SkinModel::~SkinModel() {
  if (mMesh) mMesh->Release();
  mMesh = nullptr;
}

// All four stream functions go through this one list, so changing its order or names changes both
// the XML and the binary form.
template <class A>
void SkinModel::Fields(A& a) {
  a("MeshFileName", MeshFileName);
  a("SkelFileName", SkelFileName);
  a("Animations", Animations);
  a("Methods", Group(RenderMethods::kElement, mMethods));
}

void SkinModel::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void SkinModel::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void SkinModel::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void SkinModel::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// Init loads by the streamed file names, so they must be filled in before the owner is set.
void SkinModel::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

void SkinModel::CheckBoneIndices() const {
  if (mBoneCount > kMaxBones) {
    Assert("bones <= kMaxBones", "SkinModel", __LINE__,
           "Skeleton " + SkelFileName + " has " + std::to_string(mBoneCount) +
               " bones; the skinning effect holds " + std::to_string(kMaxBones));
  }
  for (uint32_t s = 0; s < mMesh->SubMeshCount(); ++s) {
    for (const Influence& influence : mMesh->GetSubMesh(s).influences) {
      // Only the low byte of an influence names the bone: 0x0105 means bone 5, which needs a
      // skeleton of at least 6 bones.
      if ((influence.bone & 0xFFu) < mBoneCount) continue;
      Assert("bone < bones", "SkinModel", __LINE__,
             "Mesh " + MeshFileName + " binds a vertex to bone " +
                 std::to_string(influence.bone & 0xFFu) + " of a skeleton of " +
                 std::to_string(mBoneCount));
    }
  }
}

void SkinModel::Init() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics) return;
  if (mOwner) {
    auto* info = static_cast<BasicGraphicInfo*>(mOwner->GetComponent(BasicGraphicInfo::kCompID));
    if (info) info->SetModel(this);
  }
  // A repeated Init gives back the mesh reference it already holds before taking a new one.
  if (mMesh) mMesh->Release();
  ZMLoader loader;
  mMesh = graphics->mModelManager.Acquire(MeshFileName, loader);
  mMesh->LoadSkeleton(SkelFileName);
  mAnimation.Clear();
  for (const std::string& name : Animations) mAnimation.AddAnimationFile(name);
  if (mAnimation.GetAnimationCount() > 0) mAnimation.SetAnimation(0, true);
  Skeleton* skeleton = mMesh->GetSkeleton();
  // Without a skeleton the count is 0, and CheckBoneIndices then stops on the first influence it
  // finds in the mesh. The count must be set before the three calls below that depend on it.
  mBoneCount = skeleton ? skeleton->BoneCount() : 0;
  mAnimation.SetBoneCount(mBoneCount);
  mAnimation.CheckTracks(mBoneCount, MeshFileName);
  CheckBoneIndices();
  mMethods.ResolveAll();
}

void SkinModel::Update(float frameTime) {
  if (!animating || !mMesh || !mAnimation.GetCurrentClip()) return;
  Skeleton* skeleton = mMesh->GetSkeleton();
  if (!skeleton) return;
  mAnimation.Advance(frameTime);
  // The root passed here is not the owner's placement; Draw hands that to the method separately,
  // so moving the owner needs no new palette.
  skeleton->UpdateSkin(D3DXMATRIX(), mAnimation);
}

void SkinModel::Draw(IDirect3DDevice9* device) {
  // GetEntry does no bounds check, so an empty method list has to be caught here.
  if (!mMesh || mMethods.Size() == 0) return;
  RenderMethod* method = mMethods.GetEntry(0).first;
  if (!method) return;
  mWorld = D3DXMATRIX();
  if (PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr) {
    mWorld = Model::BuildMatrix(positional->Position, positional->Orientation);
  }
  method->SetWorld(mWorld);
  method->SetMaterial(mMethods.GetEntry(0).second);
  const auto& palette = mAnimation.GetPalette();
  // With no palette entries the effect's bone array is left untouched.
  if (!palette.empty()) {
    method->GetEffect()->SetMatrixArray(kBonesParameter, palette.data(),
                                        static_cast<uint32_t>(palette.size()));
  }
  method->SetTechnique(mTextures[0].IsSet() ? 1 : 0);
  uint32_t passes = method->Begin();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    method->BeginPass(pass);
    mMesh->Draw();
    method->EndPass();
  }
  method->End();
}
