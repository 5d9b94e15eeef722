#pragma once
// The steering of the flock states: weighted behaviours that each give a
// force for a boid position, and the limited turn of a heading toward the
// summed direction. The forces are not normalised before weighting, so seek
// forces grow with the distance to their target.

#include <memory>
#include <vector>

#include "zaxel/ZaxelMath.h"

class SteeringBehaviour {
 public:
  explicit SteeringBehaviour(float weight_) : weight(weight_) {}
  virtual ~SteeringBehaviour() = default;
  virtual Vector3 Calculate(const Vector3& position) = 0;

  float weight;
};

using BehaviourList = std::vector<std::unique_ptr<SteeringBehaviour>>;

// A seek whose values the state changes between boids.
struct SeekRecord {
  float r2 = 0.0f;
  float f = 1.0f;
  Vector3 target;
};

// (target - position) x f inside the radius (r2 0: everywhere).
class SeekInRadius : public SteeringBehaviour {
 public:
  SeekInRadius(float r2, float f, const Vector3& target, float weight)
      : SteeringBehaviour(weight), mRecord{r2, f, target} {}
  Vector3 Calculate(const Vector3& position) override;
  static Vector3 Seek(const SeekRecord& record, const Vector3& position);

 private:
  SeekRecord mRecord;
};

// SeekInRadius on a record owned by the state, read at each Calculate.
class SharedSeek : public SteeringBehaviour {
 public:
  SharedSeek(const SeekRecord* record, float weight) : SteeringBehaviour(weight), mRecord(record) {}
  Vector3 Calculate(const Vector3& position) override {
    return SeekInRadius::Seek(*mRecord, position);
  }

 private:
  const SeekRecord* mRecord;
};

// (target - position) x f at or beyond the radius.
class SeekOutsideRadius : public SteeringBehaviour {
 public:
  SeekOutsideRadius(float r2, float f, const Vector3& target, float weight)
      : SteeringBehaviour(weight), mR2(r2), mF(f), mTarget(target) {}
  Vector3 Calculate(const Vector3& position) override;
  void SetTarget(const Vector3& target) { mTarget = target; }

 private:
  float mR2;
  float mF;
  Vector3 mTarget;
};

// A new random vector, each component uniform in [-1, 1].
class Jitter : public SteeringBehaviour {
 public:
  explicit Jitter(float weight) : SteeringBehaviour(weight) {}
  Vector3 Calculate(const Vector3& position) override;
};

struct FloorRecord {
  float limit = 0.0f;
  Vector3 point;
  Vector3 normal{0.0f, 1.0f, 0.0f};
};

// The floor's normal while the boid is below the limit above the floor.
class HeightFloor : public SteeringBehaviour {
 public:
  HeightFloor(const FloorRecord& floor, float weight) : SteeringBehaviour(weight), mFloor(floor) {}
  Vector3 Calculate(const Vector3& position) override;

 private:
  FloorRecord mFloor;
};

// normalise(sum of weight x force); a zero sum stays zero.
Vector3 SumBehaviours(const BehaviourList& list, const Vector3& position);

// The sine and cosine tables of the turn: 1024 entries over a full turn,
// to six decimal places. An angle is looked up at the truncated index,
// wrapped to the low ten bits, so angles wrap at 2 pi.
constexpr int kTurnTableSize = 1024;
int TurnTableIndex(float angle);
float TableSin(float angle);
float TableCos(float angle);

// The heading turned toward desired by at most maxAngle, its length kept;
// desired itself when it is within maxAngle. A zero desired keeps the heading.
Vector3 TurnToward(const Vector3& desired, const Vector3& heading, float maxAngle);
