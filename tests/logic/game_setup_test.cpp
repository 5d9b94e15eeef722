// The game set-up: the options and their texts, the player slots in each
// kind of game, the prompts, and what the game controller refuses from the
// other machines.

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "ai/FlockState.h"
#include "logic/LogicTestSupport.h"
#include "logic/units/Base.h"
#include "logic/units/Queen.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Console.h"

namespace logictest {
namespace {

class GameSetupTest : public LogicHostTest {
 protected:
  // The last text the set-up screen got for the option.
  std::string ConfigText(int option) {
    std::vector<std::string> calls = MenuCalls("SetConfigText " + std::to_string(option) + " ");
    return calls.empty() ? "" : calls.back().substr(std::string("SetConfigText 0 ").size());
  }
  std::string SlotLine(int row) {
    std::vector<std::string> calls = MenuCalls("SetPlayerSlot " + std::to_string(row) + " ");
    return calls.empty() ? "" : calls.back();
  }
  const SlotInfo& Slot(int32_t slot) { return Game().GetSlots()[slot]; }
  void BeServer() {
    Logic().mMultiplayer = true;
    Logic().mServer = true;
  }
  void BeClient() {
    Logic().mMultiplayer = true;
    Logic().mServer = false;
  }
};

TEST_F(GameSetupTest, OptionStepsAndTheirTexts) {
  Game().SinglePlayer();
  struct Step {
    const char* function;
    int option;
    int text;
    const char* expected;
  };
  const Step steps[] = {
      {"gUp", 3, 3, "Fast"},         {"gUp", 3, 3, "Ultra Fast"},   {"gUp", 3, 3, "Ultra Fast"},
      {"gDown", 3, 3, "Fast"},       {"gDown", 3, 3, "Normal"},     {"gDown", 3, 3, "Slow"},
      {"gDown", 3, 3, "Ultra Slow"}, {"gDown", 3, 3, "Ultra Slow"}, {"gUp", 4, 4, "5 Minutes"},
      {"gDown", 4, 4, "None"},       {"gDown", 4, 4, "None"},       {"gUp", 5, 5, "5 Res."},
      {"gDown", 5, 5, "4 Res."},     {"gUp", 2, 2, "TeamAttack"},   {"gDown", 2, 2, "Survival"},
      {"gDown", 1, 1, "Frost"},      {"gUp", 1, 1, "Grass"},        {"gUp", 0, 0, "Crater"},
      {"gUp", 0, 0, "LevelTwo"},     {"gDown", 0, 0, "Crater"},
  };
  for (const Step& step : steps) {
    Param block(step.option);
    host->core->CallFunction("Game", step.function, block);
    EXPECT_EQ(ConfigText(step.text), step.expected) << step.function << " " << step.option;
  }
  EXPECT_EQ(Game().GetSettings().mMapFile, "Data/Crater.xml");
  EXPECT_EQ(MenuCalls("SetMinimapImage").back(), "SetMinimapImage Textures/Terrain/CraterMap.png");
  EXPECT_FLOAT_EQ(Game().GetSettings().mSpeed, 0.25f);
  for (int i = 0; i < 8; ++i) Game().gUp(4);
  EXPECT_EQ(Game().GetSettings().mTimeLimit, 30);
  EXPECT_EQ(ConfigText(4), "30 Minutes");
  // An option off the list changes nothing and shows nothing.
  Menu().ClearRecordedCalls();
  Game().gUp(6);
  Game().gDown(-1);
  EXPECT_TRUE(MenuCalls("SetConfigText").empty());
}

TEST_F(GameSetupTest, AnEmptyLevelListLeavesTheLevel) {
  Logic().mConfig.mapXMLFiles.clear();
  Game().gUp(0);
  Game().gDown(0);
  EXPECT_EQ(Game().GetSettings().mMapFile, "Data/LevelTwo.xml");
}

TEST_F(GameSetupTest, SinglePlayerFillsTheSlotsAndShowsThem) {
  Game().SinglePlayer();
  EXPECT_EQ(Game().GetIntroState(), GameController::kIntroSetUp);
  EXPECT_FALSE(Logic().mMultiplayer);
  EXPECT_EQ(Slot(1).name, "Main Player");
  EXPECT_EQ(Slot(1).state, SlotInfo::kHuman);
  EXPECT_EQ(Slot(2).name, "Random Bot #2");
  EXPECT_EQ(Slot(8).state, SlotInfo::kBot);
  EXPECT_EQ(SlotLine(1), "SetPlayerSlot 1 Random Bot #2|19 1 0.5 0.1 1");
  EXPECT_EQ(MenuCalls("ShowConfigScreen").size(), 1u);
}

TEST_F(GameSetupTest, SlotClicksPerKindOfGame) {
  struct Click {
    const char* label;
    bool multiplayer, server;
    int32_t state;
    int32_t stateAfter;
    const char* nameAfter;
  };
  const Click clicks[] = {
      {"single: a bot closes", false, false, SlotInfo::kBot, SlotInfo::kClosed, "Closed"},
      {"single: closed becomes a bot", false, false, SlotInfo::kClosed, SlotInfo::kBot, "Random Bot # 3"},
      {"single: open becomes a bot", false, false, SlotInfo::kOpen, SlotInfo::kBot, "Random Bot # 3"},
      {"server: a bot opens", true, true, SlotInfo::kBot, SlotInfo::kOpen, "Open"},
      {"server: closed becomes a bot", true, true, SlotInfo::kClosed, SlotInfo::kBot, "Random Bot # 3"},
      {"server: open closes", true, true, SlotInfo::kOpen, SlotInfo::kClosed, "Closed"},
      {"server: a client is closed out", true, true, SlotInfo::kHuman, SlotInfo::kClosed, "Closed"},
      {"client: nothing", true, false, SlotInfo::kBot, SlotInfo::kBot, "x"},
  };
  Game().SinglePlayer();
  for (const Click& click : clicks) {
    Logic().mMultiplayer = click.multiplayer;
    Logic().mServer = click.server;
    Game().SetPlayerInfo({3, click.state, 3, 3, 0}, "x");
    Game().SlotClick(2);
    EXPECT_EQ(Slot(3).state, click.stateAfter) << click.label;
    EXPECT_EQ(Slot(3).name, click.nameAfter) << click.label;
  }
  EXPECT_EQ(ConsoleCount("Player Removed"), 1u);
}

TEST_F(GameSetupTest, AClickOnOnesOwnSlotChangesNothingNotEvenTheList) {
  Game().SinglePlayer();
  Menu().ClearRecordedCalls();
  Game().SlotClick(0);
  EXPECT_EQ(Slot(1).name, "Main Player");
  EXPECT_TRUE(Menu().GetRecordedCalls().empty());
}

TEST_F(GameSetupTest, QueenStepsOnOwnSlotAndOnBotsOfTheOwner) {
  Game().SinglePlayer();
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    Game().StartQueen(0);
    seen.push_back(Slot(1).queen);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
  Game().StartQueen(1);
  EXPECT_EQ(Slot(2).queen, 0);  // a bot's: 3 steps to 0
  BeClient();
  Game().StartQueen(1);
  EXPECT_EQ(Slot(2).queen, 0);  // a client steps only its own
}

TEST_F(GameSetupTest, StartGameNeedsTwoPlayers) {
  Game().SinglePlayer();
  for (int32_t row = 1; row < 8; ++row) Game().SlotClick(row);
  Game().StartGame();
  EXPECT_TRUE(ConsoleHas("Prompt: Set More Bots"));
  EXPECT_TRUE(Logic().mInMenu);
  EXPECT_FALSE(ConsoleHas("Loading Level"));
  Game().SlotClick(4);
  Game().StartGame();
  EXPECT_TRUE(ConsoleHas("Level Loaded"));
  EXPECT_FALSE(Logic().mInMenu);
}

TEST_F(GameSetupTest, ANewMatchStartsTheClocksUnitsShareAtRest) {
  // What the last match of the process left in them.
  Queen::Shared().healthRemainder = 0.25f;
  Queen::Shared().stealAttack = 3.0f;
  Queen::Shared().orbDrain = 0.5f;
  Base::Shared().shotClock = 0.9f;
  Base::Shared().damageCarry = 0.1f;
  UnitComp::RegenClock() = 0.7f;
  AttackFormationState::FormationAngle() = 2.0f;
  Game().SinglePlayer();
  Game().StartGame();
  ASSERT_TRUE(ConsoleHas("Level Loaded"));
  const Queen::SharedCombat queen;
  EXPECT_EQ(Queen::Shared().healthRemainder, queen.healthRemainder);
  EXPECT_EQ(Queen::Shared().stealAttack, queen.stealAttack);
  EXPECT_EQ(Queen::Shared().orbDrain, queen.orbDrain);
  const Base::SharedCombat base;
  EXPECT_EQ(Base::Shared().shotClock, base.shotClock);
  EXPECT_EQ(Base::Shared().damageCarry, base.damageCarry);
  EXPECT_EQ(UnitComp::RegenClock(), 0.0f);
  EXPECT_EQ(AttackFormationState::FormationAngle(), 0.0f);
}

TEST_F(GameSetupTest, TheServerFlagIsClearedByEachNewGame) {
  Call("MultiPlayer");
  EXPECT_TRUE(ConsoleHas("Prompt: Searching for Server"));
  Call("NoServerFound");
  EXPECT_TRUE(Logic().mServer);
  EXPECT_EQ(Slot(2).name, "Open");
  Call("SinglePlayer");
  EXPECT_FALSE(Logic().mServer);
  Call("MultiPlayer");
  EXPECT_FALSE(Logic().mServer);
  Call("NoServerFound");
  Call("ResetGame");
  EXPECT_FALSE(Logic().mServer);
}

TEST_F(GameSetupTest, ThePromptsAnswers) {
  Call("MultiPlayer");
  Param search(GameController::kPromptSearch);
  host->core->CallFunction("Menu", "PromptNo", search);
  EXPECT_TRUE(Logic().mServer);  // "Cancel" still makes this machine the server
  EXPECT_EQ(MenuCalls("mainmenu").size(), 1u);
  StartMatch(2);
  Param end(GameController::kPromptEnd);
  host->core->CallFunction("Menu", "PromptNo", end);
  Frame();
  EXPECT_TRUE(Game().GetUnits().empty());
  EXPECT_TRUE(Game().GetPlayers().empty());
  EXPECT_EQ(Game().GetIntroState(), GameController::kIntroOver);
}

TEST_F(GameSetupTest, GetPlayerInfoAnswersWithEveryOtherSlot) {
  Call("MultiPlayer");
  Call("NoServerFound");
  // Nothing to send to without a connection; the answer is still built
  // for the asker alone, and a number off the slots is refused.
  CallFromPeer(3, "GetPlayerInfo", uint32_t{7});
  EXPECT_FALSE(ConsoleHas("Refused GetPlayerInfo from player 3: player 7"));
  CallFromPeer(0, "GetPlayerInfo", uint32_t{9});
  EXPECT_TRUE(ConsoleHas("Refused GetPlayerInfo from player 0: player 9"));
}

// What another machine sends is checked: a console line names the refusal
// and the program goes on.
TEST_F(GameSetupTest, RefusalsOfCallsFromOtherMachines) {
  Call("MultiPlayer");
  Call("NoServerFound");
  Call("NewConnection");  // slot 2 waits for its client's record
  struct Refusal {
    const char* line;
    std::function<void()> call;
  };
  const SlotInfo::Packed slot2{2, SlotInfo::kHuman, 2, 2, 0};
  const std::vector<Refusal> refusals = {
      {"Refused SetPlayerInfo from player 3: slot 0",
       [&] {
         CallFromPeer(3, "SetPlayerInfo", SlotInfo::Packed{0, 2, 0, 0, 0}, std::string("a"));
       }},
      {"Refused SetPlayerInfo from player 3: slot 9",
       [&] {
         CallFromPeer(3, "SetPlayerInfo", SlotInfo::Packed{9, 2, 9, 9, 0}, std::string("a"));
       }},
      {"Refused SetPlayerInfo from player 3: colour 3, start 3, state 4",
       [&] {
         CallFromPeer(3, "SetPlayerInfo", SlotInfo::Packed{3, 4, 3, 3, 0}, std::string("a"));
       }},
      {"Refused SetPlayerInfo from player 2: slot state 2, queen 4",
       [&] {
         CallFromPeer(2, "SetPlayerInfo", SlotInfo::Packed{2, 2, 2, 2, 4}, std::string("a"));
       }},
      {"Refused SetPlayerInfo from player 3: slot 1 is not its own",
       [&] {
         CallFromPeer(3, "SetPlayerInfo", SlotInfo::Packed{1, 2, 1, 1, 0}, std::string("a"));
       }},
      {"Refused RemovePlayer from player 3: player 1 is not itself",
       [&] { CallFromPeer(3, "RemovePlayer", uint32_t{1}); }},
      {"Refused RemovePlayer from player 3: player 12",
       [&] { CallFromPeer(3, "RemovePlayer", uint32_t{12}); }},
      {"Refused SetMapName from player 1: not a listed level",
       [&] { CallFromPeer(1, "SetMapName", std::string("../../etc/passwd")); }},
      {"Refused SetMapTiles from player 1: tile set Sand",
       [&] { CallFromPeer(1, "SetMapTiles", std::string("Sand")); }},
      {"Refused SetGameOptions from player 1: speed 3.000000, time 5, resources 1",
       [&] { CallFromPeer(1, "SetGameOptions", int32_t{0}, 3.0f, int32_t{5}, int32_t{1}); }},
      {"Refused SetGameOptions from player 1: speed 1.000000, time 35, resources 1",
       [&] { CallFromPeer(1, "SetGameOptions", int32_t{0}, 1.0f, int32_t{35}, int32_t{1}); }},
      {"Refused SetGameOptions from player 1: speed 1.000000, time 5, resources 6",
       [&] { CallFromPeer(1, "SetGameOptions", int32_t{0}, 1.0f, int32_t{5}, int32_t{6}); }},
      {"Refused GotConnectionInfo from player 0: slots 3 and 3",
       [&] { CallFromPeer(0, "GotConnectionInfo", uint32_t{3}, uint32_t{3}); }},
      {"Refused GotConnectionInfo from player 0: slots 0 and 1",
       [&] { CallFromPeer(0, "GotConnectionInfo", uint32_t{0}, uint32_t{1}); }},
  };
  for (const Refusal& refusal : refusals) {
    refusal.call();
    EXPECT_TRUE(ConsoleHas(refusal.line)) << refusal.line;
  }
  // A cog of another kind named as the unit is refused; an id of nothing is
  // a unit gone before the call came, and is passed over in silence.
  const uint32_t game = Game().GetID();
  CallFromPeer(1, "AttachToRes", game, uint32_t{4001});
  EXPECT_TRUE(ConsoleHas("Refused AttachToRes from player 1: no unit " + std::to_string(game)));
  CallFromPeer(1, "AttachToRes", uint32_t{4000}, uint32_t{4001});
  EXPECT_FALSE(ConsoleHas("Refused AttachToRes from player 1: no unit 4000"));
  EXPECT_EQ(Slot(1).name, "The Server");
  EXPECT_EQ(Slot(3).name, "Open");
  EXPECT_EQ(Game().GetSettings().mTileSet, "Grass");
  EXPECT_FLOAT_EQ(Game().GetSettings().mSpeed, 1.0f);
  // A client's own slot and its own leaving are taken.
  CallFromPeer(2, "SetPlayerInfo", slot2, std::string("Client # 2"));
  EXPECT_EQ(Slot(2).name, "Client # 2");
  CallFromPeer(2, "RemovePlayer", uint32_t{2});
  EXPECT_EQ(Slot(2).state, SlotInfo::kOpen);  // leaving the set-up frees the slot
  EXPECT_EQ(Slot(2).name, "Open");
  // A block of the wrong form is dropped with a line, never the fatal box.
  CallFromPeer(3, "RemovePlayer", uint32_t{3}, uint32_t{4});
  EXPECT_TRUE(ConsoleHas("Network call dropped: parameter block does not match (2 values, 8 bytes)"));
}

// A client's record of its slot may change only the name and the queen:
// it keeps the slot human, with the colour and start the server gave it,
// and the slot must be the client's (human, or open for the connection just
// accepted). The server's own changes while it handles a client's call are
// stored as ever; a client whose slot the server closes is cut off.
TEST_F(GameSetupTest, AClientsRecordChangesOnlyTheNameAndQueenOfItsOwnSlot) {
  Call("MultiPlayer");
  Call("NoServerFound");
  Call("NewConnection");
  ASSERT_EQ(Slot(2).name, " - connecting - ");
  auto send = [&](int32_t state, int32_t colour, int32_t start, int32_t queen, const char* name) {
    CallFromPeer(2, "SetPlayerInfo", SlotInfo::Packed{2, state, colour, start, queen}, std::string(name));
  };
  struct Forged {
    int32_t state, colour, start;
    const char* line;
  };
  const Forged forged[] = {
      {SlotInfo::kHuman, 1, 1, "Refused SetPlayerInfo from player 2: colour 1, start 1, state 2"},
      {SlotInfo::kHuman, -5, 999, "Refused SetPlayerInfo from player 2: colour -5, start 999, state 2"},
      {SlotInfo::kHuman, INT32_MAX, INT32_MIN,
       "Refused SetPlayerInfo from player 2: colour 2147483647, start -2147483648, state 2"},
      {SlotInfo::kOpen, 2, 2, "Refused SetPlayerInfo from player 2: colour 2, start 2, state 0"},
      {SlotInfo::kBot, 2, 2, "Refused SetPlayerInfo from player 2: colour 2, start 2, state 3"},
  };
  auto expectAllRefused = [&](size_t times) {
    for (const Forged& record : forged) {
      send(record.state, record.colour, record.start, 0, "Forged");
      EXPECT_EQ(ConsoleCount(record.line), times) << record.line;
    }
  };
  expectAllRefused(1);  // while the slot waits for the client's first record
  EXPECT_EQ(Slot(2).state, SlotInfo::kOpen);
  EXPECT_EQ(Slot(2).name, " - connecting - ");

  send(SlotInfo::kHuman, 2, 2, 1, "Client # 2");
  EXPECT_EQ(Slot(2).state, SlotInfo::kHuman);
  send(SlotInfo::kHuman, 2, 2, 2, "Renamed");
  EXPECT_EQ(Slot(2).name, "Renamed");
  EXPECT_EQ(Slot(2).queen, 2);
  expectAllRefused(2);
  EXPECT_EQ(ConsoleCount("Player # 2 Forged"), 0u);
  EXPECT_EQ((std::vector<int32_t>{Slot(2).state, Slot(2).colour, Slot(2).start}),
            (std::vector<int32_t>{SlotInfo::kHuman, 2, 2}));

  // Leaving: the server frees the slot while it handles the client's call;
  // the client's records find it open, and no longer its own.
  CallFromPeer(2, "RemovePlayer", uint32_t{2});
  EXPECT_EQ(Slot(2).name, "Open");
  send(SlotInfo::kHuman, 2, 2, 0, "Back");
  EXPECT_TRUE(ConsoleHas("Refused SetPlayerInfo from player 2: colour 2, start 2, state 2"));
  EXPECT_EQ(Slot(2).state, SlotInfo::kOpen);

  // The server closes a client's slot: the client's connection goes with it.
  NetController* net = NetworkZaxel::Instance()->FindNetController();
  Call("NewConnection");
  send(SlotInfo::kHuman, 2, 2, 0, "Client # 2");
  net->GetUDP().AddPeer(2, MakeSocketAddress("127.0.0.9", 5551));
  ASSERT_EQ(Slot(2).state, SlotInfo::kHuman);
  Game().SlotClick(1);
  EXPECT_EQ(Slot(2).state, SlotInfo::kClosed);
  EXPECT_EQ(net->GetUDP().GetPeers().count(2), 0u);
  send(SlotInfo::kHuman, 2, 2, 0, "Client # 2");
  EXPECT_EQ(Slot(2).state, SlotInfo::kClosed);
}

TEST_F(GameSetupTest, ConsoleCallsOfTheWrongFormAreALineNotTheFatalBox) {
  Console& console = host->core->GetConsole();
  console.mInputLine = "SlotClick 3";
  console.Execute();
  EXPECT_TRUE(ConsoleHas("Console call dropped: parameter block does not match (1 values, 20 bytes)"));
}

}  // namespace
}  // namespace logictest
