// Travelers and followers moving their owners through the frame loop, and
// the streams of the AI module's components.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AITestSupport.h"
#include "logic/units/SelectComp.h"
#include "zaxel/BinaryStream.h"

namespace aitest {
namespace {

class PathTest : public ::testing::Test {
 protected:
  // The path is filled in through Make's callback, before the walker's first frame. The owner
  // starts at the origin whatever the first point is, so a test can tell whether the traveler has
  // moved it.
  TravelerCog* Walker(std::vector<Vector3> points, float speed, bool cycle,
                      const std::string& endFunc = "") {
    return world.Make<TravelerCog>(Vector3(), [&](TravelerCog& cog) {
      cog.traveler.points = std::move(points);
      cog.traveler.speed = speed;
      cog.traveler.cycle = cycle;
      cog.traveler.endFunc = endFunc;
    });
  }
  // Compares by the length of the difference, since positions built up frame by frame carry
  // rounding. On failure the message shows the first vector, the actual one.
  static void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR((a - b).Length(), 0.0f, tolerance) << a.x << " " << a.y << " " << a.z;
  }

  AIWorld world;
};

TEST_F(PathTest, APathThatEndsPlacesTheOwnerOnItsLastPointAndCallsItsFunctionOnce) {
  TravelerCog* walker = Walker({{0, 0, 0}, {10, 0, 0}}, 5.0f, false, "Arrived");
  TravelerCog* quiet = Walker({{0, 0, 0}, {10, 0, 0}}, 5.0f, false);
  // A frame is a sixtieth of a second, so 60 frames at speed 5 cover 5 units.
  world.Frames(60);
  ExpectNear(walker->Position, Vector3(5, 0, 0));
  // 120 frames would land on the end in exact arithmetic; the 121st makes sure that the
  // accumulated distance passes it.
  world.Frames(61);
  EXPECT_EQ(walker->Position, Vector3(10, 0, 0));
  // A distance of -1 marks a finished path.
  EXPECT_EQ(walker->traveler.dist, -1.0f);
  // The owner is moved by hand so that any later write by the traveler would show.
  walker->Position = Vector3(1, 1, 1);
  world.Frames(30);
  EXPECT_EQ(walker->Position, Vector3(1, 1, 1));  // finished: no more updates
  // The whole call list is compared, so it proves both that the function ran once and that the
  // second walker, which has no end function, called nothing.
  EXPECT_EQ(Calls(), std::vector<std::string>{std::to_string(walker->GetID()) + " Arrived"});
  EXPECT_EQ(quiet->Position, Vector3(10, 0, 0));

  // Too few points, or a finished path, do nothing.
  TravelerCog* lone = Walker({{4, 4, 4}}, 5.0f, false, "Arrived");
  world.Frames(5);
  EXPECT_EQ(lone->Position, Vector3());
  // The distance stays 0 and does not become -1: a path with one point is passed over, not
  // finished.
  EXPECT_EQ(lone->traveler.dist, 0.0f);
}

TEST_F(PathTest, BezierSmoothingHalvesTheControlPolygon) {
  struct Case {
    std::vector<Vector3> points;
    int depth;
    size_t size;
  };
  // A pass turns n points into 2n - 1, so four points grow to 7, 13 and 25 in three passes. A
  // thousand grow to 1999 and 3997; the next pass would give 7993, so the remaining three of the
  // five are left out.
  const Case cases[] = {
      {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0, 3},
      {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 1, 5},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 3, 25},
      {std::vector<Vector3>(1000), 5, 3997},  // a pass past 4096 points is not made
  };
  for (const Case& c : cases) {
    TravelerCog* walker = world.Make<TravelerCog>(Vector3(), [&](TravelerCog& cog) {
      cog.traveler.points = c.points;
      cog.traveler.interpType = "bezier";
      cog.traveler.interpDepth = c.depth;
    });
    // No frame has run yet, so the smoothing is already done when Make returns.
    EXPECT_EQ(walker->traveler.points.size(), c.size) << c.depth;
  }
  TravelerCog* curve = world.Make<TravelerCog>(Vector3(), [](TravelerCog& cog) {
    cog.traveler.points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    cog.traveler.interpType = "bezier";
    cog.traveler.interpDepth = 1;
  });
  // The midpoints of the two sides are (0.5, 0.5) and (1.5, 0.5), and the midpoint between those
  // is (1, 0.5). The end points stay. All of these are exact in a float, so plain equality holds.
  const std::vector<Vector3> expected = {
      {0, 0, 0}, {0.5f, 0.5f, 0}, {1, 0.5f, 0}, {1.5f, 0.5f, 0}, {2, 0, 0}};
  EXPECT_EQ(curve->traveler.points, expected);
  TravelerCog* straight = world.Make<TravelerCog>(Vector3(), [](TravelerCog& cog) {
    cog.traveler.points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    cog.traveler.interpType = "linear";
    cog.traveler.interpDepth = 4;
  });
  EXPECT_EQ(straight->traveler.points.size(), 3u);
}

