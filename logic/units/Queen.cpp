/*
 * Builds a queen out of her components and ties them together. Register makes the components
 * findable by id and the orders callable by name, Init connects the unit to its flock, sounds and
 * interface and starts it idle, and Create gives it the owner, the value and the traits of its
 * type from a spawn record. From then on Update holds her at hover height and drains the orb,
 * while the network methods carry her placement and boid count between machines. The unit keeps
 * pointers to this cog's own members, so it must not outlive the cog.
 */
#include "logic/units/Queen.h"

#include "graphics/Animate.h"
#include "graphics/ZMModel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/UnitPacket.h"
#include "physics/HeightMap.h"
#include "physics/QuadTree.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<Queen> sRegistrar("Queen");

namespace {

// What sets one queen type apart from another. Create copies a row into the unit, the selection,
// the particles and the sounds.
struct TypeInfo {
  const char* displayName;
  int32_t unitClass;
  float power1, power2, power3;
  const char* shotTexture;
  const char* attackSound;
  const char* attack2Sound;
};

// The row number is the variant in the spawn record, which also serves as the animator's mode.
// Creep waves draw it from 0 to 2, so changing the order changes which queen a given number stands
// for.
constexpr TypeInfo kTypes[] = {
    {"Agressive Queen", UnitComp::kAggressiveClass, 2.0f, -2.0f, 0.0f, "Textures/Particles/AGR.png",
     ".//SFX//Shot.ogg", ".//SFX//Shot2.ogg"},
    {"Defensive Queen", UnitComp::kDefensiveClass, -2.0f, 0.0f, 2.0f, "Textures/Particles/DEF.png",
     ".//SFX//Zap1.ogg", ".//SFX//3 Zap.ogg"},
    {"Intelligent Queen", UnitComp::kIntelligentClass, 0.0f, 2.0f, -2.0f, "Textures/Particles/INT.png",
     ".//SFX//Quick Laser1.ogg", ".//SFX//Quick Laser2.ogg"},
};
// Must equal the number of rows in kTypes: Create checks the variant against it before indexing,
// and a larger count would let it read past the end.
constexpr int32_t kTypeCount = 3;

struct SoundInfo {
  const char* nickname;
  const char* file;
  int32_t priority;
  bool looping;
  float loopDuration;
};

// The sounds that are the same for all types, added in Init. "Attack" and "Attack2" differ by
// type, so Create adds them. Code plays a sound by its nickname, as FoldAction does with "Fold",
// so a nickname must match there too.
constexpr SoundInfo kSounds[] = {
    {"NaniteExplode", ".//SFX//Explosion1.ogg", 50, false, -1.0f},
    {"Explode", ".//SFX//Explosion2.ogg", 200, false, -1.0f},
    {"Hover", ".//SFX//LoopUFO.ogg", 10, true, -1.0f},
    {"Gather", ".//SFX//Attachet2.ogg", 25, false, -1.0f},
    {"Building", ".//SFX//Production lineFade.ogg", 10, true, 3.0f},
    {"Transfering", ".//SFX//Control1Sec.ogg", 10, false, -1.0f},
    {"Fold", ".//SFX//FoldZap.ogg", 50, false, -1.0f},
    {"Suicide", ".//SFX//Suicide.ogg", 50, false, -1.0f},
    {"DefenseOrb", ".//SFX//Ability1.ogg", 50, false, -1.0f},
};

constexpr int32_t kAttackSoundPriority = 25;
constexpr int32_t kFreeChannel = -1;
constexpr float kDefaultMinDistance = -1.0f;
// Must not be zero, or MoveAction::Enter would turn a move order straight into idling.
constexpr float kQueenSpeed = 40.0f;
constexpr int32_t kQueenMaxBoids = 200;
constexpr float kAirScalar = 50.0f;
constexpr Color kFriendHighlight{0.0f, 1.0f, 0.0f, 0.6f};
constexpr Color kEnemyHighlight{1.0f, 0.0f, 0.0f, 0.6f};

void AddSound(SoundPlayer3D& player, const char* nickname, const char* file, int32_t priority, bool looping,
              float loopDuration) {
  player.AddSound(nickname, file, priority, kFreeChannel, looping, loopDuration, false, true,
                  kDefaultMinDistance);
}

}  // namespace

// One object for all queens, made at the first call; a change through one queen is seen by the
// others.
Queen::SharedCombat& Queen::Shared() {
  static SharedCombat shared;
  return shared;
}

