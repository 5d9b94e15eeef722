#pragma once
// The falling cog: the developer's physics test object, a model with a full
// set of physics components that falls, rolls and collides like a rigid
// body. The developer console makes and removes them; nothing in the game
// does.

#include <list>

#include "graphics/BasicGraphicInfo.h"
#include "graphics/Model.h"
#include "physics/AccelerateComponent.h"
#include "physics/AirResistanceComponent.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/FrictionComponent.h"
#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/QuadTreeComp.h"
#include "physics/RotateComponent.h"
#include "zaxel/Cog.h"

class FallingCog;

// The falling cogs that have been initialised and not yet destroyed, in the
// order of their Init.
std::list<FallingCog*>& FallingCogList();

class FallingCog : public CogOf<FallingCog, PositionalCog> {
 public:
  FallingCog() = default;
  // Leaves the list.
  ~FallingCog() override;
  FallingCog(const FallingCog&) = delete;
  FallingCog& operator=(const FallingCog&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Falling Cog"; }
  // The graphic info is written in neither form.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a);
  // Joins the list; collides and turns as a sphere of the model's radius
  // (the file's bounding radius when the model gives none).
  void Init(uint32_t value) override;

  MobileComponent MobileC;
  AccelerateComponent AccelC;
  MassComponent MassC;
  Collider ColliderC;
  BoundingVolume BoundingV;
  Model ModelC;
  FrictionComponent FrictionC;
  AirResistanceComponent AirResC;
  RotateComponent RotateC;
  QuadTreeComp QTreeC;
  BasicGraphicInfo mInfo;
};
