#pragma once
// The unit component ("UnitComp", CompID 301): the unit record of every
// queen, creep and base: its combat figures, boid regeneration, orders, the
// damage it took this frame and its dying state, with pointers to the
// owner's unit interface, flock and positional sound player. It stores
// nothing but its header.

#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "logic/units/UnitAction.h"
#include "zaxel/Component.h"

class BotAction;
class FlockController;
class PlayerInfo;
class SelectComp;
class SoundPlayer3D;
class UnitInterface;

class UnitComp : public Component {
 public:
  static constexpr uint32_t kCompID = 301;
  // mUnitClass values.
  static constexpr int32_t kAggressiveClass = 1;
  static constexpr int32_t kDefensiveClass = 2;
  static constexpr int32_t kIntelligentClass = 3;
  static constexpr int32_t kBaseClass = 4;

  UnitComp();
  // Deletes the running, pending and bot actions.
  ~UnitComp() override;
  UnitComp(const UnitComp&) = delete;
  UnitComp& operator=(const UnitComp&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // Only the header is stored.
  template <class A>
  void Fields(A&) {}
  const char* GetTypeName() const override { return "UnitComp"; }

  void SetUnitInterface(UnitInterface* unit) { mUnitInterface = unit; }
  void SetSoundPlayer(SoundPlayer3D* player) {
    mSoundPlayer = player;
    mHasSound = true;
  }
  void SetFlock(FlockController* flock) {
    mFlockController = flock;
    mHasFlock = true;
  }
  void SetInvulnerable(bool invulnerable) { mInvulnerable = invulnerable; }

  // The per-frame step the game controller runs during a match: the order
  // hand-over, the running action, the unit's own update, regeneration and
  // this frame's damage; for a dying unit the count-down to its removal.
  void Update();
  // Queues the action for the next update. An idle already pending stays
  // (the action is dropped), so a Stop wins over later orders of a frame.
  void SetAction(std::unique_ptr<UnitAction> action);
  // The hand-over: the pending action replaces the running one unless the
  // running one is the same.
  void StepAction();
  // Marks the unit dying; delay seconds later it asks "Game" to remove it.
  void Die(float delay);
  // Damage for this frame; the same attacker again replaces its amount.
  void AddDamage(float amount, uint32_t attacker) { mDamageTaken[attacker] = amount; }
  // Group 1's boids back to the swarm; its attach list dropped.
  void Release();
  // The record of the player owning the unit (by its select component).
  PlayerInfo* GetOwnerPlayer() const;
  // The owner's player number (0 without a select component).
  int32_t GetOwnerPlayerNumber() const;
  uint32_t GetOwnerID() const;
  // Entries in group 1's attach list: the resources the unit carries.
  int32_t GetAttachedCount() const;
  // The flock's boids now, 0 without a flock.
  int32_t GetBoidCount() const;
  void SetNaniteMode(bool on);
  // The hover text of the hovered unit.
  void ShowHoverInfo(SelectComp* hovered);
  // Plays the sound on the owner's sound player, when it has one.
  void PlaySound(const char* nickname) const;

  // The regeneration clock every unit below its maximum advances.
  static float& RegenClock();

  float mPower3 = 0.0f;
  float mPower2 = 0.0f;
  float mPower1 = 0.0f;
  float mDamage = 5.0f;
  float mDamagePeriod = 4.0f;
  int32_t mValue = 0;
  float mRegenInterval = 3.0f;
  float mSpeed = 0.0f;
  int32_t mMaxBoids = 100;
  float mStrength = 1.0f;
  bool mInvulnerable = false;
  float mTransferRate = 0.0f;
  int32_t mUnitClass = kBaseClass;
  UnitInterface* mUnitInterface = nullptr;
  std::list<uint32_t> mAssailants;
  bool mHasSound = false;
  SoundPlayer3D* mSoundPlayer = nullptr;
  bool mHasFlock = false;
  FlockController* mFlockController = nullptr;
  bool mNaniteMode = false;
  float mBuildProgress = 0.0f;
  float mBuildTime = 3.0f;
  std::unique_ptr<UnitAction> mAction;
  // The bots' copy of the unit's current bot action.
  std::unique_ptr<BotAction> mBotAction;
  float mBotImportance = 0.0f;
  bool mDying = false;
  float mDeathTimer = 0.0f;
  std::map<uint32_t, float> mDamageTaken;
  std::unique_ptr<UnitAction> mPendingAction;

 private:
  void UpdateAlive(float frameTime);
  void UpdateDying(float frameTime);
  void Regenerate(float frameTime);
};
