#include "ai/FlockController.h"

#include "zaxel/BinaryStream.h"

namespace {

void DeleteAll(BoidList& boids) {
  for (Boid* boid : boids) delete boid;
  boids.clear();
}

}  // namespace

FlockController::~FlockController() {
  for (auto& [number, group] : mGroups) DeleteAll(group.boids);
  BoidPool::FreeAll();
  DeleteAll(mDeadBoids);
}

void FlockController::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.BeginElement("flock_state");
  writer.WriteAttribute("name", "DefaultInfo");
  writer.Write("maxAccel", DefaultInfo.maxAccel);
  writer.Write("maxAngleDelta", DefaultInfo.maxAngleDelta);
  writer.Write("maxSpeed", DefaultInfo.maxSpeed);
  writer.Write("squaredSeperationDist", DefaultInfo.squaredSeperationDist);
  writer.Write("squaredBattleRad", DefaultInfo.squaredBattleRad);
  writer.Write("squaredDiveDist", DefaultInfo.squaredDiveDist);
  writer.Write("dmMeshScale", DefaultInfo.dmMeshScale);
  writer.Write("squaredQueenRad", DefaultInfo.squaredQueenRad);
  writer.Write("flockOffset", DefaultInfo.flockOffset);
  writer.EndElement("flock_state");
}

void FlockController::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  if (!reader.BeginElement("flock_state")) return;
  reader.Read("maxAccel", DefaultInfo.maxAccel);
  reader.Read("maxAngleDelta", DefaultInfo.maxAngleDelta);
  reader.Read("maxSpeed", DefaultInfo.maxSpeed);
  reader.Read("squaredSeperationDist", DefaultInfo.squaredSeperationDist);
  reader.Read("squaredBattleRad", DefaultInfo.squaredBattleRad);
  reader.Read("squaredDiveDist", DefaultInfo.squaredDiveDist);
  reader.Read("dmMeshScale", DefaultInfo.dmMeshScale);
  reader.Read("squaredQueenRad", DefaultInfo.squaredQueenRad);
  reader.Read("flockOffset", DefaultInfo.flockOffset);
  reader.EndElement("flock_state");
}

void FlockController::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(DefaultInfo.maxAccel);
  stream.Write(DefaultInfo.maxAngleDelta);
  stream.Write(DefaultInfo.maxSpeed);
  stream.Write(DefaultInfo.squaredSeperationDist);
  stream.Write(DefaultInfo.squaredBattleRad);
  stream.Write(DefaultInfo.squaredDiveDist);
  stream.Write(DefaultInfo.dmMeshScale);
  stream.Write(DefaultInfo.squaredQueenRad);
  stream.Write(DefaultInfo.flockOffset);
}

void FlockController::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(DefaultInfo.maxAccel);
  stream.Read(DefaultInfo.maxAngleDelta);
  stream.Read(DefaultInfo.maxSpeed);
  stream.Read(DefaultInfo.squaredSeperationDist);
  stream.Read(DefaultInfo.squaredBattleRad);
  stream.Read(DefaultInfo.squaredDiveDist);
  stream.Read(DefaultInfo.dmMeshScale);
  stream.Read(DefaultInfo.squaredQueenRad);
  stream.Read(DefaultInfo.flockOffset);
}
