#include "ai/Traveler.h"

#include <cmath>

#include "ai/AIZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

namespace {

const char* const kBezier = "bezier";

float FrameTime() {
  CoreEngine* core = CoreEngine::Instance();
  return core ? static_cast<float>(core->GetFrameTimer().GetFrameTime()) : 0.0f;
}

}  // namespace

Traveler::~Traveler() {
  if (!mJoined) return;
  if (AIZaxel* ai = AIZaxel::Instance()) ai->RemoveTraveler(this);
}

template <class A>
void Traveler::Fields(A& a) {
  a("points", points);
  a("speed", speed);
  a("cycle", cycle);
  a("dist", dist);
  a("endFunc", endFunc);
  a("interpType", interpType);
  a("interpDepth", interpDepth);
}

void Traveler::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void Traveler::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Traveler::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void Traveler::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void Traveler::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

void Traveler::Init() {
  if (!mJoined) {
    if (AIZaxel* ai = AIZaxel::Instance()) {
      ai->AddTraveler(this);
      mJoined = true;
    }
  }
  if (interpType != kBezier) return;
  for (int32_t pass = 0; pass < interpDepth; ++pass) {
    if (!Subdivide()) break;
  }
}

bool Traveler::Subdivide() {
  const size_t n = points.size();
  if (n < 2) return true;
  if (2 * n - 1 > kMaxPoints) return false;
  std::vector<Vector3> level = points;
  points.resize(2 * n - 1);
  // Level m has n - m points: its first goes to position m, its last to
  // position 2n - 2 - m; both halves meet in the curve's midpoint.
  for (size_t m = 0; m < n; ++m) {
    points[m] = level[0];
    points[2 * n - 2 - m] = level[n - 1 - m];
    for (size_t j = 0; j + 1 < n - m; ++j) level[j] = (level[j] + level[j + 1]) * 0.5f;
  }
  return true;
}

bool Traveler::PointAlong(float distance, Vector3& point, float& length) const {
  float acc = 0.0f;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3 segment = points[i + 1] - points[i];
    const float s = segment.Length();
    if (acc + s > distance) {
      point = points[i] + segment.GetNormalized() * (distance - acc);
      return true;
    }
    acc += s;
  }
  length = acc;
  return false;
}

void Traveler::Update() {
  if (dist < 0.0f || points.size() < 2) return;
  PositionalCog* owner = mOwner ? mOwner->GetPositional() : nullptr;
  if (!owner) return;
  dist += FrameTime() * speed;
  Vector3 point;
  float length = 0.0f;
  if (PointAlong(dist, point, length)) {
    owner->Position = point;
    return;
  }
  if (!cycle) {
    owner->Position = points.back();
    if (!endFunc.empty()) owner->CallFunction(endFunc);
    dist = -1.0f;
    return;
  }
  if (!(length > 0.0f)) {
    // Every point in one place: nowhere to go.
    owner->Position = points.front();
    dist = 0.0f;
    return;
  }
  // Whole laps are dropped. The owner goes on from the start with what is
  // left, but in this frame it is shown on the closing segment from the
  // last point back to the first while the rest is shorter than that.
  dist = std::fmod(dist, length);
  const Vector3 closing = points.front() - points.back();
  const float closingLength = closing.Length();
  if (closingLength > dist) {
    owner->Position = points.back() + closing.GetNormalized() * dist;
  } else if (PointAlong(dist - closingLength, point, length)) {
    owner->Position = point;
  } else {
    owner->Position = points.back();
  }
}