TEST_F(PathTest, ACyclicPathShowsItsClosingSegmentOnlyInTheFrameThatPassesTheEnd) {
  // 1.5 units a frame along 10: the seventh frame passes the end.
  TravelerCog* walker = Walker({{0, 0, 0}, {10, 0, 0}}, 90.0f, true);
  world.Frames(6);
  ExpectNear(walker->Position, Vector3(9, 0, 0));
  world.Frames(1);
  ExpectNear(walker->Position, Vector3(9.5f, 0, 0));  // 0.5 back along the closing segment
  world.Frames(1);
  // The 0.5 left over from the frame before plus this frame's 1.5 make 2.
  ExpectNear(walker->Position, Vector3(2, 0, 0));  // on from the start with what was left

  // A closed loop runs on without a jump, however far it has gone.
  TravelerCog* loop = Walker({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 0}}, 45.0f, true);
  // One lap is 10 + 10 + 14.14 units, so this stands for nearly 880,000 laps. A single frame has
  // to bring it back under one.
  loop->traveler.dist = 3e7f;
  world.Frames(1);
  EXPECT_LT(loop->traveler.dist, 10 * std::sqrt(2.0f) + 20.0f);
  Vector3 last = loop->Position;
  for (int frame = 0; frame < 240; ++frame) {
    world.Frames(1);
    // At 45 units a second a frame covers 0.75 along the path, and cutting a corner only shortens
    // the straight line. The 240 frames cover 180 units, about five laps, so the seam is crossed
    // several times.
    EXPECT_LE((loop->Position - last).Length(), 0.75f + 1e-3f) << frame;
    last = loop->Position;
  }

  // Every point in one place: it stands still.
  TravelerCog* still = Walker({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, 10.0f, true);
  world.Frames(10);
  EXPECT_EQ(still->Position, Vector3(3, 3, 3));
  // The path has no length to divide by. A NaN distance would fail this comparison, as would the
  // -1 of a finished path.
  EXPECT_GE(still->traveler.dist, 0.0f);
}

TEST_F(PathTest, ATravelerMadeDuringTheUpdateStartsNextFrame) {
  // Two units a frame on a path of one unit: it ends in the first frame, and its end function
  // makes the second traveler while the travelers are being updated.
  Walker({{0, 0, 0}, {1, 0, 0}}, 120.0f, false, "Spawn");
  world.Frames(1);
  ASSERT_EQ(world.ai().GetTravelers().size(), 2u);
  // The new traveler stands behind the one that made it in the list.
  auto* spawned = static_cast<TravelerCog*>(world.ai().GetTravelers()[1]->GetOwner());
  EXPECT_EQ(spawned->Position, Vector3());
  world.Frames(1);
  ExpectNear(spawned->Position, Vector3(1, 0, 0));
}

