// The audio controller of the game's streams, with the real audio module
// on a silent device: its sound list, the calls on "Audio", the volume
// steps and the songs the music calls point the stream at.

#include <algorithm>

#include "audio/AudioZaxel.h"
#include "io/IOZaxel.h"
#include "io/KeyNameTable.h"
#include "logic/screens/MusicPlayer.h"
#include "platform/dinput/DInput.h"
#include "logic/LogicTestSupport.h"
#include "logic/controllers/AudioController.h"

namespace logictest {
namespace {

// Runs the logic host with the real audio module and drives the controller by named calls on
// "Audio", as the game does. Song and Stream read the media player itself, so a test can compare
// the file the stream points at with an entry of the folder's list.
class AudioControllerTest : public LogicHostTest {
 protected:
  void ChooseModules(ModuleFactories& factories) override { factories.audio = &CreateAudioZaxel; }
  AudioController& Controller() { return *Logic().mAudio; }
  AudioZaxel& Audio() { return *AudioZaxel::Instance(); }
  void CallAudio(const std::string& function) { host->core->CallFunction("Audio", function); }
  template <class T>
  void CallAudio(const std::string& function, const T& value) {
    Param block(value);
    host->core->CallFunction("Audio", function, block);
  }
  // Adds the folder because the song list holds bare file names; an index past the end throws.
  std::string Song(size_t index) { return "Music/" + Controller().mediaPlayer.GetSongs().at(index); }
  // A reference to the player's own definition, so each use sees the song set by the latest call.
  const SoundDef& Stream() { return Controller().mediaPlayer.GetStreamDef(); }
};

TEST_F(AudioControllerTest, TheGameStartsWithTenSoundsAndTheMusicFolder) {
  AudioController& audio = Controller();
  EXPECT_EQ(audio.soundPlayer.SoundCount(), 10u);  // the second "Click2" adds nothing
  const struct {
    const char* nickname;
    const char* file;
    int32_t priority;
  } expected[] = {{"Ferolan", ".//SFX//Ferolan Intro.ogg", 200},
                  {"Error", ".//SFX//Buzz.ogg", 200},
                  {"Click2", ".//SFX//Click2.ogg", 250},
                  {"Console", ".//SFX//Console Up.ogg", 250},
                  {"Boom", ".//SFX//Lose Sound.ogg", 250}};
  for (const auto& sound : expected) {
    const SoundDef* found = audio.soundPlayer.FindSound(sound.nickname);
    // Stops the test before a missing sound is dereferenced below.
    ASSERT_NE(found, nullptr) << sound.nickname;
    EXPECT_EQ(found->SoundFilename, sound.file);
    EXPECT_EQ(found->DefaultPriority, sound.priority);
    EXPECT_EQ(found->DefaultChannel, -1);
    EXPECT_FALSE(found->IsLooping || found->IsStream || found->Is3D);
  }
  EXPECT_EQ(audio.mediaPlayer.GetFolderName(), "Music/");
  EXPECT_TRUE(audio.mediaPlayer.IsActive());
  EXPECT_EQ(audio.mediaPlayer.GetSongs().size(), 3u);
  // The other tests rely on this subscription: without it CallAudio would not reach the
  // controller.
  EXPECT_TRUE(host->core->IsSubscribed("Audio", &audio));
}

// The window is laid out before the controller reads the folder; once it
// has, the window offers the first song instead of asking for MP3s.
TEST_F(AudioControllerTest, TheMusicWindowNamesTheFirstSongBeforeAnyPlays) {
  const MusicPlayer& player = *Menu().mMusicPlayer;
  ASSERT_FALSE(Audio().IsPlaying(Stream()));
  // Both times read zero because no song has been started, yet the name is already there before
  // this test runs a frame.
  EXPECT_EQ(player.SongInfo.Text, Controller().mediaPlayer.GetSongs().at(0) + " 0:00 / 0:00");
  Frame();
  EXPECT_EQ(player.SongInfo.Text.find("Add MP3s"), std::string::npos);
}

TEST_F(AudioControllerTest, ASoundOnTheChannelPlaysOnceUntilItEnds) {
  CallAudio("PlaySound", std::string("Console"));
  const SoundDef& console = *Controller().soundPlayer.FindSound("Console");
  ASSERT_TRUE(Audio().IsPlaying(console));
  // Kept so that the second PlaySound can be compared with it while the sound is still going.
  const int channel = console.PlayingChannel;
  CallAudio("PlaySound", std::string("Console"));
  EXPECT_EQ(console.PlayingChannel, channel);  // not restarted
  CallAudio("StopSound", std::string("Console"));
  EXPECT_FALSE(Audio().IsPlaying(console));
  // Lookup goes by nickname, not by file: Buzz.ogg is listed as "Error", so "Buzz" finds no sound.
  CallAudio("PlaySound", std::string("Buzz"));  // no such nickname: nothing
}

TEST_F(AudioControllerTest, VolumeStepsOfFiveClampAndTheSoundStepPrintsTheVolume) {
  // Starts near the top so that one step overshoots: 253 + 5 is 258, held at 255. The step down
  // then gives 250, which shows that the clamped value was stored, as 258 would have led to 253.
  CallAudio("SetSoundVolume", int32_t{253});
  Controller().IncSoundVolume();
  EXPECT_EQ(Audio().GetSoundVolume(), 255);
  EXPECT_EQ(ConsoleLines().back(), "255");
  Controller().DecSoundVolume();
  EXPECT_EQ(Audio().GetSoundVolume(), 250);
  EXPECT_EQ(ConsoleLines().back(), "250");
  // The same at the bottom: 3 - 5 is held at 0, and the next step up gives 5, not 3.
  CallAudio("SetMusicVolume", int32_t{3});
  // Counted after the volume is set, so that only the two music steps are measured.
  const size_t lines = ConsoleLines().size();
  Controller().DecMusicVolume();
  EXPECT_EQ(Audio().GetMusicVolume(), 0);
  Controller().IncMusicVolume();
  EXPECT_EQ(Audio().GetMusicVolume(), 5);
  EXPECT_EQ(ConsoleLines().size(), lines);  // music steps print nothing
}

TEST_F(AudioControllerTest, AFoundSongPlaysOnlyFromAPause) {
  // FindSong points the stream at a song but neither starts it nor changes the current song.
  // PlayMusic from a stop goes back to the current song, 0; after a pause it keeps the song found,
  // 1, while GetCurrentSong still says 0.
  CallAudio("FindSong", int32_t{2});
  EXPECT_EQ(Stream().SoundFilename, Song(2));
  CallAudio("PlayMusic");
  EXPECT_EQ(Stream().SoundFilename, Song(0));  // the current song, not the one found
  EXPECT_TRUE(Audio().IsPlaying(Stream()));
  EXPECT_EQ(Controller().mediaPlayer.GetCurrentSong(), 0);
  CallAudio("PauseMusic");
  EXPECT_FALSE(Audio().IsPlaying(Stream()));
  CallAudio("FindSong", int32_t{1});
  CallAudio("PlayMusic");
  EXPECT_EQ(Stream().SoundFilename, Song(1));
  EXPECT_TRUE(Audio().IsPlaying(Stream()));
  EXPECT_EQ(Controller().mediaPlayer.GetCurrentSong(), 0);
  CallAudio("FindSong", int32_t{-1});  // wraps to the last
  EXPECT_EQ(Stream().SoundFilename, Song(2));
}

TEST_F(AudioControllerTest, TheSongCallsStepThroughTheFolderAndRefreshTheMusicScreen) {
  // Drops the calls recorded during start-up, so that the UpdateSong counts below start from zero.
  Menu().ClearRecordedCalls();
  CallAudio("MediaPlayerCallback");  // nothing plays: only the screen is refreshed
  EXPECT_EQ(MenuCalls("UpdateSong").size(), 1u);
  EXPECT_FALSE(Audio().IsPlaying(Stream()));
  // The current song is 0, so NextSong gives 1; the two PrevSong calls then go to 0 and past the
  // start to 2, the last of three. Each of the three calls refreshes the screen once, which with
  // the callback's own refresh makes four.
  CallAudio("NextSong");
  EXPECT_EQ(Stream().SoundFilename, Song(1));
  CallAudio("PrevSong");
  CallAudio("PrevSong");
  EXPECT_EQ(Stream().SoundFilename, Song(2));
  EXPECT_TRUE(Audio().IsPlaying(Stream()));
  EXPECT_EQ(MenuCalls("UpdateSong").size(), 4u);
  CallAudio("RandomMode");
  EXPECT_TRUE(Controller().mediaPlayer.IsRandomOrder());
  CallAudio("StopMusic");
  EXPECT_FALSE(Audio().IsPlaying(Stream()));
  // Without a menu controller the callback does nothing.
  Cogs().DestroyCog(&Menu());
  // The frame comes before the check so that the menu's removal has taken effect. From here on
  // Menu() must not be used, as it dereferences mMenu.
  Frame();
  EXPECT_EQ(Logic().mMenu, nullptr);
  CallAudio("MediaPlayerCallback");
}

// The music keys of the game's key map, through the real input devices.
class MusicKeysTest : public AudioControllerTest {
 protected:
  void ChooseModules(ModuleFactories& factories) override {
    // The base choice is kept, since these tests need real audio as well as real input.
    AudioControllerTest::ChooseModules(factories);
    factories.io = &CreateIOZaxel;
  }
  void TearDown() override {
    AudioControllerTest::TearDown();
    // The fed key state is not part of the host, so it is cleared here to keep a key from reaching
    // the next test.
    dinput::ResetInputState();
  }
  // Press and release each get a frame of their own, so the game sees the key go down and come up;
  // fed together before one frame, the press could be missed.
  void Press(const char* key) {
    const int32_t code = KeyNameTable::GetKeyCode(key);
    dinput::FeedKey(code, true);
    Frame();
    dinput::FeedKey(code, false);
    Frame();
  }
};

TEST_F(MusicKeysTest, APressPlaysASongAndTheMusicPlayerShowsItFromTheStart) {
  Press("F6");  // "PlaySong"
  ASSERT_TRUE(Audio().IsPlaying(Stream()));
  EXPECT_EQ(Stream().SoundFilename, Song(0));
  const MusicPlayer& player = *Menu().mMusicPlayer;
  const int length = Controller().GetSongLength();
  // A length of zero would let the clock comparison below pass without a real song length.
  ASSERT_GT(length, 0);
  // The length is in milliseconds and the seconds are padded to two digits: 125000 gives 2 minutes
  // and 5 seconds, "2:05".
  const std::string clock = std::to_string(length / 60000) + ":" + (length / 1000 % 60 < 10 ? "0" : "") +
                            std::to_string(length / 1000 % 60);
  EXPECT_EQ(player.SongInfo.Text, Controller().GetSongName() + " 0:00 / " + clock);
  Press("F8");  // "NextSong"
  EXPECT_EQ(Stream().SoundFilename, Song(1));
  Press("F3");  // "StopSong"
  EXPECT_FALSE(Audio().IsPlaying(Stream()));
  const int volume = Audio().GetMusicVolume();
  Press("[");  // "DecMusicVol"
  // The starting volume is whatever the settings gave, so the expected value allows for the floor:
  // 20 would become 15, and 3 would become 0.
  EXPECT_EQ(Audio().GetMusicVolume(), std::max(volume - 5, 0));
}

}  // namespace
}  // namespace logictest
