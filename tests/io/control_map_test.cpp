/*
 * Checks how key and button bindings turn input into named commands, from a single binding up to
 * the control files the game ships. The first test polls a KeyBinding directly with hand-made
 * state bytes. Those that need the engine start a host, load a control file into a probe, feed
 * input, run a frame and compare the recorded calls. Fed keys and buttons stay down until they are
 * released, so a later frame in the same test sees them as held, not as newly pressed. The stream
 * test works on bare maps without a host.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "IOTestSupport.h"
#include "io/KeyNameTable.h"
#include "platform/dinput/DInput.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"

namespace iotest {
namespace {

using Calls = std::vector<std::string>;

// Key codes as FeedKey takes them and as they index the 256-byte key state.
constexpr int32_t kA = 30, kF = 33, kZ = 44, kSpace = 57, kEscape = 1, kLeftArrow = 203;

// ---- the edge rules of one binding ----

struct EdgeCase {
  const char* name;
  bool mouse;
  // An index into the key or button bytes. Buttons count from zero, so "Mouse2" has code 1.
  int32_t code;
  bool press;
  bool release;
  std::vector<bool> down;   // the key or button per frame
  // Needs at least as many entries as down, because the loop runs over down and indexes both.
  std::vector<bool> fires;  // what the binding says per frame
  BindingState finalState;
};

// A binding moves one step per poll, so the final state depends on how long the input has been up.
// In the first row the key is up for two frames and the binding gets back to Idle; in the release
// row it is up for one and stops at JustReleased. With neither flag set, a key fires from its
// second held frame on: down 1,1,1,0,1 gives 0,1,1,0,0.
TEST(KeyBindingEdges, FollowTheTable) {
  const EdgeCase cases[] = {
      {"press fires once on the press frame",
       false,
       kA,
       true,
       false,
       {1, 1, 1, 0, 0},
       {1, 0, 0, 0, 0},
       Idle},
      {"release fires on the release frame",
       false,
       kA,
       false,
       true,
       {1, 1, 0},
       {0, 0, 1},
       JustReleased},
      {"both fire on press and release", false, kA, true, true, {1, 0, 1}, {1, 1, 1}, JustPressed},
      {"neither repeats while held, not on the press frame",
       false,
       kA,
       false,
       false,
       {1, 1, 1, 0, 1},
       {0, 1, 1, 0, 0},
       JustPressed},
      {"a held mouse button never repeats",
       true,
       0,
       false,
       false,
       {1, 1, 1, 0},
       {0, 0, 0, 0},
       JustReleased},
      {"mouse press", true, 1, true, false, {1, 1, 0, 1}, {1, 0, 0, 1}, JustPressed},
      {"mouse release", true, 2, false, true, {0, 1, 0}, {0, 0, 1}, JustReleased},
      {"Mouse5 is beyond the four buttons", true, 4, true, true, {1, 1, 0}, {0, 0, 0}, Idle},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new binding for each row, since its state carries over from poll to poll.
    KeyBinding binding;
    binding.Code = c.code;
    binding.SignalPress = c.press;
    binding.SignalRelease = c.release;
    EXPECT_EQ(binding.State, Idle);
    uint8_t keys[256] = {};
    uint8_t buttons[6] = {};  // room for the codes of "Mouse5" and "Mouse6"
    for (size_t frame = 0; frame < c.down.size(); ++frame) {
      // DirectInput marks a pressed key or button with the high bit of its byte.
      uint8_t byte = c.down[frame] ? 0x80 : 0;
      if (c.mouse) {
        buttons[c.code] = byte;
        EXPECT_EQ(binding.PollMouseButton(buttons), c.fires[frame]) << "frame " << frame;
      } else {
        keys[c.code] = byte;
        EXPECT_EQ(binding.PollKey(keys), c.fires[frame]) << "frame " << frame;
      }
    }
    EXPECT_EQ(binding.State, c.finalState);
  }
}

// ---- the map in the IO module ----

class ControlMapTest : public IOTest {};

TEST_F(ControlMapTest, LoadsTheFileAndResolvesEveryName) {
  StartHost();
  ControlFile file;
  file.commandList = "Probes";
  file.active = false;
  file.mouseMove = true;
  file.moveCommand = "Moved";
  // "Oops" names a key that does not exist, to show that the entry is still loaded and not
  // dropped. The map is inactive here, which does not keep its bindings from loading either.
  file.keys = {{"Fire", "F", true, false}, {"Jump", "Space", false, true}, {"Oops", "NoSuchKey"}};
  file.buttons = {{"Click", "Mouse2", true, true}};
  IOProbe* probe = MakeProbe(file);
  const ControlMap& map = probe->mControl;

  EXPECT_EQ(map.CommandList, "Probes");
  EXPECT_FALSE(map.IsActive);
  EXPECT_TRUE(map.MouseMove);
  EXPECT_EQ(map.MoveCommand, "Moved");
  ASSERT_EQ(map.Keys.size(), 3u);
  const KeyBinding& jump = map.Keys.find("Jump")->second;
  EXPECT_EQ(jump.ButtonName, "Space");
  EXPECT_EQ(jump.Code, kSpace);
  EXPECT_FALSE(jump.SignalPress);
  EXPECT_TRUE(jump.SignalRelease);
  EXPECT_EQ(map.Keys.find("Fire")->second.Code, kF);
  EXPECT_EQ(map.Keys.find("Oops")->second.Code, 28);  // unknown names listen to Return
  ASSERT_EQ(map.MouseKeys.size(), 1u);
  EXPECT_EQ(map.MouseKeys.find("Click")->second.Code, 1);
  std::vector<std::string> lines = host->core->GetConsole().GetLines();
  // Guards the index below. The unknown name is expected second to last, so one more line follows
  // it on the console.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "NoSuchKey");
}

// The file lists Zulu before Left and Z is fed first, so neither file order nor feed order could
// give the expected result. Alpha sorts first by name but still comes last, because it is a
// button. Both Left bindings survive loading and fire separately.
TEST_F(ControlMapTest, CommandsFireInNameOrderKeysBeforeButtons) {
  StartHost();
  ControlFile file;
  file.keys = {{"Zulu", "Z"}, {"Left", "A"}, {"Left", "Left"}};
  file.buttons = {{"Alpha", "Mouse1"}};
  MakeProbe(file);
  for (int32_t code : {kZ, kA, kLeftArrow}) dinput::FeedKey(code, true);
  dinput::FeedMouseButton(0, true);
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Left", "owner:Left", "owner:Zulu", "owner:Alpha"}));
}

TEST_F(ControlMapTest, CommandListChannelGetsKeysButNotTheMoveCommand) {
  StartHost();
  ControlFile file;
  file.commandList = "Probes";
  file.mouseMove = true;
  file.moveCommand = "Moved";
  file.keys = {{"Fire", "F"}};
  file.buttons = {{"Alpha", "Mouse1"}};
  MakeProbe(file);
  // This cog gets no Setup call with a control file; what it records arrives through the channel
  // it subscribes to below.
  auto* listener = static_cast<IOProbe*>(host->core->GetCogControl().CreateCog("IOProbe"));
  listener->mTag = "list";
  host->core->Subscribe("Probes", listener);

  dinput::FeedKey(kF, true);
  dinput::FeedMouseButton(0, true);
  dinput::FeedMouseMotion(3, 0);
  RunFrame();
  // The owner hears a command before the channel does. The move command comes ahead of the keys
  // and goes to the owner alone.
  EXPECT_EQ(IOProbe::Calls(),
            (Calls{"owner:Moved", "owner:Fire", "list:Fire", "owner:Alpha", "list:Alpha"}));

  // F and the button are still down in this frame, but press-only bindings do not repeat, so an
  // empty list also rules them out.
  IOProbe::Calls().clear();
  dinput::FeedMouseWheel(120);  // the wheel is no movement
  RunFrame();
  EXPECT_TRUE(IOProbe::Calls().empty());
}

// The map is inactive, yet Quit and Click reach the owner while text input is on. The subscribed
// listener gets nothing, and the text stream's own UpdateText comes before both.
TEST_F(ControlMapTest, WhileTypingOnlyEscapeReturnAndButtonsActOnTheOwner) {
  StartHost();
  ControlFile file;
  file.commandList = "Probes";
  file.active = false;
  file.keys = {{"Jump", "Space"}, {"Quit", "Escape"}};
  file.buttons = {{"Click", "Mouse1"}};
  IOProbe* probe = MakeProbe(file);
  auto* listener = static_cast<IOProbe*>(host->core->GetCogControl().CreateCog("IOProbe"));
  listener->mTag = "list";
  host->core->Subscribe("Probes", listener);
  probe->mText.BeginInput();

  dinput::FeedKey(kSpace, true);
  dinput::FeedKey(kEscape, true);
  dinput::FeedMouseButton(0, true);
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:UpdateText", "owner:Quit", "owner:Click"}));
  EXPECT_EQ(probe->mControl.Keys.find("Jump")->second.State, Idle);  // not polled

  // Typing over and the map switched on: Space, still held, now shows its press edge.
  IOProbe::Calls().clear();
  probe->mText.EndInput();
  probe->mControl.SetActive(true);
  // No new input is fed. Escape and the button are also still held, but their press edges were
  // used up in the first frame, so only Jump fires. With typing over, the channel is served again.
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Jump", "list:Jump"}));
}

TEST_F(ControlMapTest, InactiveMapPollsNothing) {
  StartHost();
  ControlFile file;
  file.active = false;
  file.mouseMove = true;
  file.moveCommand = "Moved";
  // Bound to both edges, so that the press in the first frame and the release in the second would
  // each show up if the map were polled.
  file.keys = {{"Fire", "F", true, true}};
  file.buttons = {{"Click", "Mouse1"}};
  IOProbe* probe = MakeProbe(file);
  dinput::FeedKey(kF, true);
  dinput::FeedMouseButton(0, true);
  dinput::FeedMouseMotion(1, 1);
  RunFrame();
  dinput::FeedKey(kF, false);
  RunFrame();
  EXPECT_TRUE(IOProbe::Calls().empty());
  // An Idle state shows that the binding was never polled, not just that its command was held
  // back.
  EXPECT_EQ(probe->mControl.Keys.find("Fire")->second.State, Idle);
}

TEST_F(ControlMapTest, MapRegisteredTwiceIsUpdatedTwiceAndLeavesCompletely) {
  StartHost();
  ControlFile file;
  // With neither flag set, the first poll of a pressed key is silent and the second one fires.
  // That makes the number of updates in a frame visible.
  file.keys = {{"Hold", "H", false, false}};
  IOProbe* probe = MakeProbe(file);
  probe->mControl.SetOwner(probe);  // loads again and registers a second time
  // The second load replaces the bindings; had it added to them, there would be two.
  EXPECT_EQ(probe->mControl.Keys.size(), 1u);

  // Two updates a frame: the second already sees the key held.
  dinput::FeedKey(35, true);
  RunFrame();
  // The first update takes the press edge and says nothing, the second finds the key held and
  // fires. A single registration would leave the list empty after this frame.
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Hold"}));

  // Gone with its cog: no update may reach it afterwards.
  host->core->GetCogControl().DestroyCog(probe);
  RunFrame();
  // Drops whatever the frame right after the destruction recorded, so the final check covers later
  // frames only. H is still down, so a registration left behind would be polling a held key there.
  IOProbe::Calls().clear();
  ControlFile other;
  other.keys = {{"Fire", "F"}};
  MakeProbe(other, "second");
  dinput::FeedKey(kF, true);
  RunFrame();
  // A second frame with F held: Fire must not repeat, and nothing from the destroyed probe may
  // appear.
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"second:Fire"}));
}

TEST_F(ControlMapTest, ComponentStreamsHoldOnlyTheFileName) {
  ControlMap map;
  EXPECT_EQ(map.ControlMapFile, "Controls.xml");
  map.ControlMapFile = "Other.xml";

  BinaryStream out;
  map.WriteBinary(out);
  // Reads just the two header words, which are the component ID and version that the XML form
  // writes as attributes.
  BinaryStream in(out.Data());
  uint32_t header[2] = {};
  in.Read(header);
  EXPECT_EQ(header[0], 30u);
  EXPECT_EQ(header[1], 0u);
  ControlMap readBinary;
  // A new stream over the same bytes, because reading the header has already advanced the first
  // one. Nothing may remain after the full read, or whatever follows the component in a stream
  // would be misread.
  BinaryStream again(out.Data());
  readBinary.ReadBinary(again);
  EXPECT_EQ(readBinary.ControlMapFile, "Other.xml");
  EXPECT_EQ(again.Remaining(), 0u);

  const std::string file =
      (std::filesystem::temp_directory_path() / "qv_io_controlmap_comp.xml").string();
  XMLWriter writer;
  writer.Open(file);
  writer.Write("mControl", static_cast<const Component&>(map));
  // Closed before the file is read back, so that its whole content is on disk.
  writer.Close();
  std::ifstream text(file);
  std::stringstream content;
  content << text.rdbuf();
  EXPECT_NE(content.str().find("CompID=\"30\" Version=\"0\""), std::string::npos) << content.str();
  XMLReader reader;
  reader.Open(file);
  ControlMap readXML;
  reader.Read("mControl", static_cast<Component&>(readXML));
  reader.Close();
  EXPECT_EQ(readXML.ControlMapFile, "Other.xml");
  EXPECT_TRUE(readXML.Keys.empty());  // nothing loads before an owner is set
  // The file lies in the system's temporary folder, outside the scratch folder, so it is removed
  // by hand.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace iotest

namespace iotest {
namespace {

// The game's bindings: every key name exists, and every command is a named
// function of the controller that loads the file (an unknown one would do
// nothing, silently).
TEST_F(ControlMapTest, ShippedControlFilesBindRealKeysToRealCommands) {
  // A hand-kept list that must follow the controller's named functions. The check runs one way: a
  // bound command missing here fails, while a name here that no file binds passes unnoticed.
  const std::set<std::string> inputController = {"ResetCamera",
                                                 "ZoomOut",
                                                 "ZoomIn",
                                                 "Left",
                                                 "Right",
                                                 "Up",
                                                 "Down",
                                                 "MiniMapClick",
                                                 "FreeLook",
                                                 "AutoScroll",
                                                 "Update",
                                                 "MouseMove",
                                                 "Click",
                                                 "RClick",
                                                 "Cancel",
                                                 "Gather",
                                                 "Ability",
                                                 "UpgradeAbility",
                                                 "UpgradeModifier",
                                                 "AddBoid",
                                                 "Attack",
                                                 "Move",
                                                 "Fold",
                                                 "Suicide",
                                                 "Stop",
                                                 "ReturnResource",
                                                 "DefenseOrb",
                                                 "PressedEnter",
                                                 "UpdateText",
                                                 "Escape",
                                                 "PlaySong",
                                                 "StopSong",
                                                 "PauseSong",
                                                 "NextSong",
                                                 "PrevSong",
                                                 "RandomSong",
                                                 "RandomMode",
                                                 "IncSoundVol",
                                                 "DecSoundVol",
                                                 "IncMusicVol",
                                                 "DecMusicVol"};
  const std::set<std::string> devController = {"Up",    "Down",   "Left",      "Right",
                                               "Click", "RClick", "MouseMove", "Enter"};
  const std::pair<const char*, const std::set<std::string>*> files[] = {
      {"Controls.xml", &inputController}, {"DevControls.xml", &devController}};
  StartHost();
  for (const auto& [name, commands] : files) {
    SCOPED_TRACE(name);
    auto* probe = static_cast<IOProbe*>(host->core->GetCogControl().CreateCog("IOProbe"));
    // Points at the data folder instead of a generated file, which is why MakeProbe is not used.
    // No frame is run, so loading is all that happens.
    probe->mControl.ControlMapFile = std::string(QV_DATA_DIR) + "/" + name;
    probe->Setup(0);
    const ControlMap& map = probe->mControl;
    EXPECT_TRUE(map.IsActive);
    EXPECT_TRUE(map.MouseMove);
    EXPECT_EQ(map.MoveCommand, "MouseMove");
    EXPECT_FALSE(map.Keys.empty());
    for (const auto* set : {&map.Keys, &map.MouseKeys}) {
      for (const auto& [command, binding] : *set) {
        int32_t code = 0;
        // Looks up the name instead of checking the loaded code: an unknown name falls back to
        // code 28, which would look like a real Return binding.
        EXPECT_TRUE(KeyNameTable::Find(binding.ButtonName, &code)) << binding.ButtonName;
        EXPECT_EQ(commands->count(command), 1u) << command;
      }
    }
    // Exactly one mouse binding for each of these; a duplicate entry would fail as well as a
    // missing one.
    for (const char* command : {"Click", "RClick"})
      EXPECT_EQ(map.MouseKeys.count(command), 1u) << command;
  }
}

}  // namespace
}  // namespace iotest
