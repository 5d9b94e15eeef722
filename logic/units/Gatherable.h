#pragma once
// The gatherable component ("Gatherable", CompID 303) of a resource: what
// it is worth, how many boids a unit needs to gather it, its colour and its
// gather state. Every change of the state is passed on to the resource cog
// through its ResourceInterface.

#include <cstdint>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class ResourceInterface;

enum class GatherState : int32_t { Free = 0, Requested = 1, Attached = 2, Carried = 3, Consumed = 4 };

class Gatherable : public Component {
 public:
  static constexpr uint32_t kCompID = 303;
  // Colours: the three queen colours, then the nanite resource.
  static constexpr int32_t kAggressive = 0;
  static constexpr int32_t kDefensive = 1;
  static constexpr int32_t kIntelligent = 2;
  static constexpr int32_t kNanite = 3;
  static constexpr int32_t kNoColour = -1;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("Worth", Worth);
    a("Points", Points);
  }
  const char* GetTypeName() const override { return "Gatherable"; }

  // The resource sets its interface during its set-up; until then the
  // operations below change only the state.
  void SetResourceInterface(ResourceInterface* resource) { mResource = resource; }
  ResourceInterface* GetResourceInterface() const { return mResource; }
  // Requested, then the resource attaches itself to the unit.
  void RequestAttach(uint32_t unit);
  void SetAttached() { state = GatherState::Attached; }
  // Free, released where it is.
  void Drop();
  // Carried: it follows the unit closely.
  void Carry(uint32_t unit);
  // Consumed: thrown at the point for the player.
  void Consume(const Vector3& point, uint32_t player);
  bool IsFree() const { return state == GatherState::Free; }

  int32_t Points = 25;
  int32_t Worth = 25;
  int32_t colour = kNoColour;
  GatherState state = GatherState::Free;

 private:
  ResourceInterface* mResource = nullptr;
};
