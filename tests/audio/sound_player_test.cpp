// Sound players: their stream forms, shared loading and playing by nickname.

#include <cstring>

#include "AudioTestSupport.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"

namespace audiotest {
namespace {

// Every use multiplies this by ToneRms(), so levels may differ by 3% of the full tone, even where
// silence is expected.
constexpr double kTolerance = 0.03;

void FillPlayer(SoundPlayer3D& player) {
  player.AddSound("Short", "a.ogg", 10, -1, true, 0.05f, false, true, 5.0f);
  player.AddSound("Tiny", "b.ogg", 20, 3, true, 0.0005f, false, false, -1.0f);
  player.AddSound("Build", "c.ogg", 30, -1, true, 3.0f, true, true, 0.0f);
}

// Applied only to players read back from a stream, because AddSound stores loop lengths unchanged
// and reading is what corrects them.
void ExpectNormalised(const SoundPlayer& player) {
  ASSERT_EQ(player.SoundCount(), 3u);
  const SoundDef* shortLoop = player.FindSound("Short");
  const SoundDef* tiny = player.FindSound("Tiny");
  const SoundDef* build = player.FindSound("Build");
  // The assertion ends this function on a missing nickname, before the pointers are dereferenced
  // below.
  ASSERT_TRUE(shortLoop && tiny && build);
  EXPECT_FLOAT_EQ(shortLoop->LoopDuration, 0.1f);
  EXPECT_FLOAT_EQ(tiny->LoopDuration, -1.0f);
  EXPECT_FLOAT_EQ(build->LoopDuration, 3.0f);
  EXPECT_EQ(shortLoop->SoundFilename, "a.ogg");
  EXPECT_TRUE(shortLoop->Is3D);
  EXPECT_FLOAT_EQ(shortLoop->MinSoundDistance, 5.0f);
  EXPECT_EQ(tiny->DefaultChannel, 3);
  EXPECT_EQ(tiny->DefaultPriority, 20);
  EXPECT_FALSE(tiny->Is3D);
  EXPECT_TRUE(build->IsStream);
  EXPECT_EQ(build->PlayingChannel, SoundDef::kNoChannel);
}

TEST(SoundPlayerStreams, RoundTripsAndNormalisesShortLoops) {
  ScratchDir scratch;
  SoundPlayer3D written;
  FillPlayer(written);
  EXPECT_FLOAT_EQ(written.FindSound("Short")->LoopDuration, 0.05f);  // code keeps what it is given
  EXPECT_STREQ(written.GetTypeName(), "Sound Player 2D");
  EXPECT_STREQ(SoundPlayer2D().GetTypeName(), "Sound Player 2D");

  XMLWriter writer;
  ASSERT_TRUE(writer.Open("player.xml"));
  writer.Write("sound", static_cast<const Component&>(written));
  // The writer is closed before the reader opens the same file, so the reader finds the finished
  // document.
  writer.Close();
  XMLReader reader;
  reader.Open("player.xml");
  SoundPlayer3D fromXML;
  reader.Read("sound", static_cast<Component&>(fromXML));
  ExpectNormalised(fromXML);

  BinaryStream out;
  written.WriteBinary(out);
  BinaryStream in(out.Data());
  SoundPlayer3D fromBinary;
  fromBinary.ReadBinary(in);
  ExpectNormalised(fromBinary);
}

TEST(SoundPlayerStreams, ABinaryFormThatRunsShortKeepsTheCompleteDefinitions) {
  SoundPlayer3D written;
  FillPlayer(written);
  BinaryStream out;
  written.WriteBinary(out);
  // Losing five bytes leaves the last definition incomplete, so two of the three are expected to
  // survive.
  std::string truncated = out.Data().substr(0, out.Data().size() - 5);
  std::string hugeCount = out.Data();
  const uint32_t count = 0xFFFFFFFFu;
  // The count stands at offset 8, behind the eight bytes of the component header. The definitions
  // themselves stay whole, so the reader must yield all three and stop at the end of the data
  // instead of trusting the count.
  std::memcpy(hugeCount.data() + 8, &count, sizeof(count));
  struct Case {
    std::string bytes;
    size_t sounds;
  };
  // Six bytes end before offset 8, where the count would begin, so the third case expects an empty
  // player.
  for (const Case& c : {Case{truncated, 2}, Case{hugeCount, 3}, Case{std::string(6, '\0'), 0}}) {
    BinaryStream in(c.bytes);
    SoundPlayer3D read;
    read.ReadBinary(in);
    EXPECT_EQ(read.SoundCount(), c.sounds);
  }
}

TEST_F(AudioTest, PlayersSharingAFileShareOneSampleUntilTheLastGoes) {
  StartEngine();
  CogControl& cogs = host->core->GetCogControl();
  auto* first = Create<SpeakerCog>();
  auto* second = Create<SpeakerCog>();
  first->Setup(0);
  second->Setup(0);
  first->mPlayer3D.AddSound("Hover", "tone.ogg", 10, -1, true, -1.0f, false, true, -1.0f);
  second->mPlayer3D.AddSound("Hum", "tone.ogg", 10, -1, true, -1.0f, false, true, -1.0f);
  // A copy, since the definition found belongs to the first player and the probe is still needed
  // after that player's cog is destroyed.
  const SoundDef probe = *first->mPlayer3D.FindSound("Hover");
  ASSERT_NE(Audio().GetSample(probe), nullptr);
  // The nicknames differ and the file is the same, so equal pointers show that sharing does not
  // depend on the nickname.
  EXPECT_EQ(Audio().GetSample(probe), Audio().GetSample(*second->mPlayer3D.FindSound("Hum")));

  // A player that never got an owner loaded nothing, so it releases nothing.
  auto* unowned = Create<SpeakerCog>();
  // Setup is not called here, and the definition names the same file as the two real users. If
  // destroying this player released the sample too, two releases would use up both claims and the
  // check after the first frame would fail while the second player still needs it.
  ReadComponentXML(
      unowned->mPlayer3D,
      "<set name=\"SoundIDString\" size=\"1\" type=\"sound\"><sound>"
      "<string name=\"SoundNickname\">Hover</string><string name=\"SoundFilename\">tone.ogg</string>"
      "<int name=\"DefaultChannel\">-1</int><bool name=\"IsLooping\">true</bool>"
      "<real name=\"LoopDuration\">-1</real><bool name=\"IsStream\">false</bool>"
      "<int name=\"DefaultPriority\">10</int><bool name=\"Is3D\">true</bool>"
      "<real name=\"MinSoundDistance\">-1</real></sound></set>");
  ASSERT_EQ(unowned->mPlayer3D.SoundCount(), 1u);
  cogs.DestroyCog(unowned);
  cogs.DestroyCog(first);
  host->RunFrames(1);
  EXPECT_NE(Audio().GetSample(probe), nullptr);
  cogs.DestroyCog(second);
  host->RunFrames(1);
  EXPECT_EQ(Audio().GetSample(probe), nullptr);
}

TEST_F(AudioTest, AddingAKnownNicknameChangesAndLoadsNothing) {
  StartEngine();
  auto* speaker = Create<SpeakerCog>();
  speaker->Setup(0);
  speaker->mPlayer2D.AddSound("Click2", "blip.ogg", 250, -1, false, -1.0f, false);
  // Nearly every argument differs from the first call, so a partial overwrite would be possible to
  // notice; the count and the file name are what is checked.
  speaker->mPlayer2D.AddSound("Click2", "tone.ogg", 100, 4, true, 2.0f, false);
  EXPECT_EQ(speaker->mPlayer2D.SoundCount(), 1u);
  EXPECT_EQ(speaker->mPlayer2D.FindSound("Click2")->SoundFilename, "blip.ogg");
  // A separate definition naming the second file asks for its sample. Null shows that the refused
  // call did not load it.
  SoundDef other("other");
  other.SoundFilename = "tone.ogg";
  EXPECT_EQ(Audio().GetSample(other), nullptr);
}

TEST_F(AudioTest, APositionalPlayerFollowsItsOwnerAndPlaysItsOtherSoundsIn2D) {
  StartEngine();
  auto* speaker = Create<SpeakerCog>();
  speaker->Setup(0);
  // The expected gains follow one over the distance from the origin: 1/2 on the right at x = 2,
  // then 1/4 on the left at x = -4.
  speaker->Position = Vector3(2, 0, 0);
  speaker->mPlayer3D.AddSound("Near", "tone.ogg", 10, -1, true, -1.0f, false, true, -1.0f);
  speaker->mPlayer3D.Play("Near");
  Levels right = RmsLevels(Render(0.3), 0.05);
  EXPECT_NEAR(right.left, 0.0, kTolerance * ToneRms());
  EXPECT_NEAR(right.right, 0.5 * ToneRms(), kTolerance * ToneRms());

  speaker->Position = Vector3(-4, 0, 0);
  // A frame runs between the move and the render so that the owner's new position can reach the
  // sound already playing.
  host->RunFrames(1);
  Render(0.05);  // OpenAL glides to the new gains
  Levels left = RmsLevels(Render(0.3), 0.0);
  EXPECT_NEAR(left.left, 0.25 * ToneRms(), kTolerance * ToneRms());
  EXPECT_NEAR(left.right, 0.0, kTolerance * ToneRms());
  speaker->mPlayer3D.Stop("Near");
  EXPECT_FALSE(Audio().IsPlaying(*speaker->mPlayer3D.FindSound("Near")));

  // Is3D is false and the channel is 5, so the positional player is expected to put this sound on
  // FSOUND channel 5.
  speaker->mPlayer3D.AddSound("Flat", "blip.ogg", 10, 5, false, -1.0f, false, false, -1.0f);
  speaker->mPlayer3D.Play("Flat");
  EXPECT_EQ(FSOUND_GetCurrentSample(5), Audio().GetSample(*speaker->mPlayer3D.FindSound("Flat")));
  // Unknown nicknames have no assertion: the test only needs both calls to return.
  speaker->mPlayer3D.Play("Nobody");
  speaker->mPlayer3D.Stop("Nobody");
}

}  // namespace
}  // namespace audiotest
