// The hover text: what the own unit learns of the queen or resource under
// the mouse (threat by boids and class, side, what gathering brings) and
// that it reaches the menu controller's tool tip.

#include "logic/UnitHostTest.h"
#include "logic/screens/MenuScreens.h"
#include "logic/units/BasePoint.h"
#include "logic/units/Queen.h"
#include "logic/units/Resource.h"
#include "logic/units/UnitHover.h"

namespace logictest {
namespace {

// Spawns queens and resources and checks the text a unit of player 1 gets when another selectable
// unit is hovered. Most checks call HoverInfo with the own unit and the other's select component
// and compare the returned name and description. Two tests go through ShowHoverInfo instead, which
// must put the same kind of text into the menu's tool tip window. The own queen belongs to player
// 1 by default, so an enemy is made by passing another player number.
class HoverTest : public UnitHostTest {
 protected:
  Queen* MakeQueen(int32_t type, int32_t boids, int32_t player = 1) {
    return Make<Queen>(SpawnInfo::kQueen, Vector3(300, 0, 300), player, boids, type);
  }
  Resource* MakeResource(int32_t colour) {
    return Make<Resource>(SpawnInfo::kResource, Vector3(310, 0, 300), 0, 0, colour, 15);
  }
  // Cuts the threat word out of the description: 9 is the length of "\nThreat: ", and the search
  // for the next line break starts at + 1 to skip the one that opens the match. "\nThreat:
  // Low\nThis unit" gives "Low". With no later line break the count is huge and substr stops at
  // the end of the text.
  static std::string Threat(const std::string& text) {
    const size_t at = text.find("\nThreat: ");
    return at == std::string::npos ? "" : text.substr(at + 9, text.find('\n', at + 1) - at - 9);
  }
};

TEST_F(HoverTest, TheToolTipWindowShowsTheHoveredQueen) {
  Queen* own = MakeQueen(Queen::kAgressive, 50);
  Queen* other = MakeQueen(Queen::kDefensive, 40, 2);
  own->mUnit.ShowHoverInfo(&other->mSelect);
  EXPECT_EQ(Menu().mToolWin->CommandName.Text, "Defensive Queen");
  EXPECT_EQ(Menu().mToolWin->Des.Text, HoverInfo(own->mUnit, other->mSelect).Des);
  EXPECT_NE(Menu().mToolWin->Des.Text.find("\nThreat: Moderate\nThis unit is an Enemy!"), std::string::npos);
}

TEST_F(HoverTest, AQueensThreatComesFromTheBoidsAndTheClasses) {
  struct Case {
    int32_t ownType, ownBoids, otherType, otherBoids;
    const char* threat;
  };
  // The score is the other's boids over the own boids, times a factor for the two classes. In the
  // first row 40 / 50 = 0.8, doubled to 1.6, is Moderate. The rows at 0.51, 0.5 and exactly 2.0
  // pin the bounds: 0.5 still counts as Low and 2.0 already as High.
  const Case cases[] = {
      {Queen::kAgressive, 50, Queen::kDefensive, 40, "Moderate"},   // 0.8 x 2
      {Queen::kIntelligent, 100, Queen::kAgressive, 100, "High"},   // 1 x 2
      {Queen::kIntelligent, 100, Queen::kDefensive, 100, "Low"},    // 1 x 0.5
      {Queen::kAgressive, 100, Queen::kAgressive, 51, "Moderate"},  // 0.51
      {Queen::kAgressive, 100, Queen::kAgressive, 50, "Low"},       // 0.5
      {Queen::kDefensive, 10, Queen::kDefensive, 20, "High"},       // 2.0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownType << " " << c.ownBoids << " on " << c.otherType << " "
                                    << c.otherBoids);
    Queen* own = MakeQueen(c.ownType, c.ownBoids);
    Queen* other = MakeQueen(c.otherType, c.otherBoids, 2);
    const ToolTipInfo info = HoverInfo(own->mUnit, other->mSelect);
    EXPECT_EQ(info.CommandName, other->GetName());
    // Searching backwards from position 0 can match only at the start, so this demands that the
    // description begins with the queen's own info text.
    EXPECT_EQ(info.Des.rfind(other->GetInfoText(), 0), 0u) << info.Des;
    EXPECT_EQ(Threat(info.Des), c.threat);
    EXPECT_TRUE(info.Reqs.empty() && info.Short.empty());
  }
}

TEST_F(HoverTest, TheLastLineTellsFriendFromEnemy) {
  Queen* own = MakeQueen(Queen::kAgressive, 50);
  // Player 3 owns none of player 1's units but must read as friendly through this alliance, while
  // player 0 gets the enemy line.
  Game().GetPlayer(1).allies = {3};
  struct Case {
    int32_t player;
    const char* line;
  };
  const Case cases[] = {{1, "\nThis unit is Friendly!"},
                        {3, "\nThis unit is Friendly!"},
                        {2, "\nThis unit is an Enemy!"},
                        {0, "\nThis unit is an Enemy!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    Queen* other = MakeQueen(Queen::kDefensive, 30, c.player);
    const std::string text = HoverInfo(own->mUnit, other->mSelect).Des;
    // Guards the subtraction below: sizes are unsigned, so a shorter text would wrap round and
    // make substr throw instead of failing cleanly.
    ASSERT_GE(text.size(), std::string(c.line).size());
    EXPECT_EQ(text.substr(text.size() - std::string(c.line).size()), c.line);
  }
  // A queen without a unit gives only that line.
  BasePoint* stand = Make<BasePoint>(SpawnInfo::kBasePoint, Vector3(330, 0, 300), 0, 0, -1);
  // The marker is passed off as a queen, so the queen's text is asked of a cog that has no unit to
  // read boids or a class from.
  stand->mSelectable.kind = SelectComp::kQueen;
  EXPECT_EQ(HoverInfo(own->mUnit, stand->mSelectable).Des, "\nThis unit is an Enemy!");
}

TEST_F(HoverTest, AResourceTellsWhatGatheringItBrings) {
  Queen* own = MakeQueen(Queen::kAgressive, 10);
  // One resource of colour 0 is already gathered, and the text asks for 2 more, so a new queen
  // takes three.
  Game().GetPlayer(1).resources[0] = 1;
  Resource* red = MakeResource(0);
  EXPECT_EQ(HoverInfo(own->mUnit, red->mSelect).Des,
            "Gather 2 more resources of this color to get a new queen!\n"
            "This Queen needs 15 more Nanites to gather the Resource.");
  Resource* nanite = MakeResource(3);
  EXPECT_EQ(HoverInfo(own->mUnit, nanite->mSelect).CommandName, "Nanite Resource");
  EXPECT_EQ(HoverInfo(own->mUnit, nanite->mSelect).Des,
            "Gather this resources to add 25 Nanites to your Queen!\n"
            "This Queen needs 15 more Nanites to gather the Resource.");
  Resource* odd = MakeResource(6);
  EXPECT_EQ(HoverInfo(own->mUnit, odd->mSelect).Des,
            "This Queen needs 15 more Nanites to gather the Resource.");
  // The queen of 10 boids lacked 15, which puts the need at 25. Exactly 25 is enough.
  Queen* strong = MakeQueen(Queen::kAgressive, 25);
  EXPECT_EQ(HoverInfo(strong->mUnit, odd->mSelect).Des, "This resource can be Gathered by your Queen");
  // Once the state is Requested, even a queen with enough boids is told that it is gathered. The
  // colour line stays in front.
  red->mGather.state = GatherState::Requested;
  EXPECT_EQ(HoverInfo(strong->mUnit, red->mSelect).Des,
            "Gather 2 more resources of this color to get a new queen!\n"
            "This resource has already been gathered.\n");
}

TEST_F(HoverTest, OtherKindsShowTheirNameAloneInTheToolTip) {
  Queen* own = MakeQueen(Queen::kAgressive, 50);
  BasePoint* point = Make<BasePoint>(SpawnInfo::kBasePoint, Vector3(330, 0, 300), 0, 0, -1);
  ToolWin* window = Menu().mToolWin;
  ASSERT_NE(window, nullptr);
  // Old text is put in first, so the empty description below proves that the hover overwrites it.
  window->Des.Text = "earlier";
  own->mUnit.ShowHoverInfo(&point->mSelectable);
  EXPECT_EQ(window->CommandName.Text, "BaseMarker");
  EXPECT_EQ(window->Des.Text, "");
  SelectComp* base = Game().FindNearestUnit(Vector3(), 2, SelectComp::kBase);
  ASSERT_NE(base, nullptr);
  const ToolTipInfo info = HoverInfo(own->mUnit, *base);
  EXPECT_EQ(info.CommandName, "Base");
  EXPECT_TRUE(info.Des.empty());
}

}  // namespace
}  // namespace logictest
