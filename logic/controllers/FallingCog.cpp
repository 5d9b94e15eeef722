/*
 * Registers the developer's test body with the cog system and fits its physics to its model.
 * Register maps component ids to the members that answer them. Init, which expects the fields to
 * be filled already, enters the cog in the shared list and gives one radius to the quad tree and
 * the rotation; the destructor takes the cog out again.
 */
#include "logic/controllers/FallingCog.h"

#include <algorithm>

#include "graphics/ZMModel.h"
#include "physics/QuadTree.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<FallingCog> sRegistrar("FallingCog");

// The list is built at the first call, so it exists whichever static object asks for it first.
std::list<FallingCog*>& FallingCogList() {
  static std::list<FallingCog*> list;
  return list;
}

void FallingCog::Register(CogClass& type) {
  type.AddComponent<&FallingCog::MobileC>(MobileComponent::kCompID);
  type.AddComponent<&FallingCog::AccelC>(AccelerateComponent::kCompID);
  type.AddComponent<&FallingCog::MassC>(MassComponent::kCompID);
  type.AddComponent<&FallingCog::ColliderC>(Collider::kCompID);
  type.AddComponent<&FallingCog::BoundingV>(BoundingVolume::kCompID);
  type.AddComponent<&FallingCog::ModelC>(Model::kCompID);
  type.AddComponent<&FallingCog::FrictionC>(FrictionComponent::kCompID);
  type.AddComponent<&FallingCog::AirResC>(AirResistanceComponent::kCompID);
  type.AddComponent<&FallingCog::RotateC>(RotateComponent::kCompID);
  type.AddComponent<&FallingCog::QTreeC>(QuadTreeComp::kCompID);
  type.AddComponent<&FallingCog::mInfo>(BasicGraphicInfo::kCompID);
}

template <class A>
void FallingCog::Fields(A& a) {
  a("MobileC", MobileC);
  a("AccelC", AccelC);
  a("MassC", MassC);
  a("ColliderC", ColliderC);
  a("BoundingV", BoundingV);
  a("ModelC", ModelC);
  a("FrictionC", FrictionC);
  a("AirResC", AirResC);
  a("RotateC", RotateC);
  a("QTreeC", QTreeC);
}

void FallingCog::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void FallingCog::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void FallingCog::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void FallingCog::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

// A cog destroyed before its Init was never listed, so the search may find nothing.
FallingCog::~FallingCog() {
  auto& list = FallingCogList();
  auto found = std::find(list.begin(), list.end(), this);
  if (found != list.end()) list.erase(found);
}

void FallingCog::Init(uint32_t) {
  FallingCogList().push_back(this);
  const ZMModel* model = ModelC.GetAsset();
  const float radius = model ? model->radius : 0.0f;
  // With a stored radius of 5, a model radius of 12 makes it 12; no model, or a radius of 0,
  // leaves 5. The two calls below need the settled value.
  if (radius > 0.0f) BoundingV.BoundingRadius = radius;
  QuadTree::Update(&QTreeC, BoundingV.BoundingRadius);
  RotateC.SetSphereInertia(BoundingV.BoundingRadius);
}
