/*
 * Manages a flock's numbered groups, the state each one runs and the cogs it is attached to.
 * SetOwner leads to Init, which fills DefaultInfo, makes group 0, builds the state table and joins
 * the AI module; from then on Update hands each active group's info to its state. Lookups by
 * number go through Group, which makes a missing group from DefaultInfo and points its info at the
 * group's own lists. Groups borrow their state from mStates, and attach entries hold cogs by
 * handle, so a cog may vanish while still listed.
 */
#include "ai/FlockController.h"

#include "ai/AIZaxel.h"
#include "ai/Attachable.h"
#include "ai/DMMesh.h"
#include "ai/FlockState.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

namespace {

void DeleteAll(BoidList& boids) {
  for (Boid* boid : boids) delete boid;
  boids.clear();
}

}  // namespace

FlockController::FlockController() = default;

FlockController::~FlockController() {
  // Leaving the AI module comes first, so that it holds no pointer to a flock whose groups are
  // being freed. The instance is tested because the module may already be gone.
  if (mJoined) {
    if (AIZaxel* ai = AIZaxel::Instance()) ai->RemoveFlock(this);
  }
  mStates.clear();
  for (auto& [number, group] : mGroups) DeleteAll(group.boids);
  BoidPool::FreeAll();
  DeleteAll(mDeadBoids);
}

// ---- streams ----

template <class A>
void FlockInfo::Fields(A& a) {
  // The pointers, ownerId and group are not streamed, because Init and CreateGroup fill them at
  // run time.
  a("maxAccel", maxAccel);
  a("maxAngleDelta", maxAngleDelta);
  a("maxSpeed", maxSpeed);
  a("squaredSeperationDist", squaredSeperationDist);
  a("squaredBattleRad", squaredBattleRad);
  a("squaredDiveDist", squaredDiveDist);
  a("dmMeshScale", dmMeshScale);
  a("squaredQueenRad", squaredQueenRad);
  a("flockOffset", flockOffset);
}

template <class A>
void FlockController::Fields(A& a) {
  // The leading :: is needed because the member function Group would otherwise hide the free one.
  a("DefaultInfo", ::Group("flock_state", DefaultInfo));
}

void FlockController::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void FlockController::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void FlockController::WriteBinary(BinaryStream& stream) {
  WriteComponent(stream, kCompID, 0, *this);
}
void FlockController::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// ---- life cycle ----

void FlockController::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

void FlockController::Init() {
  PositionalCog* owner = mOwner ? mOwner->GetPositional() : nullptr;
  // DefaultInfo has to be filled before CreateGroup below copies it into group 0.
  DefaultInfo.ownerPosition = owner ? &owner->Position : nullptr;
  DefaultInfo.ownerId = mOwner ? mOwner->GetID() : 0;
  DefaultInfo.flock = this;
  CreateGroup(0);
  BuildStateTable();
  // A repeated Init must not add the flock twice. Without an AI module mJoined stays false, so a
  // later Init tries again.
  if (mJoined) return;
  if (AIZaxel* ai = AIZaxel::Instance()) {
    ai->AddFlock(this);
    mJoined = true;
  }
}

// Afterwards every group is without a state, and Update skips it until SetState is called again.
void FlockController::BuildStateTable() {
  mStates.clear();
  mStates["swarm"] = std::make_unique<SwarmState>();
  mStates["form"] = std::make_unique<FormState>();
  mStates["attack"] = std::make_unique<AttackState>();
  mStates["attackFormation"] = std::make_unique<AttackFormationState>();
  mStates["hurlBoid"] = std::make_unique<HurlBoidState>();
  // The old objects are gone: no group may keep pointing at them.
  for (auto& [number, group] : mGroups) group.state = nullptr;
}

void FlockController::Update() {
  for (auto& [number, group] : mGroups) {
    // Vanished targets of a group without a state or boids stay listed until it has both. Group 0
    // sorts first, so boids handed back by a later group are first steered by group 0's state in
    // the next frame.
    if (!group.state || group.count == 0) continue;
    DropVanishedTargets(group);
    // Handing the boids back may have emptied the group.
    if (group.count == 0) continue;
    group.state->Update(group.info);
  }
}

void FlockController::DropVanishedTargets(FlockGroup& group) {
  for (auto entry = group.attach.begin(); entry != group.attach.end();) {
    if (entry->target.IsValid()) {
      ++entry;
      continue;
    }
    // The entry's value is only a number of boids, so the last ones of the group go back, and
    // fewer if it runs out: a value of 5 in a group of 3 moves 3.
    if (entry->value > 0) MoveBoids(entry->value, 0, group.info.group);
    // The cog is gone: nothing to tell it.
    entry = group.attach.erase(entry);
  }
}

// ---- groups ----

