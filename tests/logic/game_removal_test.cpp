// The units of a match going: removal and its counting, the network
// update cycle, the reset, a player who leaves, the server's answers to a
// unit's request and a lost server; and the minimap that shows the units.

#include "graphics/GraphicsZaxel.h"
#include "logic/GameUnitsFixture.h"
#include "support/BackBuffer.h"

namespace logictest {
namespace {

// Sends calls to the game controller during a match and checks what becomes of the units, their
// players and the cogs. Removal has two stages: "Remove" on the "Game" channel corrects the
// player's counts at once and lists the cog as pending, and a later frame destroys it. That is why
// counts are checked straight after the call and cogs only after some frames. Network cases set
// the multiplayer flags by hand or send a call as a peer. The last test draws the minimap and
// reads its pixels back.
TEST_F(GameUnitsTest, ADoubleRemovalDestroysAndCountsOutOnce) {
  const uint32_t base = UnitsOf(2).front();
  ASSERT_EQ(Select(base)->kind, SelectComp::kBase);
  const size_t cogs = Cogs().CogCount();
  Param block(base);
  host->core->CallFunction("Game", "Remove", block);
  // The second call comes while the cog is still pending. It must not count the base out again,
  // which would take bases from 0 to -1, nor list it twice.
  host->core->CallFunction("Game", "Remove", block);
  EXPECT_EQ(Game().GetPlayers().at(2).bases, 0);
  EXPECT_EQ(Game().GetPendingRemoval().size(), 1u);
  Frames(2);
  EXPECT_EQ(Cogs().AccessCog(base), nullptr);
  EXPECT_EQ(Cogs().CogCount(), cogs - 1);
  EXPECT_EQ(Game().GetPlayers().at(2).bases, 0);
  EXPECT_FALSE(Game().GetPlayers().at(2).units.count(base));
}

TEST_F(GameUnitsTest, ARemovedUnitTakesItsBoidsOffItsPlayer) {
  uint32_t queen = 0;
  // Keeps the last queen found: for a unit of another kind the id stays as it was.
  for (uint32_t id : UnitsOf(1)) queen = Select(id)->kind == SelectComp::kQueen ? id : queen;
  ASSERT_EQ(Game().GetPlayers().at(1).boids, 50);
  Param block(queen);
  host->core->CallFunction("Game", "Remove", block);
  // Checked before a frame has run: the 50 boids leave the player's record with the call itself,
  // not when the cog is destroyed.
  EXPECT_EQ(Game().GetPlayers().at(1).boids, 0);
  EXPECT_EQ(Game().GetPlayers().at(1).otherUnits, 0);
  EXPECT_EQ(MenuCalls("HideLastQueenSlot").size(), 1u);
}

TEST_F(GameUnitsTest, TheNetworkUpdateCycleVisitsEveryUnitAndRemoveRestartsIt) {
  Logic().mMultiplayer = true;
  Logic().mServer = true;
  std::vector<uint32_t> visited;
  // One call more than there are units, to see the wrap: with three units the positions are first,
  // second, third, first.
  for (size_t i = 0; i < Game().GetUnits().size() + 1; ++i) {
    Call("NetUpdate");
    visited.push_back(Game().GetNetUpdatePos());
  }
  EXPECT_EQ(visited.front(), Game().GetUnits().begin()->first);
  EXPECT_EQ(visited[Game().GetUnits().size() - 1], std::prev(Game().GetUnits().end())->first);
  EXPECT_EQ(visited.back(), visited.front());
  const uint32_t at = Game().GetNetUpdatePos();
  Param block(at);
  host->core->CallFunction("Game", "Remove", block);
  // The cycle stood on the unit just removed. Going back to 0 lets the next call start at the
  // front instead of looking for an id that is gone.
  EXPECT_EQ(Game().GetNetUpdatePos(), 0u);
  Call("NetUpdate");
  EXPECT_EQ(Game().GetNetUpdatePos(), Game().GetUnits().begin()->first);
}

TEST_F(GameUnitsTest, ResetGameLeavesOnlyTheControllers) {
  Call("ResetGame");
  Frames(2);
  // A multiset keeps duplicates, so a controller created a second time by the reset would fail the
  // comparison too.
  std::multiset<std::string> types;
  for (const auto& [id, cog] : Cogs().GetCogs()) types.insert(cog->GetTypeName());
  EXPECT_EQ(types, (std::multiset<std::string>{"AudioController", "BotController", "DevController",
                                               "GameController", "InputController", "MenuController",
                                               "NetAdvertise", "NetController"}));
  EXPECT_TRUE(Game().GetUnits().empty());
  EXPECT_TRUE(Logic().mInMenu);
  EXPECT_FALSE(host->core->GetFrameTimer().IsPaused());
  EXPECT_EQ(LogicZaxel::Instance()->mInput->GetLevel(), nullptr);
}

TEST_F(GameUnitsTest, ALeaverIsKilledThroughItsUnitsDamage) {
  Param block(uint32_t{2});
  host->core->CallFunction("Game", "RemovePlayer", block);
  EXPECT_TRUE(ConsoleHas("Player Killed"));
  for (const auto& [id, unit] : Game().GetPlayers().at(2).units) {
    ASSERT_EQ(unit->mDamageTaken.count(0), 1u);
    // No frame has run, so the units still stand with the damage on them. It is at least ten times
    // the larger of the unit's maximum and its present boids: with both at 50, at least 500.
    EXPECT_GE(unit->mDamageTaken.at(0),
              10.0f * static_cast<float>(std::max(unit->mMaxBoids, unit->GetBoidCount())));
  }
}

TEST_F(GameUnitsTest, AResetDestroysTheCogsStillWaitingForRemoval) {
  const uint32_t base = UnitsOf(2).front();
  Param block(base);
  host->core->CallFunction("Game", "Remove", block);
  // The reset comes before any frame, so the base is still in the pending list when everything is
  // cleared.
  Call("ResetGame");
  Frame();
  EXPECT_EQ(Cogs().AccessCog(base), nullptr);
  EXPECT_TRUE(Game().GetPendingRemoval().empty());
}

TEST_F(GameUnitsTest, AttachToResTakesOnlyAUnitAndAResource) {
  uint32_t queen = 0, resource = 0;
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->kind == SelectComp::kQueen) queen = id;
    if (select->kind == SelectComp::kResource) resource = id;
  }
  // The queen's id is also given as the resource, which must be refused with a console line. The
  // valid pair below must not repeat that line.
  CallFromPeer(1, "AttachToRes", queen, queen);
  EXPECT_TRUE(
      ConsoleHas("Refused AttachToRes from player 1: cog " + std::to_string(queen) + " is no resource"));
  CallFromPeer(1, "AttachToRes", queen, resource);
  CallFromPeer(1, "AttachToRes", queen, uint32_t{0x7FFFFFFF});  // gone: ignored
  EXPECT_EQ(
      ConsoleCount("Refused AttachToRes from player 1: cog " + std::to_string(queen) + " is no resource"),
      1u);
}

