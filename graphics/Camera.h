#pragma once
// The Camera component ("Camera", CompID 5): eye, look-at point and up
// vector, the projection settings, and what each Update derives from them:
// view, projection, inverse view, billboard and the six frustum planes.

#include "platform/d3dx9/D3DX9Math.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

struct FrustumPlane {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

class Camera : public Component {
 public:
  static constexpr uint32_t kCompID = 5;

  Camera();
  // A camera that goes leaves the graphics module's active and culling
  // slots, where it may still be.
  ~Camera() override;
  Camera(const Camera&) = default;
  Camera& operator=(const Camera&) = default;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Derives the direction and basis from the loaded vectors.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Camera"; }

  // Makes this the graphics module's active camera.
  void Activate();
  void LookAt(const Vector3& eye, const Vector3& lookAt, const Vector3& up);
  // Moves the eye; the look-at point follows along the same direction.
  void SetPosition(float x, float y, float z);
  void MoveForward(float distance);
  // A positive distance moves to the right.
  void Strafe(float distance);
  // Turns the up vector and direction by the matrix (as points).
  void MouseLook(const d3dx9::D3DXMATRIX& rotation);
  // The free look of the mouse, a third of a degree a count: up and down
  // (dy) about the camera's right, then left and right (dx) about the
  // world's up. No count, no turn.
  void MouseLookBy(int32_t dx, int32_t dy);
  // View, inverse view, billboard, projection and frustum planes.
  void Update();
  // True when the sphere lies outside the frustum.
  bool SphereCulled(float x, float y, float z, float radius) const;
  // True when the axis-aligned box lies outside the frustum.
  bool BoxCulled(float cx, float cy, float cz, float hx, float hy, float hz) const;

  enum Plane { kLeft, kRight, kBottom, kTop, kFar, kNear, kPlaneCount };
  enum Slope { kSlopeLeft, kSlopeRight, kSlopeTop, kSlopeBottom, kSlopeCount };

  d3dx9::D3DXMATRIX mView;
  d3dx9::D3DXMATRIX mProjection;
  d3dx9::D3DXMATRIX mBillboard;
  d3dx9::D3DXMATRIX mInverseView;
  bool mActive = false;
  FrustumPlane mPlanes[kPlaneCount];
  Vector3 EyePoint;
  Vector3 LookatPoint;
  Vector3 UpVector;
  Vector3 mDirection;
  Vector3 mTrueUp;
  Vector3 mLeft;
  Vector3 mRight;
  // The culling frustum's sides: a vertical view of pi/4 at 4:3, whatever
  // FOV and AspectRatio say.
  float mSlopes[kSlopeCount];
  float NearPlane = 1.0f;
  float FarPlane = 1000.0f;
  float AspectRatio = 4.0f / 3.0f;
  float FOV = 0.7853982f;
  float ZoomLevel = 0.0f;
  // Set by a cog that drives its own camera; no render step reads them.
  bool mModeFlags[2] = {false, false};

 private:
  void ComputeBasis();
};