// Other code reaches these members by component id, as CreepSpawn::Update does for UnitComp, so a
// component left out here would not be found on the cog.
void Queen::Register(CogClass& type) {
  type.AddComponent<&Queen::mNetUpdate>(NetUpdateComp::kCompID);
  type.AddComponent<&Queen::mGraphicInfo>(BasicGraphicInfo::kCompID);
  type.AddComponent<&Queen::mModel>(Model::kCompID);
  type.AddComponent<&Queen::mFlock>(FlockController::kCompID);
  type.AddComponent<&Queen::mBoidRender>(BoidRender::kCompID);
  type.AddComponent<&Queen::mDeadBoids>(DeadBoidComp::kCompID);
  type.AddComponent<&Queen::mTraveler>(Traveler::kCompID);
  type.AddComponent<&Queen::mSound>(SoundPlayer3D::kCompID);
  type.AddComponent<&Queen::mParticles>(ParticleSystem::kCompID);
  type.AddComponent<&Queen::mSelect>(SelectComp::kCompID);
  type.AddComponent<&Queen::mUnit>(UnitComp::kCompID);
  type.AddComponent<&Queen::mAbilityInfo>(AbilityInfo::kCompID);
  type.AddComponent<&Queen::mAir>(AirResistanceComponent::kCompID);
  type.AddComponent<&Queen::mMass>(MassComponent::kCompID);
  type.AddComponent<&Queen::mMobile>(MobileComponent::kCompID);
  type.AddComponent<&Queen::mCollider>(Collider::kCompID);
  type.AddComponent<&Queen::mFriction>(FrictionComponent::kCompID);
  type.AddComponent<&Queen::mAccelerate>(AccelerateComponent::kCompID);
  type.AddComponent<&Queen::mBoundingVolume>(BoundingVolume::kCompID);
  type.AddComponent<&Queen::mQuadTree>(QuadTreeComp::kCompID);
  type.AddComponent<&Queen::mAttachable>(Attachable::kCompID);

  // The strings are what callers use. Renaming one compiles without complaint but cuts off the
  // callers that still use the old name.
  type.AddFunction("OnSelect", &Queen::OnSelect);
  type.AddFunction("OnDeselect", &Queen::OnDeselect);
  type.AddFunction("ConsumeResponse", &Queen::ConsumeResponse);
  type.AddFunction("Create", &Queen::Create);
  // The order is called "Attack" while the method is AttackOrder; Attack on the unit interface is
  // the damage step that SuicideAction calls with an amount and a target.
  type.AddFunction("Attack", &Queen::AttackOrder);
  type.AddFunction("Suicide", &Queen::Suicide);
  type.AddFunction("Move", &Queen::Move);
  type.AddFunction("Gather", &Queen::Gather);
  type.AddFunction("Ability", &Queen::Ability);
  type.AddFunction("UpgradeAbility", &Queen::UpgradeAbility);
  type.AddFunction("UpgradeModifier", &Queen::UpgradeModifier);
  type.AddFunction("Stop", &Queen::Stop);
  type.AddFunction("BuildBase", &Queen::BuildBase);
  type.AddFunction("Transfer", &Queen::Transfer);
  type.AddFunction("UseDefOrb", &Queen::UseDefOrb);
  type.AddFunction("Consume", &Queen::Consume);
  type.AddFunction("Fold", &Queen::Fold);
  type.AddFunction("AddKill", &Queen::AddKill);
  type.AddFunction("TakeDamage", &Queen::TakeDamageFrom);
  type.AddFunction("DoDamage", &Queen::DoDamageTo);
  type.AddFunction("AddBoids", &Queen::AddBoids);
  type.AddFunction("KillBoids", &Queen::KillBoids);
  type.AddFunction("KillAllBoids", &Queen::KillAllBoids);
}

void Queen::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void Queen::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void Queen::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void Queen::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void Queen::Init(uint32_t) {
  mSelect.kind = SelectComp::kQueen;
  // The interface, flock and sound player come before the first action, because actions work
  // through these pointers.
  mUnit.SetUnitInterface(this);
  mUnit.SetFlock(&mFlock);
  mUnit.SetSoundPlayer(&mSound);
  mUnit.SetAction(std::make_unique<IdleAction>());
  mFlock.SetState("swarm", kSwarm);
  // Set up ahead of need: FoldAction moves the swarm into this group and back without creating it.
  mFlock.CreateGroup(kCover);
  mFlock.SetState("form", kCover);
  for (const SoundInfo& sound : kSounds) {
    AddSound(mSound, sound.nickname, sound.file, sound.priority, sound.looping, sound.loopDuration);
  }
  mSound.Play("Hover");
  // Without a loaded model there is no radius to take, so the bounding volume and the quad tree
  // entry stay as they were.
  if (const ZMModel* asset = mModel.GetAsset()) {
    mBoundingVolume.BoundingRadius = asset->radius;
    QuadTree::Update(&mQuadTree, asset->radius);
  }
  mAir.Scalar = kAirScalar;
  mNetUpdate.SetNetUpdate(this);
}