void FlockController::CreateGroup(int number) {
  auto [found, created] = mGroups.try_emplace(number);
  FlockGroup& group = found->second;
  // A group made elsewhere without its record (a plain map insertion) gets
  // it here too.
  if (!created && group.info.flock == this) return;
  // The copy overwrites the list pointers, so they are set after it. They stay valid as groups are
  // added, because std::map does not move its elements.
  group.info = DefaultInfo;
  group.info.attachList = &group.attach;
  group.info.boidList = &group.boids;
  group.info.flock = this;
  group.info.group = number;
}

FlockGroup& FlockController::Group(int number) {
  auto found = mGroups.find(number);
  // A matching flock pointer marks a completed record; a plain map insertion leaves it null, along
  // with the list pointers the states dereference.
  if (found != mGroups.end() && found->second.info.flock == this) return found->second;
  CreateGroup(number);
  return mGroups.find(number)->second;
}

FlockInfo* FlockController::GetGroupInfo(int group) { return &Group(group).info; }

void FlockController::SetSquaredQueenRad(float value, int group) {
  Group(group).info.squaredQueenRad = value;
}

int FlockController::GetGroupCount(int group) { return Group(group).count; }

BoidList& FlockController::GetBoidList() { return Group(0).boids; }

FlockState* FlockController::GetState(const std::string& name) const {
  auto found = mStates.find(name);
  return found == mStates.end() ? nullptr : found->second.get();
}

void FlockController::SetState(const std::string& name, int number) {
  FlockState* state = GetState(name);
  if (!state) return;
  FlockGroup& group = Group(number);
  if (group.state == state) return;
  // Stored before Enter runs, so IsInState already answers for the new state during that call.
  group.state = state;
  state->Enter(group.info);
}

bool FlockController::IsInState(const std::string& name, int group) {
  FlockState* state = GetState(name);
  // Without the null test an unknown name would match a group that has no state.
  return state && Group(group).state == state;
}

// ---- attach lists ----

void FlockController::AddAttach(Cog* cog, int group) { AddAttachValue(cog, 0, group); }

void FlockController::AddAttachValue(Cog* cog, int value, int group) {
  // Duplicates are kept: a cog added twice has two entries, and DropAttach removes one per call.
  Group(group).attach.push_back(AttachEntry{false, value, CogHandle(cog)});
}

AttachEntry* FlockController::GetFirstAttach(int group) {
  AttachList& list = Group(group).attach;
  return list.empty() ? nullptr : &list.front();
}

void FlockController::GetAttachList(AttachList& list, int group) {
  AttachList& own = Group(group).attach;
  if (&list == &own) return;
  list = own;
}

void FlockController::DropAttach(Cog* cog, int group) {
  AttachList& list = Group(group).attach;
  const CogHandle target(cog);
  for (auto entry = list.begin(); entry != list.end(); ++entry) {
    if (entry->target == target) {
      // DropEntry invalidates the iterator, so the search has to end here. The entry's boids stay
      // in the group, unlike those of a vanished target.
      DropEntry(list, entry);
      return;
    }
  }
}

void FlockController::DropAllAttach(int group) {
  AttachList& list = Group(group).attach;
  while (!list.empty()) DropEntry(list, std::prev(list.end()));
}

void FlockController::DropEntry(AttachList& list, AttachList::iterator entry) {
  const CogHandle target = entry->target;
  // Erased before the cog hears of it: its "Drop" may change this list.
  list.erase(entry);
  Cog* cog = target.Get();
  if (!cog) return;
  auto* attachable = dynamic_cast<Attachable*>(cog->GetComponent(Attachable::kCompID));
  const uint32_t owner = mOwner ? mOwner->GetID() : 0;
  // A cog held by another owner, or one without an Attachable, just leaves the list and is told
  // nothing.
  if (!attachable || attachable->GetHolder() != owner) return;
  cog->CallFunction("Drop");
  attachable->ReleaseHolder(owner);
}

void FlockController::AssignMeshTargets(const Quaternion& rotation, float scale,
                                        const Vector3& center, int group) {
  auto* attachable =
      mOwner ? dynamic_cast<Attachable*>(mOwner->GetComponent(Attachable::kCompID)) : nullptr;
  const DMMesh* mesh = attachable ? attachable->GetMesh() : nullptr;
  if (!mesh) return;
  size_t i = 0;
  for (Boid* boid : Group(group).boids) {
    // Boids beyond the order's end keep their earlier targets.
    if (i >= mesh->order.size()) break;
    Vector3 point = mesh->vertices[static_cast<size_t>(mesh->order[i])];
    rotation.Rotate(point);
    // Rotation acts about the mesh origin, before the shift: unrotated, vertex (1, 0, 0) with
    // scale 2 and center (10, 0, 0) gives (12, 0, 0). Only the target is set; moving there is left
    // to the group's state.
    boid->target = point * scale + center;
    ++i;
  }
}
