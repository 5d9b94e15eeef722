#pragma once
// The Follower component ("Follower", CompID 44): keeps its owner at a
// distance from a target cog, first rising to a hover height above the
// terrain when it obeys the terrain. It sets the owner's velocity; the
// owner's Mobile component moves it.

#include <cstdint>

#include "zaxel/Cog.h"
#include "zaxel/Component.h"

class Follower : public Component {
 public:
  static constexpr uint32_t kCompID = 44;

  Follower() = default;
  // Leaves the AI module.
  ~Follower() override;
  Follower(const Follower&) = delete;
  Follower& operator=(const Follower&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Follower"; }

  // Joins the AI module.
  void Init();
  void Update();

  // A new target (null: none); the owner rises again first.
  void SetTarget(Cog* cog);
  void SetSpeed(float value) { speed = value; }
  void SetTargetDist(float value) { targetDist = value; }
  const CogHandle& GetTarget() const { return mTarget; }
  bool HasRisen() const { return mRisen; }

  float speed = 24.0f;
  float targetDist = 20.0f;
  bool obeyTerrain = true;
  float hoverHeight = 25.0f;

 private:
  // True when the owner is still climbing (it does not follow then).
  bool Rise(PositionalCog& owner);

  CogHandle mTarget;
  bool mRisen = false;
  bool mJoined = false;
};