TEST_F(GameUnitsTest, ALostServerEndsTheClientsMatchWithAPrompt) {
  Logic().mMultiplayer = true;
  Call("NetDisconnect");
  EXPECT_TRUE(ConsoleHas("Prompt: You were disconnected"));
  // The clock is paused while the prompt is up, so the answer has to start it again as well as
  // clear the match.
  EXPECT_TRUE(host->core->GetFrameTimer().IsPaused());
  // Its answer resets the game.
  Param prompt(GameController::kPromptEnd);
  host->core->CallFunction("Menu", "PromptYes", prompt);
  // The units are gone with the answer itself, without a frame in between.
  EXPECT_TRUE(Game().GetUnits().empty());
  EXPECT_FALSE(host->core->GetFrameTimer().IsPaused());
}

// The minimap target, read back: each unit's marker stands at its place.
std::vector<uint32_t> ReadMiniMap() {
  TextureRef miniMap;
  miniMap.Load("MiniMap");
  d3d9::IDirect3DDevice9* device = GraphicsZaxel::Instance()->GetDevice();
  d3d9::IDirect3DSurface9* target = nullptr;
  // GetSurfaceLevel hands out a counted reference, so the surface is released once its pixels are
  // copied. Otherwise it would keep the texture alive.
  miniMap.GetD3DTexture()->GetSurfaceLevel(0, &target);
  std::vector<uint32_t> pixels = test::ReadSurface(device, target, 256, 256);
  target->Release();
  return pixels;
}

