/*
 * Carries the owner along a PathCurve, one step per Update. Init loads the control points, builds
 * the curve and sets the rate of progress. Update turns frame time into progress, progress into
 * eased distance, distance into a curve parameter through the arc table, and that into a position
 * and a heading. mTableIndex remembers the place in the table between updates, so it goes back to
 * 0 whenever mProgress does.
 */
#include "graphics/PathController.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/Model.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"

namespace {

constexpr uint32_t kVersion = 0;

}  // namespace

PathController::~PathController() {
  if (!mRegistered) return;
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->RemovePathController(this);
}

template <class A>
void PathController::Fields(A& a) {
  a("MaxVelocity", MaxVelocity);
  a("FacingDir", FacingDir);
  a("PathFile", PathFile);
}

void PathController::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void PathController::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void PathController::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void PathController::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void PathController::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

void PathController::ReadPathFile() {
  XMLReader reader;
  reader.Open(PathFile);
  reader.Read("Points", mControlPoints);
  reader.Close();
}

void PathController::Init() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  // Init runs again on every SetOwner; the flag keeps the controller from joining the list twice.
  if (graphics && !mRegistered) {
    graphics->AddPathController(this);
    mRegistered = true;
  }
  mProgress = 0.0f;
  mTableIndex = 0;
  mControlPoints.clear();
  if (!PathFile.empty()) ReadPathFile();
  mCurve.Build(mControlPoints);
  mModel = mOwner ? static_cast<Model*>(mOwner->GetComponent(Model::kCompID)) : nullptr;
  mDirection = FacingDir;
  // A run takes TotalLength / MaxVelocity: at length 50 and velocity 10 the rate is 0.2, so
  // progress reaches 1 after 5 units of frame time.
  mProgressRate = mCurve.IsValid() ? MaxVelocity / mCurve.TotalLength() : 0.0f;
  mMoving = false;
}

void PathController::Update(float frameTime) {
  if (!mMoving) return;
  mProgress += frameTime * mProgressRate;
  if (mProgress > 1.0f) {
    mProgress = 0.0f;
    mTableIndex = 0;
  }
  float s = PathCurve::Distance(mProgress);
  mVelocityFactor = PathCurve::Velocity(mProgress);
  if (mModel) mModel->SetAnimationSpeed(mVelocityFactor);
  Vector3 position = mCurve.At(mCurve.Lookup(s, mTableIndex));
  if (s + kLookAhead <= 1.0f) {
    // The look-ahead searches with a copy of the index. Lookup never steps back, so moving
    // mTableIndex itself would put the next position search too far along the table.
    uint32_t ahead = mTableIndex;
    Vector3 toward = mCurve.At(mCurve.Lookup(s + kLookAhead, ahead)) - position;
    // Where the curve stands still the heading stays.
    if (toward.LengthSquared() > 0.0f) mDirection = toward.GetNormalized();
  }
  if (PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr) {
    positional->Position = position;
    positional->Orientation = Quaternion::RotationBetween(mDirection, FacingDir);
  }
}
