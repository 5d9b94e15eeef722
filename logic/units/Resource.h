#pragma once
// The resource: a rock of one of four colours that lies on the terrain
// under physics until a queen gathers it. The three queen colours count
// towards the player's next queen when delivered to a base, the white
// nanite resource gives a queen nanites. An attached resource follows its
// queen, weightless; a consumed one is thrown at the base, where it bursts
// and disappears. The game controller makes it from Data/RockRez.xml, then
// calls its "Create" with the spawn record.

#include <cstdint>
#include <string>
#include <vector>

#include "Network/NetBuffer.h"
#include "Network/NetUpdateComp.h"
#include "ai/Attachable.h"
#include "ai/Follower.h"
#include "audio/SoundPlayer.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/Model.h"
#include "logic/SpawnInfo.h"
#include "logic/units/Gatherable.h"
#include "logic/units/ResourceInterface.h"
#include "logic/units/SelectComp.h"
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

class Resource : public CogOf<Resource, PositionalCog>, public ResourceInterface, public NetUpdateInterface {
 public:
  // The render method of a thrown resource.
  static constexpr const char* kThrownMethod = "Mem";

  static void Register(CogClass& type);
  // Every file the resource colours and sounds name in code.
  static std::vector<std::string> NamedFiles();
  // The display name of the colour ("Unknown Resource" off the table).
  std::string GetName() const override;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("resourceModel", mModel);
    a("mass", mMass);
    a("collider", mCollider);
    a("friction", mFriction);
    a("accelerate", mAccelerate);
    a("attachable", mAttachable);
    a("select", mSelect);
    a("gather", mGather);
    a("sound", mSound);
    a("rotate", mRotate);
    a("air", mAir);
  }
  // Kind, interface, sounds, the radius of the model; joins the network
  // updates.
  void Init(uint32_t value) override;

  // ---- ResourceInterface ----
  // Follows the unit at distance 20, weightless.
  void Attach(uint32_t unit) override;
  // Follows the unit closely.
  void Follow(uint32_t unit) override;
  // Released where it is, with the motion it had before it was attached.
  void Drop() override;
  // Thrown at the point, under gravity.
  void Consume(Vector3 point, uint32_t player) override;

  // ---- NetUpdateInterface: the motion without a boid count ----
  NetBuffer GetNetUpdate() override;
  void SetNetUpdate(NetBuffer& packet) override;

  // ---- named functions ----
  void OnSelect(uint32_t);
  void OnDeselect(uint32_t);
  // The machine that owns the game attaches the resource and tells the
  // other machines; a client waits for the server's "AttachToRes".
  void RequestAttach(uint32_t unit);
  void AttachByName(uint32_t unit) { Attach(unit); }
  void DropByName() { mGather.Drop(); }
  // Throws the resource without changing its gather state.
  void ConsumeByName(Vector3 point, uint32_t player) { Consume(point, player); }
  // Takes the owner, worth and colour of the record; the colour's material,
  // model and name.
  void Create(SpawnInfo record);
  // A thrown resource that meets the terrain goes.
  void Collide(Vector3 normal, Vector3 corrected, Vector3 point);
  // A thrown resource that meets a cog makes it burst and goes.
  void CollideObj(uint32_t other, Vector3 normal, Vector3 corrected, Vector3 point);

  int32_t GetColour() const { return mColour; }
  const Vector3& GetSavedAcceleration() const { return mSavedAcceleration; }
  bool GetSavedGravity() const { return mSavedGravity; }

  NetUpdateComp mNetUpdate;
  BasicGraphicInfo mInfo;
  Model mModel;
  SelectComp mSelect;
  MassComponent mMass;
  MobileComponent mMobile;
  Collider mCollider;
  FrictionComponent mFriction;
  AirResistanceComponent mAir;
  AccelerateComponent mAccelerate;
  BoundingVolume mBounds;
  Attachable mAttachable;
  Follower mFollower;
  Gatherable mGather;
  SoundPlayer3D mSound;
  RotateComponent mRotate;
  QuadTreeComp mQuadTree;

 private:
  // A thrown resource is removed by its first contact.
  void RemoveThrown();

  NetBuffer mPacket;
  // 0 aggressive, 1 defensive, 2 intelligent, 3 nanite; -1 before Create.
  int32_t mColour = -1;
  // The acceleration and gravity the resource had before it was attached;
  // saved once, until a drop puts them back, so a re-attach (a consume
  // that ends before its throw) keeps what it had on the ground.
  Vector3 mSavedAcceleration;
  bool mSavedGravity = false;
  bool mMotionSaved = false;
  bool mRemovalAsked = false;
};
