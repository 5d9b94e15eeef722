/*
 * A resource that units gather, carry and throw into a base. Creation gives it its colour, worth
 * and model. Its Gatherable component holds the gather state and has this cog as its interface;
 * attaching suspends the resource's own motion and makes it follow the unit, dropping restores
 * that motion, and consuming throws it under gravity. The first contact after the state has become
 * Consumed asks the game to remove it, and a flag keeps that request from being made twice.
 */
#include "logic/units/Resource.h"

#include <iterator>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/UnitPacket.h"
#include "logic/units/UnitParts.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<Resource> sRegistrar("Resource");

namespace {

struct ColourEntry {
  const char* material;
  const char* model;
  const char* objectName;
  const char* displayName;
};

// The index is the colour number carried by spawn records. The first three follow the order of the
// queen types, since a dead queen leaves a resource of its own type's number, and spawners draw
// from all four. Reordering the rows changes both.
constexpr ColourEntry kColours[] = {
    {"Materials/RedRes.xml", "Models/ArgRes.zmf", "AGR Resource", "Agressive Resource"},
    {"Materials/GreenRes.xml", "Models/DefRes.zmf", "DEF Resource", "Defensive Resource"},
    {"Materials/BlueRes.xml", "Models/IntRes.zmf", "INT Resource", "Intelligent Resource"},
    {"Materials/WhiteRes.xml", "Models/OtRes.zmf", "Nanite Resource", "Nanite Resource"},
};

const ColourEntry* ColourOf(int32_t colour) {
  // Null for a number outside the table, so callers must check the result.
  return colour >= 0 && colour < static_cast<int32_t>(std::size(kColours)) ? &kColours[colour] : nullptr;
}

struct SoundEntry {
  const char* nickname;
  const char* file;
  int32_t priority;
};

// The nicknames are what Play is called with, so "Gather" and "Consume" must match the calls in
// Attach and Consume.
constexpr SoundEntry kSounds[] = {
    {"Smash", ".//SFX//Rock Hit1.ogg", 0},   {"Smash2", ".//SFX//Rock Hit2.ogg", 0},
    {"Smash3", ".//SFX//Rock Hit3.ogg", 0},  {"Smash4", ".//SFX//Rock Hit4.ogg", 0},
    {"Gather", ".//SFX//Attachet1.ogg", 25}, {"Consume", ".//SFX//Thwump.ogg", 50},
};

constexpr float kFollowSpeed = 40.0f;
constexpr float kFollowDistance = 20.0f;
constexpr float kThrowLift = 10.0f;
constexpr Color kResourceHighlight{1.0f, 1.0f, 1.0f, 0.6f};
constexpr Color kThrownHighlight{0.0f, 1.0f, 0.0f, 1.0f};

// The result may be null when the id names no living cog.
Cog* CogOfId(uint32_t id) { return CoreEngine::Instance()->GetCogControl().AccessCog(id); }

}  // namespace

