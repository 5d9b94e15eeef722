#pragma once
// The PathController component ("PathController", CompID 425): while set
// moving, it carries its owner along a smooth curve through the control
// points of its path file, with an eased speed profile, turning the owner
// to face along the curve, and then starts the run over. The graphics
// module updates every path controller once a frame.

#include <string>
#include <vector>

#include "graphics/PathCurve.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class Model;

class PathController : public Component {
 public:
  static constexpr uint32_t kCompID = 425;
  // How far ahead (in normalised distance) the heading looks.
  static constexpr float kLookAhead = 0.02f;

  PathController() = default;
  // Leaves the graphics module's list.
  ~PathController() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "PathController"; }

  // Joins the graphics module, reads the path file and builds the curve;
  // stopped.
  void Init();
  void Update(float frameTime);
  Vector3 CurveAt(float u) const { return mCurve.At(u); }
  // Nothing in the data starts a controller; its owner does. A controller
  // without a curve never moves.
  void SetMoving(bool moving) { mMoving = moving && mCurve.IsValid(); }

  bool IsMoving() const { return mMoving; }
  float GetProgress() const { return mProgress; }
  float GetVelocityFactor() const { return mVelocityFactor; }
  const Vector3& GetDirection() const { return mDirection; }
  const PathCurve& GetCurve() const { return mCurve; }
  const std::vector<Vector3>& GetControlPoints() const { return mControlPoints; }

  std::string PathFile;
  float MaxVelocity = 10.0f;
  Vector3 FacingDir{0.0f, 0.0f, 1.0f};

 private:
  void ReadPathFile();

  Model* mModel = nullptr;
  std::vector<Vector3> mControlPoints;
  PathCurve mCurve;
  float mProgress = 0.0f;
  uint32_t mTableIndex = 0;
  bool mMoving = false;
  float mVelocityFactor = 0.0f;
  Vector3 mDirection;
  float mProgressRate = 0.0f;
  bool mRegistered = false;
};