void Queen::Create(SpawnInfo record) {
  mUnit.mValue = record.value;
  mSelect.player = record.player;
  mUnit.mSpeed = kQueenSpeed;
  mUnit.mMaxBoids = kQueenMaxBoids;
  mQueenType = record.variant;

  Animate* animator = Animate::Create("Animate");
  animator->Init(this);
  animator->SetMode(mQueenType);
  mGraphicInfo.AddRenderable(animator);

  // With a variant outside the table the queen still has her owner, value, speed, boid limit and
  // animator, but gets no name, class, powers or attack sounds here.
  if (mQueenType < 0 || mQueenType >= kTypeCount) return;
  const TypeInfo& type = kTypes[mQueenType];
  mSelect.ObjectName = type.displayName;
  mUnit.mUnitClass = type.unitClass;
  mUnit.mPower1 = type.power1;
  mUnit.mPower2 = type.power2;
  mUnit.mPower3 = type.power3;
  mUnit.mTransferRate = 0.0f;
  if (ParticleEmitter* shots = mParticles.GetEmitter(kShotEmitter)) shots->SetTexture(type.shotTexture);
  AddSound(mSound, "Attack", type.attackSound, kAttackSoundPriority, false, -1.0f);
  AddSound(mSound, "Attack2", type.attack2Sound, kAttackSoundPriority, false, -1.0f);
}

void Queen::Update() {
  // The climb rate equals the distance still missing, so she eases into hover height: 8 below it
  // gives 8 upward, 2 above it gives 2 downward. This replaces the vertical part of the velocity
  // and leaves the horizontal part alone.
  Velocity.y = HeightMap::GetHeight(Position.x, Position.z) + kHoverHeight - Position.y;
  LogicZaxel* logic = LogicZaxel::Instance();
  DrainOrb(logic ? logic->mFrameTime : 0.0f);
}

std::string Queen::GetInfoText() {
  std::string owner;
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mGame) {
    owner = logic->mGame->GetPlayer(mSelect.player).name;
  }
  return "Player: " + owner + "\nType: " + mSelect.ObjectName +
         "\nNanites: " + std::to_string(mFlock.GetNumBoids()) + "\nKills: " + std::to_string(mKills) +
         "\nStatus: " + (mUnit.mInvulnerable ? "Invulnerable" : "Vulnerable");
}

NetBuffer Queen::GetNetUpdate() {
  WriteUnitPacket(mNetBuffer, *this, mFlock.GetNumBoids());
  return mNetBuffer;
}

void Queen::SetNetUpdate(NetBuffer& packet) {
  UnitPlacement placement;
  int32_t remote = 0;
  // A packet that cannot be read changes neither placement nor boids.
  if (!ReadUnitPacket(packet, placement, remote)) return;
  ApplyPlacement(*this, placement);
  // The local flock is brought to the sender's count, but a difference of one is let pass. With 50
  // boids here, a remote count of 53 adds 3, 48 kills 2, and 49 or 51 does nothing.
  const int32_t difference = remote - mFlock.GetNumBoids();
  if (difference > 1) {
    AddBoids(difference);
  } else if (difference < -1) {
    KillBoids(-difference);
  }
}

void Queen::OnSelect(int32_t player) {
  bool friendly = player == mSelect.player;
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mGame && !friendly) {
    // Asks the allies of the queen's owner, not those of the player selecting. Without a game,
    // just the owner sees the green highlight.
    friendly = logic->mGame->GetPlayer(mSelect.player).allies.count(player) != 0;
  }
  mModel.Select(friendly ? kFriendHighlight : kEnemyHighlight);
}

void Queen::OnDeselect(int32_t) { mModel.Deselect(); }

// Gathers the paths from the same tables that Init and Create use, so a file in a new row is
// listed without a change here.
std::vector<std::string> Queen::NamedFiles() {
  std::vector<std::string> files;
  for (const TypeInfo& type : kTypes) {
    files.insert(files.end(), {type.shotTexture, type.attackSound, type.attack2Sound});
  }
  for (const SoundInfo& sound : kSounds) files.emplace_back(sound.file);
  return files;
}
