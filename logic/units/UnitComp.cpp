/*
 * Steps a unit frame by frame and hands it its orders, its damage and its death. SetAction merely
 * parks an order in mPendingAction; the next living Update swaps it in, so the actions' Exit and
 * Enter run inside that unit's own step and not in the caller. AddDamage works the same way:
 * amounts gather in mDamageTaken until Update passes them to the unit interface. Die switches
 * Update to a count-down that ends with Release and a request to "Game" to remove the cog.
 */
#include "logic/units/UnitComp.h"

#include "ai/Bot.h"
#include "ai/FlockController.h"
#include "audio/SoundPlayer.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitInterface.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

namespace {

constexpr uint32_t kVersion = 0;
constexpr int kSwarmGroup = 0;
constexpr int kCoverGroup = 1;

float FrameTime() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mFrameTime : 0.0f;
}

}  // namespace

UnitComp::UnitComp() = default;

UnitComp::~UnitComp() = default;

void UnitComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }

void UnitComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }

void UnitComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }

void UnitComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// One clock serves all units, so regeneration is shared out. With two units below their maximum
// and an interval of 3 seconds, both add their frame time, the clock fills in about 1.5 seconds,
// and the unit whose step fills it gets the boid.
float& UnitComp::RegenClock() {
  static float clock = 0.0f;
  return clock;
}

void UnitComp::Update() {
  const float frameTime = FrameTime();
  if (mDying) {
    UpdateDying(frameTime);
  } else {
    UpdateAlive(frameTime);
  }
}

void UnitComp::UpdateAlive(float frameTime) {
  // The hand-over comes first, so an order queued since the last update already acts in this
  // frame.
  StepAction();
  if (mAction) mAction->Update(*this);
  if (mUnitInterface) mUnitInterface->Update();
  Regenerate(frameTime);
  if (!mDamageTaken.empty() && mUnitInterface) mUnitInterface->TakeDamage(mDamageTaken);
  // Cleared even without an interface, so old damage never piles up. Damage recorded after this
  // point waits for the unit's next Update.
  mDamageTaken.clear();
}

void UnitComp::Regenerate(float frameTime) {
  // A full unit leaves the shared clock as it stands. The flock test must come first, because the
  // pointer is null until SetFlock.
  if (!mHasFlock || mFlockController->GetNumBoids() >= mMaxBoids) return;
  float& clock = RegenClock();
  clock += frameTime;
  if (clock >= mRegenInterval) {
    if (mUnitInterface) mUnitInterface->AddBoids(1);
    // The surplus is dropped: at an interval of 3.0, a clock of 3.01 restarts from 0, not 0.01.
    clock = 0.0f;
  }
}

void UnitComp::UpdateDying(float frameTime) {
  mDeathTimer -= frameTime;
  if (mDeathTimer > 0.0f) return;
  Release();
  Param block(GetOwnerID());
  CoreEngine::Instance()->CallFunction("Game", "Remove", block);
}

void UnitComp::SetAction(std::unique_ptr<UnitAction> action) {
  if (mPendingAction && mPendingAction->GetType() == UnitAction::kIdle) return;
  mPendingAction = std::move(action);
}

void UnitComp::StepAction() {
  if (!mPendingAction) return;
  // Repeating the running order must not exit and re-enter it, which would restart its work.
  if (mAction && mAction->IsSame(*mPendingAction)) {
    mPendingAction.reset();
    return;
  }
  if (mAction) mAction->Exit(*this);
  // The running action's Exit may queue another order; the one taken over
  // is the one pending now.
  mAction = std::move(mPendingAction);
  if (mAction) mAction->Enter(*this);
}

void UnitComp::Die(float delay) {
  mDeathTimer = delay;
  mDying = true;
  // A dying unit's Update no longer reaches StepAction, so the running action gets its Exit here.
  if (mAction) mAction->Exit(*this);
}

void UnitComp::Release() {
  if (!mHasFlock) return;
  mFlockController->MoveBoids(mFlockController->GetGroupCount(kCoverGroup), kSwarmGroup, kCoverGroup);
  mFlockController->DropAllAttach(kCoverGroup);
}

PlayerInfo* UnitComp::GetOwnerPlayer() const {
  LogicZaxel* logic = LogicZaxel::Instance();
  if (!mOwner || !logic || !logic->mGame) return nullptr;
  auto* select = static_cast<SelectComp*>(mOwner->GetComponent(SelectComp::kCompID));
  return select ? &logic->mGame->GetPlayer(select->player) : nullptr;
}

int32_t UnitComp::GetOwnerPlayerNumber() const {
  auto* select = mOwner ? static_cast<SelectComp*>(mOwner->GetComponent(SelectComp::kCompID)) : nullptr;
  return select ? select->player : 0;
}

uint32_t UnitComp::GetOwnerID() const { return mOwner ? mOwner->GetID() : 0; }

int32_t UnitComp::GetAttachedCount() const {
  if (!mHasFlock) return 0;
  AttachList attached;
  mFlockController->GetAttachList(attached, kCoverGroup);
  return static_cast<int32_t>(attached.size());
}

int32_t UnitComp::GetBoidCount() const { return mHasFlock ? mFlockController->GetNumBoids() : 0; }

// Switching on and switching off both set the progress back to zero and the build time to 3.
void UnitComp::SetNaniteMode(bool on) {
  mNaniteMode = on;
  mBuildProgress = 0.0f;
  mBuildTime = 3.0f;
  Param block(GetOwnerID(), on);
  CoreEngine::Instance()->CallFunction("Menu", "NaniteChange", block);
}

void UnitComp::PlaySound(const char* nickname) const {
  // SetSoundPlayer raises the flag even for a null pointer, so both are tested.
  if (mHasSound && mSoundPlayer) mSoundPlayer->Play(nickname);
}