TEST_F(PathTest, AFollowerKeepsItsDistanceAndBacksOffInside) {
  FollowerCog* leader = world.Make<FollowerCog>(Vector3(0, 0, 0));
  struct Case {
    Vector3 position;
    Vector3 velocity;
  };
  // The back-off velocity equals the missing distance, 20 - 10 = 10, while from 50 away the
  // follower closes in at its full 24.
  const Case cases[] = {
      {{10, 0, 0}, {10, 0, 0}},   // 10 inside a distance of 20: away at 10
      {{0, 0, -50}, {0, 0, 24}},  // beyond: toward at its speed
      {{20, 0, 0}, {0, 0, 0}},    // on the distance
      {{0, 0, 0}, {0, 0, 0}},     // on the target: no direction
  };
  for (const Case& c : cases) {
    FollowerCog* cog = world.Make<FollowerCog>(c.position, [&](FollowerCog& f) {
      // Without the terrain there is no climb first, so the steering shows in the very first
      // frame.
      f.follower.obeyTerrain = false;
      f.follower.SetTarget(leader);
    });
    // A leftover velocity shows that the follower overwrites it, also when the result is zero.
    cog->Velocity = Vector3(9, 9, 9);
    world.Frames(1);
    ExpectNear(cog->Velocity, c.velocity);
    EXPECT_EQ(cog->Position, c.position);  // the velocity is the Mobile component's to apply
  }
  FollowerCog* idle = world.Make<FollowerCog>(Vector3(5, 0, 0));
  idle->Velocity = Vector3(1, 2, 3);
  world.Frames(1);
  EXPECT_EQ(idle->Velocity, Vector3(1, 2, 3));  // no target: nothing
}

TEST_F(PathTest, AFollowerOnTheTerrainRisesStraightUpFirst) {
  FollowerCog* leader = world.Make<FollowerCog>(Vector3(0, 0, 0));
  FollowerCog* cog = world.Make<FollowerCog>(Vector3(100, 0, 0));
  cog->follower.SetTarget(leader);
  // Speed 24 gives 0.4 units a frame, so ten frames reach 4 and the hover height of 25 is met in
  // the 63rd.
  const float climb = 24.0f / 60.0f;
  world.Frames(10);
  EXPECT_NEAR(cog->Position.y, 10 * climb, 1e-3f);
  // The climb moves the position directly and leaves the velocity at zero.
  EXPECT_EQ(cog->Velocity, Vector3());
  EXPECT_FALSE(cog->follower.HasRisen());
  world.Frames(60);
  EXPECT_EQ(cog->Position.y, 25.0f);  // exactly the hover height
  EXPECT_TRUE(cog->follower.HasRisen());
  ExpectNear(cog->Velocity, Vector3(-100, -25, 0).GetNormalized() * 24.0f, 1e-3f);
  // Once risen, a follower below the hover height is put back in one frame; another climb would
  // have reached just 3.4.
  cog->Position.y = 3.0f;
  world.Frames(1);
  EXPECT_EQ(cog->Position.y, 25.0f);  // lifted back at once
  // Setting a target starts the climb over, even when it is the same target.
  cog->follower.SetTarget(leader);
  EXPECT_FALSE(cog->follower.HasRisen());
  world.Destroy(leader);
  // Cleared first, so that any steering toward the destroyed leader would show.
  cog->Velocity = Vector3();
  world.Frames(1);
  EXPECT_EQ(cog->Velocity, Vector3());
}

// ---- streams ----

// Writes the component and reads it into another, in XML or binary; the
// binary size is returned.
size_t RoundTrip(Component& written, Component& read, bool binary) {
  if (binary) {
    BinaryStream out;
    written.WriteBinary(out);
    BinaryStream in(out.Data());
    read.ReadBinary(in);
    EXPECT_FALSE(in.Failed());
    // Nothing may remain unread, or the reader and the writer disagree about the component's
    // layout.
    EXPECT_EQ(in.Remaining(), 0u);
    return out.Data().size();
  }
  XMLWriter writer;
  writer.Open("Component.xml");
  writer.Write("c", static_cast<const Component&>(written));
  // The reader opens the same file, so the writer has to be closed first.
  writer.Close();
  XMLReader reader;
  reader.Open("Component.xml");
  reader.Read("c", read);
  reader.Close();
  return 0;
}

