/*
 * Keeps a left-handed camera and derives its matrices and culling planes. The moving and turning
 * methods change the points, the direction and the basis at once, but the matrices and planes
 * follow only in Update, so the culling tests answer for the state at the last Update. mDirection
 * is kept beside the two points, and a method that turns the view has to renew it and then call
 * ComputeBasis.
 */
#include "graphics/Camera.h"

#include <cmath>

#include "graphics/GraphicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"

using namespace d3dx9;

namespace {

constexpr uint32_t kVersion = 0;
// The near plane of the culling frustum lies this far from the eye.
constexpr float kCullingNear = 1.0f;

D3DXVECTOR3 ToD3DX(const Vector3& v) { return D3DXVECTOR3(v.x, v.y, v.z); }
Vector3 FromD3DX(const D3DXVECTOR3& v) { return Vector3(v.x, v.y, v.z); }

FrustumPlane PlaneThrough(const Vector3& normal, float d) { return {normal.x, normal.y, normal.z, d}; }

}  // namespace

// tan(pi/8) is about 0.414, the slope of half the vertical angle; times 4/3 it gives 0.552 for the
// sides. Left and bottom are negative, and Update relies on these signs.
Camera::Camera() {
  const float slope = std::tan(kPi / 8.0f);
  mSlopes[kSlopeLeft] = -slope * 4.0f / 3.0f;
  mSlopes[kSlopeRight] = slope * 4.0f / 3.0f;
  mSlopes[kSlopeTop] = slope;
  mSlopes[kSlopeBottom] = -slope;
}

Camera::~Camera() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics) return;
  if (graphics->mCullingCamera == this) graphics->mCullingCamera = nullptr;
  if (graphics->GetActiveCamera() == this) graphics->SetActiveCamera(nullptr);
}

template <class A>
void Camera::Fields(A& a) {
  a("EyePoint", EyePoint);
  a("LookatPoint", LookatPoint);
  a("UpVector", UpVector);
  a("NearPlane", NearPlane);
  a("FarPlane", FarPlane);
  a("AspectRatio", AspectRatio);
  a("FOV", FOV);
  a("ZoomLevel", ZoomLevel);
}

void Camera::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void Camera::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Camera::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void Camera::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void Camera::SetOwner(Cog* owner) {
  mOwner = owner;
  // The arguments refer to the members LookAt assigns, which is harmless because each is assigned
  // to itself.
  LookAt(EyePoint, LookatPoint, UpVector);
}

void Camera::Activate() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->SetActiveCamera(this);
}

// With up (0,1,0) and direction (0,0,1), right becomes (1,0,0) and the true up (0,1,0). UpVector
// may lean towards the direction but must not be parallel to it, or the cross product vanishes.
void Camera::ComputeBasis() {
  mRight = UpVector.Cross(mDirection).GetNormalized();
  mLeft = -mRight;
  mTrueUp = mDirection.Cross(mRight).GetNormalized();
}

void Camera::LookAt(const Vector3& eye, const Vector3& lookAt, const Vector3& up) {
  EyePoint = eye;
  LookatPoint = lookAt;
  UpVector = up;
  mDirection = (LookatPoint - EyePoint).GetNormalized();
  ComputeBasis();
}

// The look-at point ends up one unit from the eye, whatever its distance was before.
void Camera::SetPosition(float x, float y, float z) {
  EyePoint = Vector3(x, y, z);
  LookatPoint = EyePoint + mDirection;
}

void Camera::MoveForward(float distance) {
  Vector3 step = (LookatPoint - EyePoint).GetNormalized() * distance;
  EyePoint += step;
  LookatPoint += step;
}

// Eye and look-at point shift by the same step, so the direction and basis stay valid without
// ComputeBasis.
void Camera::Strafe(float distance) {
  Vector3 right = UpVector.GetNormalized().Cross((LookatPoint - EyePoint).GetNormalized()).GetNormalized();
  EyePoint += right * distance;
  LookatPoint += right * distance;
}