void Resource::Register(CogClass& type) {
  type.AddComponent<&Resource::mNetUpdate>(NetUpdateComp::kCompID);
  type.AddComponent<&Resource::mInfo>(BasicGraphicInfo::kCompID);
  type.AddComponent<&Resource::mModel>(Model::kCompID);
  type.AddComponent<&Resource::mSelect>(SelectComp::kCompID);
  type.AddComponent<&Resource::mMass>(MassComponent::kCompID);
  type.AddComponent<&Resource::mMobile>(MobileComponent::kCompID);
  type.AddComponent<&Resource::mCollider>(Collider::kCompID);
  type.AddComponent<&Resource::mFriction>(FrictionComponent::kCompID);
  type.AddComponent<&Resource::mAir>(AirResistanceComponent::kCompID);
  type.AddComponent<&Resource::mAccelerate>(AccelerateComponent::kCompID);
  type.AddComponent<&Resource::mBounds>(BoundingVolume::kCompID);
  type.AddComponent<&Resource::mAttachable>(Attachable::kCompID);
  type.AddComponent<&Resource::mFollower>(Follower::kCompID);
  type.AddComponent<&Resource::mGather>(Gatherable::kCompID);
  type.AddComponent<&Resource::mSound>(SoundPlayer3D::kCompID);
  type.AddComponent<&Resource::mRotate>(RotateComponent::kCompID);
  type.AddComponent<&Resource::mQuadTree>(QuadTreeComp::kCompID);
  type.AddFunction("OnSelect", &Resource::OnSelect);
  type.AddFunction("OnDeselect", &Resource::OnDeselect);
  type.AddFunction("RequestAttach", &Resource::RequestAttach);
  type.AddFunction("Attach", &Resource::AttachByName);
  type.AddFunction("Drop", &Resource::DropByName);
  type.AddFunction("Consume", &Resource::ConsumeByName);
  type.AddFunction("Create", &Resource::Create);
  type.AddFunction("Collide", &Resource::Collide);
  type.AddFunction("CollideObj", &Resource::CollideObj);
}

std::string Resource::GetName() const {
  const ColourEntry* entry = ColourOf(mColour);
  return entry ? entry->displayName : "Unknown Resource";
}

void Resource::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void Resource::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void Resource::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void Resource::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void Resource::Init(uint32_t) {
  mSelect.kind = SelectComp::kResource;
  mGather.SetResourceInterface(this);
  for (const SoundEntry& sound : kSounds) {
    mSound.AddSound(sound.nickname, sound.file, sound.priority, -1, false, -1.0f, false, true, -1.0f);
  }
  FitBoundsToModel(mModel, mBounds, mQuadTree);
  // Uses the radius that the line above has just set, so the order matters.
  mRotate.SetSphereInertia(mBounds.BoundingRadius);
  mNetUpdate.SetNetUpdate(this);
  // A first name from the current colour; Create replaces it with the table's objectName.
  mSelect.ObjectName = GetName();
}

void Resource::Create(SpawnInfo record) {
  mSelect.player = record.player;
  mGather.Worth = record.value;
  mColour = record.variant;
  // The colour is held twice, here and in the gather component, and both must change together.
  mGather.colour = record.variant;
  const ColourEntry* entry = ColourOf(mColour);
  // An unknown colour keeps the player and worth already set but leaves model and name as they
  // were.
  if (!entry) return;
  // Without a loaded model (no graphics, or its file missing) there is no
  // method slot to dress: the colour still holds for the game's rules.
  if (mModel.GetMethods().Size() > 0) mModel.GetMethods().SetMaterial(0, entry->material);
  mModel.Load(entry->model);
  mSelect.ObjectName = entry->objectName;
}

// ---- gathering ----

void Resource::RequestAttach(uint32_t unit) {
  // Only the side that owns the game decides who gets the resource.
  if (!OwnsTheGame()) return;
  LogicZaxel* logic = LogicZaxel::Instance();
  mGather.RequestAttach(unit);
  if (!logic || !logic->mMultiplayer) return;
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (NetController* net = network ? network->FindNetController() : nullptr) {
    // Passes the unit and this resource's id on to the other side, which has to repeat the
    // attachment.
    net->SendFunction("Game", "AttachToRes", Param(unit, GetID()), false);
  }
}

void Resource::Attach(uint32_t unit) {
  mGather.state = GatherState::Attached;
  mAttachable.SetHolder(unit);
  mSound.Play("Gather");
  mFollower.SetSpeed(kFollowSpeed);
  mFollower.SetTarget(CogOfId(unit));
  mFollower.SetTargetDist(kFollowDistance);
  // Saved only once until the next Drop. A second Attach, from another unit say, would otherwise
  // save the zero acceleration and missing gravity set below, and Drop would leave the resource
  // hanging in the air.
  if (!mMotionSaved) {
    mSavedAcceleration = mAccelerate.Accel;
    mSavedGravity = mAccelerate.UseGravity;
    mMotionSaved = true;
  }
  mAccelerate.Accel = Vector3();
  mAccelerate.UseGravity = false;
  Velocity = Vector3();
  // The resource may have been lying still; it has to move again to follow.
  mFlags &= ~kAtRest;
}

