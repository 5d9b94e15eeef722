/*
 * Drives one flock, group 0, between the states "swarm" and "form". Init starts the swarm and
 * enters this cog as the flock's attach target; Form gives the attachable an offset and a mesh and
 * then switches the state, and Swarm switches back. The four stream methods share the field list
 * in Fields, so a field added there reaches both formats, reading and writing.
 */
#include "logic/IntroFlock.h"

#include "zaxel/StreamFields.h"

static CogTypeRegistrar<IntroFlock> sRegistrar("IntroFlock");

void IntroFlock::Register(CogClass& type) {
  type.AddComponent<&IntroFlock::mFlock>(FlockController::kCompID);
  type.AddComponent<&IntroFlock::boidRender>(BoidRender::kCompID);
  type.AddComponent<&IntroFlock::particles>(ParticleSystem::kCompID);
  type.AddComponent<&IntroFlock::deadBoids>(DeadBoidComp::kCompID);
  type.AddComponent<&IntroFlock::attachable>(Attachable::kCompID);
  type.AddComponent<&IntroFlock::graphicInfo>(BasicGraphicInfo::kCompID);
}

void IntroFlock::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void IntroFlock::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void IntroFlock::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void IntroFlock::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void IntroFlock::Init(uint32_t) {
  mFlock.SetState("swarm", 0);
  mFlock.AddAttachValue(this, kFormationBoids, 0);
}

void IntroFlock::SetBoidCount(int32_t n) {
  // With 120 boids, n = 100 kills 20 and n = 150 adds 30; an equal count ends in KillBoids(0).
  const int32_t count = mFlock.GetNumBoids();
  if (count >= n) {
    mFlock.KillBoids(count - n);
  } else {
    mFlock.AddBoids(n - count, 0);
  }
}

void IntroFlock::AddBoids(int32_t n) { mFlock.AddBoids(n, 0); }

void IntroFlock::RemoveBoids(int32_t n) { mFlock.RemoveBoids(n, 0); }

void IntroFlock::Form(const char* mesh) {
  // Offset and mesh are set before the state changes, so the shape is ready when the flock starts
  // to form. Without a record for group 0 the previous offset stays.
  if (FlockInfo* info = mFlock.GetGroupInfo(0)) attachable.offset = info->flockOffset;
  attachable.SetMesh(mesh);
  mFlock.SetState("form", 0);
}

void IntroFlock::FormLogo() { Form(kLogoMesh); }

void IntroFlock::FormTeamLogo() { Form(kTeamLogoMesh); }

void IntroFlock::Swarm() {
  mFlock.SetState("swarm", 0);
  mFlock.SetSquaredQueenRad(0.0f, 0);
}
