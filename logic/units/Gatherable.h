#pragma once
// The gatherable component ("Gatherable", CompID 303) of a resource: what
// it is worth, how many boids a unit needs to gather it, its colour and its
// gather state.

#include <cstdint>

#include "zaxel/Component.h"

class ResourceInterface;

enum class GatherState : int32_t { Free = 0, Requested = 1, Attached = 2, Carried = 3, Consumed = 4 };

class Gatherable : public Component {
 public:
  static constexpr uint32_t kCompID = 303;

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

  void SetResourceInterface(ResourceInterface* resource) { mResource = resource; }
  void SetAttached() { state = GatherState::Attached; }
  bool IsFree() const { return state == GatherState::Free; }

  int32_t Points = 25;
  int32_t Worth = 25;
  // 0 red, 1 green, 2 blue, 3 white (nanite); -1 before the resource's Create.
  int32_t colour = -1;
  GatherState state = GatherState::Free;

 private:
  ResourceInterface* mResource = nullptr;
};