void Camera::MouseLookBy(int32_t dx, int32_t dy) {
  auto radians = [](int32_t counts) { return float(counts) * (1.0f / 3.0f) * (kPi / 180.0f); };
  // The pitch goes first, about the right vector as it stands; MouseLook then renews the basis
  // before the yaw. Three counts make one degree.
  if (dy != 0) {
    D3DXVECTOR3 right(mRight.x, mRight.y, mRight.z);
    D3DXMATRIX pitch;
    D3DXMatrixRotationAxis(&pitch, &right, radians(dy));
    MouseLook(pitch);
  }
  if (dx != 0) {
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX yaw;
    D3DXMatrixRotationAxis(&yaw, &up, radians(dx));
    MouseLook(yaw);
  }
}

void Camera::MouseLook(const D3DXMATRIX& rotation) {
  D3DXVECTOR3 up = ToD3DX(UpVector), direction = ToD3DX(mDirection);
  // TransformCoord treats the vectors as points, so a translation in the matrix would shift them;
  // it should be a pure rotation.
  D3DXVec3TransformCoord(&up, &up, &rotation);
  D3DXVec3TransformCoord(&direction, &direction, &rotation);
  UpVector = FromD3DX(up);
  mDirection = FromD3DX(direction);
  LookatPoint = EyePoint + mDirection;
  ComputeBasis();
}

void Camera::Update() {
  D3DXVECTOR3 eye = ToD3DX(EyePoint), at = ToD3DX(LookatPoint), up = ToD3DX(UpVector);
  D3DXMatrixLookAtLH(&mView, &eye, &at, &up);
  if (!D3DXMatrixInverse(&mInverseView, nullptr, &mView)) mInverseView = D3DXMATRIX();
  mBillboard = mInverseView;
  // Clearing the translation row leaves only the camera's rotation, which turns a quad towards the
  // viewer without moving it.
  mBillboard.m[3][0] = mBillboard.m[3][1] = mBillboard.m[3][2] = 0.0f;
  D3DXMatrixPerspectiveFovLH(&mProjection, FOV, AspectRatio, NearPlane, FarPlane);

  UpVector.Normalize();
  mDirection.Normalize();
  mRight.Normalize();
  const Vector3& e = EyePoint;
  // Scales a side normal to unit length. For the left slope -0.552, k is 0.875 and the normal is
  // 0.875 right plus 0.483 forward. All planes face inwards: a point 10 units straight ahead is
  // 4.83 inside the left one.
  auto k = [](float s) { return 1.0f / std::sqrt(s * s + 1.0f); };
  auto side = [&](const Vector3& normal) { return PlaneThrough(normal, -normal.Dot(e)); };
  float sL = mSlopes[kSlopeLeft], sR = mSlopes[kSlopeRight];
  float sB = mSlopes[kSlopeBottom], sT = mSlopes[kSlopeTop];
  mPlanes[kLeft] = side(mRight * k(sL) + mDirection * (k(sL) * -sL));
  mPlanes[kRight] = side(mRight * -k(sR) + mDirection * (k(sR) * sR));
  mPlanes[kBottom] = side(mTrueUp * k(sB) + mDirection * (k(sB) * -sB));
  mPlanes[kTop] = side(mTrueUp * -k(sT) + mDirection * (k(sT) * sT));
  // The far value is FarPlane minus the depth along the view, and the near value is the depth
  // minus kCullingNear, not NearPlane.
  mPlanes[kFar] = PlaneThrough(-mDirection, mDirection.Dot(e) + FarPlane);
  mPlanes[kNear] = PlaneThrough(mDirection, -(mDirection.Dot(e) + kCullingNear));
}

bool Camera::SphereCulled(float x, float y, float z, float radius) const {
  for (const FrustumPlane& p : mPlanes) {
    float distance = (p.a * x + p.b * y + p.c * z) + p.d / std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (distance <= -radius) return true;
  }
  return false;
}

// The box is given by its centre and half sizes. One plane with the whole box behind it is enough
// to cull, so a box outside near a corner of the frustum can still pass.
bool Camera::BoxCulled(float cx, float cy, float cz, float hx, float hy, float hz) const {
  for (const FrustumPlane& p : mPlanes) {
    float distance = p.a * cx + p.b * cy + p.c * cz + p.d;
    // The half extent of the box along the normal: (0.6, 0, 0.8) with half sizes 1, 2, 3 gives 0.6
    // + 0 + 2.4 = 3.
    float reach = std::fabs(p.a * hx) + std::fabs(p.b * hy) + std::fabs(p.c * hz);
    if (distance <= -reach) return true;
  }
  return false;
}
