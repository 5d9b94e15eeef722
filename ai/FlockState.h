#pragma once
// The states of a flock group: each frame the group's state steers every
// boid of the group. One object of each state serves every group of its
// controller that is in it; the behaviour lists are rebuilt within each
// Update. All states do nothing for a group without boids.

#include <vector>

#include "ai/FlockController.h"
#include "ai/Steering.h"

class FlockState {
 public:
  virtual ~FlockState() = default;
  virtual void Enter(FlockInfo& info) {}
  virtual void Update(FlockInfo& info) = 0;

 protected:
  // The game clock's frame time: 0 while paused, or without a core.
  static float FrameTime();
};

// Milling around the owner.
class SwarmState : public FlockState {
 public:
  // Frame times above this are cut to it.
  static constexpr float kMaxStep = 0.1f;
  void Update(FlockInfo& info) override;

 private:
  BehaviourList mBehaviours;
};

// Flying to points on the meshes of the attach list's cogs and holding the
// shape; a cog whose share of boids has arrived is sent "RequestAttach".
class FormState : public FlockState {
 public:
  // Squared distance at which a boid is placed on its point.
  static constexpr float kArrived = 0.01f;
  void Update(FlockInfo& info) override;
  // Sets every boid's target, walking the entries by their values.
  void AssignTargets(FlockInfo& info);

 private:
  BehaviourList mBehaviours;
};

// A copy of an enemy flock's boids, taken once per update, so random
// enemy boids are drawn without walking its lists.
class EnemySnapshot {
 public:
  void Take(FlockController& enemy);
  bool Empty() const { return mBoids.empty(); }
  // A random boid, and whether its group is attacking.
  const Boid* Draw(bool* attacking) const;

 private:
  std::vector<const Boid*> mBoids;
  std::vector<bool> mAttacking;
};

// Diving at the cog of the first attach entry, an enemy flock. One boid per
// frame, in turn, steers with the jittery first list.
class AttackState : public FlockState {
 public:
  void Enter(FlockInfo& info) override;
  void Update(FlockInfo& info) override;
  int GetTurnCounter() const { return mTurnCounter; }

 private:
  int mTurnCounter = 0;
  BehaviourList mListA;
  BehaviourList mListB;
  EnemySnapshot mEnemy;
};

// The owner's Attachable mesh held around the owner, turned toward (or
// spinning about) the enemy of the first attach entry.
class AttackFormationState : public FlockState {
 public:
  void Update(FlockInfo& info) override;
  // The spin angle, one for every flock in this state.
  static float& FormationAngle();

 private:
  BehaviourList mBehaviours;
  EnemySnapshot mEnemy;
  // Kept for frames in which the enemy gives no direction.
  Quaternion mRotation;
};

// Boids launched by LaunchBoids fly straight on.
class HurlBoidState : public FlockState {
 public:
  void Update(FlockInfo& info) override;
};