TEST_F(GameUnitsTest, TheMinimapShowsEachUnitAtItsPlace) {
  // No level picture, so only the markers are lit.
  Game().GetLevel()->MinMap.Release();
  Game().GetLevel()->MinMap.SetFileName("");
  // A red resource alone at a known place, the others out of the way.
  const float width = HeightMap::GetWidth() * HeightMap::GetCellSizeX();
  const float depth = HeightMap::GetDepth() * HeightMap::GetCellSizeZ();
  // The z share differs from the x share, so a flipped map cannot pass: z at a quarter of the
  // depth belongs at v = 0.75, since v runs against z.
  const Vector3 place(0.75f * width, 0.0f, 0.25f * depth);
  Make(SpawnInfo(SpawnInfo::kResource, place, 0, 0, 0));
  const uint32_t red = LastId();
  for (const auto& [id, select] : Game().GetUnits()) {
    if (id != red && select->kind == SelectComp::kResource) {
      // Moves the other resources into a corner, away from the points sampled below.
      Cogs().AccessCog(id)->GetPositional()->Position = Vector3(5, 0, 5);
    }
  }
  Frame();
  std::vector<uint32_t> pixels = ReadMiniMap();
  // Scales by 255, so a share of 1.0 still falls on the last pixel, and indexes by row first. For
  // (0.75, 0.75) both give 191, which is entry 191 * 256 + 191 = 49087.
  auto at = [&](float u, float v) { return pixels[size_t(v * 255.0f) * 256 + size_t(u * 255.0f)]; };
  const uint32_t marker = at(0.75f, 0.75f);
  // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest byte. The bounds leave room
  // for blending.
  EXPECT_GT((marker >> 16) & 0xFF, 150u) << std::hex << marker;
  EXPECT_LT((marker >> 8) & 0xFF, 60u) << std::hex << marker;
  EXPECT_LT(marker & 0xFF, 60u) << std::hex << marker;
  EXPECT_EQ(at(0.75f, 0.25f) & 0xFFFFFF, 0u);  // not mirrored in z
  // A base: its player's colour, (1, 0.3, 0.3) for player 1.
  const Vector3& base = Cogs().AccessCog(UnitsOf(1).front())->GetPositional()->Position;
  // The same flip as for the resource: v is the distance from the far z edge as a share of the
  // depth.
  const uint32_t mark = at(base.x / width, (depth - base.z) / depth);
  EXPECT_GT((mark >> 16) & 0xFF, 200u) << std::hex << mark;
  // A blue of 0.3 is about 77 of 255, well under the bound.
  EXPECT_LT(mark & 0xFF, 120u) << std::hex << mark;
  // With the HUD updates off the target is not drawn again.
  Game().ToggleHudUpdates();
  // If the map were drawn again, the resource's marker would leave its old pixel. The unchanged
  // colour there shows that the target was left alone.
  Cogs().AccessCog(red)->GetPositional()->Position = Vector3(5, 0, 5);
  Frame();
  EXPECT_EQ(ReadMiniMap()[size_t(0.75f * 255.0f) * 256 + size_t(0.75f * 255.0f)], marker);
}

}  // namespace
}  // namespace logictest
