/*
 * Throws resources into the air at intervals, up to a limit of living ones. Each update adds the
 * frame time to a timer, and when that is full it sends a spawn record to the game controller,
 * which makes the resource. The set of living resources is not touched by the update itself: it
 * changes through the named functions "AddRes" and "RemoveRes", so the limit holds only while
 * those calls arrive.
 */
#include "logic/units/ResSpawner.h"

#include "logic/LogicZaxel.h"
#include "logic/units/UnitParts.h"
#include "physics/QuadTree.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<ResSpawner> sRegistrar("ResSpawner");

namespace {

// A new resource starts this many bounding radii above the spawner.
constexpr float kLaunchLift = 1.25f;
// Replaces the upward part of a random unit vector. After scaling by kLaunchSpeed a resource rises
// at 50 and drifts sideways at 25 at most, so it always leaves steeply.
constexpr float kLaunchRise = 2.0f;
constexpr float kLaunchSpeed = 25.0f;
constexpr int32_t kResourceWorth = 25;

}  // namespace

void ResSpawner::Register(CogClass& type) {
  type.AddComponent<&ResSpawner::mMass>(MassComponent::kCompID);
  type.AddComponent<&ResSpawner::mCollider>(Collider::kCompID);
  type.AddComponent<&ResSpawner::mBounds>(BoundingVolume::kCompID);
  type.AddComponent<&ResSpawner::mInfo>(BasicGraphicInfo::kCompID);
  type.AddComponent<&ResSpawner::mQuadTree>(QuadTreeComp::kCompID);
  type.AddComponent<&ResSpawner::mNetUpdate>(NetUpdateComp::kCompID);
  type.AddComponent<&ResSpawner::mModel>(Model::kCompID);
  type.AddComponent<&ResSpawner::mSound>(SoundPlayer3D::kCompID);
  type.AddComponent<&ResSpawner::mParticles>(ParticleSystem::kCompID);
  type.AddComponent<&ResSpawner::mSelect>(SelectComp::kCompID);
  type.AddFunction("OnSelect", &ResSpawner::OnSelect);
  type.AddFunction("OnDeselect", &ResSpawner::OnDeselect);
  type.AddFunction("Create", &ResSpawner::Create);
  type.AddFunction("AddRes", &ResSpawner::AddRes);
  type.AddFunction("RemoveRes", &ResSpawner::RemoveRes);
  type.AddFunction("Update", &ResSpawner::SpawnUpdate);
}

void ResSpawner::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void ResSpawner::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void ResSpawner::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void ResSpawner::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void ResSpawner::Init(uint32_t) {
  // Update needs the bounding radius set here for its launch height.
  FitBoundsToModel(mModel, mBounds, mQuadTree);
  mNetUpdate.SetNetUpdate(this);
}

void ResSpawner::Create(SpawnInfo record) {
  mSelect.player = record.player;
  mSelect.ObjectName = "Resource Spawner";
  mSelect.kind = SelectComp::kResourceSpawner;
}

void ResSpawner::Update() {
  if (static_cast<int32_t>(mResources.size()) >= mMaximum) return;
  mTimer += LogicZaxel::Instance()->mFrameTime;
  // The timer restarts from 0 after a spawn and any overshoot is dropped, so two spawns are never
  // closer than the interval.
  if (mTimer < mInterval) return;
  Vector3 launch = RandomUnitVector();
  launch.y = kLaunchRise;
  // With a radius of 4 the resource starts 5 above the spawner. The random 0 to 3 is its colour,
  // an index into the resource's colour table.
  SpawnInfo record(SpawnInfo::kResource, Position + Vector3(0.0f, kLaunchLift * mBounds.BoundingRadius, 0.0f),
                   0, 0, RandomInt(0, 3), launch * kLaunchSpeed, Orientation);
  record.value = kResourceWorth;
  // Names this spawner as the maker, so that the new resource can be added to its set.
  record.link = static_cast<int32_t>(GetID());
  Param block(record);
  CoreEngine::Instance()->CallFunction("Game", "Create", block);
  mTimer = 0.0f;
}

NetBuffer ResSpawner::GetNetUpdate() {
  mPacket.Clear();
  return mPacket;
}