void Resource::Follow(uint32_t unit) {
  mFollower.SetTarget(CogOfId(unit));
  // Closes right up to the unit, where Attach keeps a distance of 20.
  mFollower.SetTargetDist(0.0f);
}

void Resource::Drop() {
  mFollower.SetTarget(nullptr);
  // Without an earlier Attach there is nothing to restore, and the current values stay.
  if (mMotionSaved) {
    mAccelerate.Accel = mSavedAcceleration;
    mAccelerate.UseGravity = mSavedGravity;
    mMotionSaved = false;
  }
  Velocity = Vector3();
}

void Resource::Consume(Vector3 point, uint32_t) {
  mFlags &= ~kAtRest;
  mSound.Play("Consume");
  // The throw flies under physics: a follower would hold it at its hover
  // height and it would never meet the base.
  mFollower.SetTarget(nullptr);
  // The whole way to the point becomes the speed, so the throw covers the horizontal distance in
  // about one second. From the origin to (30, 0, 40) it starts at (30, 10, 40) with the lift.
  Velocity = point - Position;
  Velocity.y += kThrowLift;
  // Attach switched gravity off, and without it the throw would not come down.
  mAccelerate.UseGravity = true;
  mModel.Select(kThrownHighlight);
  if (mModel.GetMethods().Size() > 0) mModel.GetMethods().SetMethod(0, kThrownMethod);
}

// ---- contacts ----

void Resource::Collide(Vector3, Vector3, Vector3) {
  // Contacts before the throw change nothing here; the first one after it ends the resource.
  if (mGather.state == GatherState::Consumed) RemoveThrown();
}

void Resource::CollideObj(uint32_t other, Vector3, Vector3, Vector3) {
  // The second check keeps the cog that was hit from answering again while the removal is under
  // way.
  if (mGather.state != GatherState::Consumed || mRemovalAsked) return;
  if (Cog* hit = CogOfId(other)) {
    Param block(Position);
    // Called on whatever cog was hit. A queen answers with a burst at this position.
    hit->CallFunction("ConsumeResponse", block);
  }
  RemoveThrown();
}

void Resource::RemoveThrown() {
  if (mRemovalAsked) return;
  LogicZaxel* logic = LogicZaxel::Instance();
  // Leaves before the flag is set, so without a game a later contact can ask again.
  if (!logic || !logic->mGame) return;
  // Once: contacts of the frames until the cog is gone change nothing (a
  // client's copy waits for the server's "NetRemove").
  mRemovalAsked = true;
  logic->mGame->Remove(GetID());
}

// ---- selection ----

void Resource::OnSelect(uint32_t) { mModel.Select(kResourceHighlight); }

void Resource::OnDeselect(uint32_t) { mModel.Deselect(); }

// ---- network ----

NetBuffer Resource::GetNetUpdate() {
  WritePlacementPacket(mPacket, *this);
  return mPacket;
}

void Resource::SetNetUpdate(NetBuffer& packet) {
  UnitPlacement placement;
  // A packet that cannot be read leaves the resource where it is.
  if (ReadPlacementPacket(packet, placement)) ApplyPlacement(*this, placement);
}

std::vector<std::string> Resource::NamedFiles() {
  std::vector<std::string> files;
  // Built from the same tables that Create and Init use, so a new row is listed without further
  // work.
  for (const ColourEntry& colour : kColours) files.insert(files.end(), {colour.material, colour.model});
  for (const SoundEntry& sound : kSounds) files.emplace_back(sound.file);
  return files;
}