TEST_F(PathTest, ComponentsSurviveBothStreams) {
  Traveler traveler;
  traveler.points = {{1, 2, 3}, {-4.5f, 0, 1e-7f}};
  traveler.speed = 2.5f;
  traveler.cycle = true;
  traveler.dist = 0.25f;
  traveler.endFunc = "Arrived";
  traveler.interpType = "bezier";
  traveler.interpDepth = 3;
  auto checkTraveler = [&](const Traveler& t) {
    EXPECT_EQ(t.points, traveler.points);
    EXPECT_EQ(t.speed, 2.5f);
    EXPECT_TRUE(t.cycle);
    EXPECT_EQ(t.dist, 0.25f);
    EXPECT_EQ(t.endFunc, "Arrived");
    EXPECT_EQ(t.interpType, "bezier");
    EXPECT_EQ(t.interpDepth, 3);
  };
  size_t size = 0;
  // Binary comes last on purpose: the XML pass returns 0, and the size checked after the loop is
  // that of the last pass.
  for (bool binary : {false, true}) {
    Traveler read;
    size = RoundTrip(traveler, read, binary);
    checkTraveler(read);
  }
  // After the leading 8 come a 4-byte count and two 12-byte points, the speed, one byte for cycle,
  // the distance, two strings with a 4-byte length each, and the depth: 70 bytes. A change to the
  // stream layout has to change this sum.
  EXPECT_EQ(size, 8u + 4 + 2 * 12 + 4 + 1 + 4 + (4 + 7) + (4 + 6) + 4);

  Follower follower;
  follower.speed = 40.0f;
  follower.targetDist = 0.5f;
  follower.obeyTerrain = false;
  follower.hoverHeight = 12.0f;
  for (bool binary : {false, true}) {
    Follower read;
    size = RoundTrip(follower, read, binary);
    EXPECT_EQ(read.speed, 40.0f);
    EXPECT_EQ(read.targetDist, 0.5f);
    EXPECT_FALSE(read.obeyTerrain);
    EXPECT_EQ(read.hoverHeight, 12.0f);
  }
  EXPECT_EQ(size, 8u + 4 + 4 + 1 + 4);

  Attachable attachable;
  attachable.MeshFileName = "DmMeshes/hat.zm";
  attachable.offset = Vector3(1, 1, 1);
  for (bool binary : {false, true}) {
    Attachable read;
    size = RoundTrip(attachable, read, binary);
    EXPECT_EQ(read.MeshFileName, "DmMeshes/hat.zm");
    EXPECT_EQ(read.offset, Vector3());   // not streamed
    EXPECT_EQ(read.GetMesh(), nullptr);  // reading only names the mesh
  }
  // The name is 15 characters long behind its 4-byte length; the offset adds nothing.
  EXPECT_EQ(size, 8u + 4 + 15);

  AbilityInfo ability;
  ability.AttackingMesh = "DmMeshes/Oktavel.ZM";
  ability.AttackingMeshRotationSpeed = 1.25f;
  for (bool binary : {false, true}) {
    AbilityInfo read;
    size = RoundTrip(ability, read, binary);
    EXPECT_EQ(read.AttackingMesh, "DmMeshes/Oktavel.ZM");
    EXPECT_EQ(read.AttackingMeshRotationSpeed, 1.25f);
  }
  // The default is 0, so the 1.25 read above must have come from the stream.
  EXPECT_EQ(AbilityInfo().AttackingMeshRotationSpeed, 0.0f);

  // Of a select component only the name travels.
  SelectComp select;
  select.ObjectName = "Base";
  select.player = 3;
  select.kind = SelectComp::kBase;
  for (bool binary : {false, true}) {
    SelectComp read;
    RoundTrip(select, read, binary);
    EXPECT_EQ(read.ObjectName, "Base");
    EXPECT_EQ(read.player, 0);
    EXPECT_EQ(read.kind, 0);
    EXPECT_STREQ(read.GetTypeName(), "Base");
  }
}

}  // namespace
}  // namespace aitest
