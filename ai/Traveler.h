#pragma once
// The Traveler component ("Traveler", CompID 41): carries its owner along a
// polyline at a constant speed, optionally smoothed into a Bezier curve at
// start, and sends the owner a named function when a path that does not
// cycle ends.

#include <cstdint>
#include <string>
#include <vector>

#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class Traveler : public Component {
 public:
  static constexpr uint32_t kCompID = 41;
  // Smoothing stops before the path would have more points than this.
  static constexpr size_t kMaxPoints = 4096;

  Traveler() = default;
  // Leaves the AI module.
  ~Traveler() override;
  Traveler(const Traveler&) = delete;
  Traveler& operator=(const Traveler&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Traveler"; }

  // Joins the AI module; "bezier" smooths the points interpDepth times.
  void Init();
  // One de Casteljau halving of the whole list as one control polygon:
  // n points become 2n - 1. False, changing nothing, past kMaxPoints.
  bool Subdivide();
  // Moves the owner dist along the path, dist growing by speed.
  void Update();

  std::vector<Vector3> points;
  float speed = 0.0f;
  bool cycle = false;
  // Distance travelled; negative once a path that does not cycle ended.
  float dist = 0.0f;
  std::string endFunc;
  std::string interpType;
  int32_t interpDepth = 0;

 private:
  // The point dist along the polyline; false when dist passes its end.
  bool PointAlong(float distance, Vector3& point, float& length) const;

  bool mJoined = false;
};
