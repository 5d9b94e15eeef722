/*
 * Links a cog to the graphics scene. SetOwner registers the component with the graphics module and
 * the destructor takes it out again. In between, Update tests a sphere round the owner's position
 * against the culling camera and passes the parts in view to the scene's lists and the render
 * queue. IntersectRay uses the same position with its own fixed radius.
 */
#include "graphics/BasicGraphicInfo.h"

#include "graphics/Camera.h"
#include "graphics/GraphicsScene.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/ParticleSystem.h"
#include "graphics/Renderable.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"

namespace {

constexpr uint32_t kVersion = 0;

}  // namespace

BasicGraphicInfo::~BasicGraphicInfo() {
  for (GraphicExtra* extra : mExtras) delete extra;
  mExtras.clear();
  if (!mRegistered) return;
  // The graphics module may already be gone at this point, and then there is no list to leave.
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->RemoveGraphicInfo(this);
}

// The key "Visible" carries InView; the next frame overwrites it.
template <class A>
void BasicGraphicInfo::Fields(A& a) {
  a("VisibleRadius", VisibleRadius);
  a("Visible", InView);
}

void BasicGraphicInfo::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void BasicGraphicInfo::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void BasicGraphicInfo::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void BasicGraphicInfo::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// A later call changes the owner without registering twice. If there is no graphics module yet,
// the flag stays false and a later call can still register.
void BasicGraphicInfo::SetOwner(Cog* owner) {
  mOwner = owner;
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (graphics && !mRegistered) {
    graphics->AddGraphicInfo(this);
    mRegistered = true;
  }
}

// Falls back to the origin when there is no owner or it has no position.
Vector3 BasicGraphicInfo::OwnerPosition() const {
  PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr;
  return positional ? positional->Position : Vector3();
}

void BasicGraphicInfo::Update(float frameTime, GraphicsScene& scene) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  Camera* culling = graphics ? graphics->mCullingCamera : nullptr;
  Vector3 position = OwnerPosition();
  // Without a culling camera nothing is in view. InView being true therefore also means graphics
  // is not null, which the block below relies on.
  InView = culling && !culling->SphereCulled(position.x, position.y, position.z, VisibleRadius);
  if (InView) {
    if (mParticles) scene.mVisibleParticles.push_back(mParticles);
    // Hide affects only the model: it is then neither updated nor queued, while particles and
    // boids are still listed.
    if (mModel && Visible && graphics->objs) {
      mModel->Update(frameTime);
      mModel->Enqueue(frameTime, 0, graphics->GetRenderQueue());
      scene.mVisibleRenderables.push_back(mModel);
    }
    if (mBoids) scene.mVisibleBoids.push_back(mBoids);
    for (GraphicExtra* extra : mExtras) extra->Update(frameTime);
  }
  // Particles keep moving out of view, so they have not frozen when the camera returns.
  if (mParticles) mParticles->Update(frameTime);
  for (GraphicExtra* extra : mExtras) extra->Update(frameTime);
}

bool BasicGraphicInfo::IntersectRay(float ox, float oy, float oz, float dx, float dy,
                                    float dz) const {
  Vector3 d(dx, dy, dz), oc = Vector3(ox, oy, oz) - OwnerPosition();
  float a = d.Dot(d);
  float b = 2.0f * d.Dot(oc);
  float k = oc.Dot(oc) - kPickRadius * kPickRadius;
  // Discriminant of the line and sphere equation; 0 is a touch and counts as a hit. With the owner
  // at the origin and direction (0, 0, 1), a start at (0, 0, -20) gives 1600 - 1500 = 100, a hit;
  // a start at (6, 0, -20) gives 1600 - 1644 = -44, a miss. Its sign does not tell whether the
  // sphere lies ahead or behind.
  return b * b - 4.0f * a * k >= 0.0f;
}
