// The media player over a folder of MP3 files, on the loopback device.

#include <filesystem>

#include "AudioTestSupport.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZaxelMath.h"

namespace audiotest {
namespace {

// Runs the media player over a folder of short songs and checks its list, its song numbers,
// pausing and what follows a song's end. MakeJukebox configures a player from XML and sets it up.
// A song advances only as Render draws audio, while its end is reported only by a frame update, so
// a test that waits for an end renders first and then runs frames. Which song is open is read from
// the sound table, through SongDef.
constexpr double kSongSeconds = 0.3;

class MediaPlayerTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    // The mixed case tests both the extension match and the sorting. Musical.mp3 lies beside the
    // folder, and the two files written below hold real sound, so only their extensions can keep
    // them off the list.
    for (const char* song : {"Music/b.mp3", "Music/A.MP3", "Music/c.Mp3", "Musical.mp3"}) {
      WriteMp3(song, SineTone(kSongSeconds));
    }
    WriteOgg("Music/d.ogg", SineTone(0.1));
    WriteOgg("Music/notes.txt", SineTone(0.1));
    std::filesystem::create_directories("Empty");
    StartEngine();
  }

  // Setup comes last because the folder and flags must be in place when the player starts up. The
  // cog belongs to the engine: remove it with Destroy, not delete.
  JukeboxCog* MakeJukebox(const std::string& folder, bool autoAdvance = false, bool useCallback = false) {
    auto* jukebox = Create<JukeboxCog>();
    auto flag = [](bool value) { return value ? "true" : "false"; };
    ReadComponentXML(jukebox->mMedia, "<string name=\"FolderName\">" + folder +
                                          "</string><bool name=\"AutoAdvance\">" + flag(autoAdvance) +
                                          "</bool><int name=\"StartingSongNumber\">0</int>"
                                          "<bool name=\"UseCallback\">" +
                                          flag(useCallback) + "</bool>");
    jukebox->Setup(0);
    return jukebox;
  }

  void Destroy(Cog* cog) {
    host->core->GetCogControl().DestroyCog(cog);
    host->RunFrames(1);
  }

  // Gives a key for asking the sound table about a song without going through the player. The path
  // and the stream flag must match what the player uses, or the lookup would miss an open song.
  SoundDef SongDef(const std::string& file) {
    SoundDef song;
    song.SoundFilename = "Music/" + file;
    song.IsStream = true;
    return song;
  }
};

TEST_F(MediaPlayerTest, TheFolderGivesItsMp3sInNameOrderWhateverTheirCase) {
  MediaPlayer& player = MakeJukebox("Music/")->mMedia;
  EXPECT_TRUE(player.IsActive());
  EXPECT_EQ(player.GetSongs(), (std::vector<std::string>{"A.MP3", "b.mp3", "c.Mp3"}));
  EXPECT_EQ(Audio().GetMediaPlayer(), &player);
}

TEST_F(MediaPlayerTest, AFolderWithoutSongsLeavesThePlayerInactive) {
  struct Case {
    const char* folder;
    std::vector<std::string> songs;
  };
  // A name without its separator is a prefix: it finds files beside the folder.
  const Case cases[] = {{"Empty/", {}}, {"Nowhere/", {}}, {"Music", {"Musical.mp3"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    JukeboxCog* jukebox = MakeJukebox(c.folder);
    MediaPlayer& player = jukebox->mMedia;
    EXPECT_EQ(player.GetSongs(), c.songs);
    EXPECT_EQ(player.IsActive(), !c.songs.empty());
    if (c.songs.empty()) {
      EXPECT_TRUE(ConsoleHas("Invalid Music Folder"));
      EXPECT_EQ(player.GetSongName(), "No MP3s in Music Folder!");
      EXPECT_EQ(Audio().GetMediaPlayer(), nullptr);
      player.ChangeFolder("Music/");  // an inactive player stays inactive
      EXPECT_FALSE(player.IsActive());
    }
    Destroy(jukebox);
  }
}

TEST_F(MediaPlayerTest, SongNumbersWrapAroundTheList) {
  MediaPlayer& player = MakeJukebox("Music/")->mMedia;
  // With three songs the index wraps into 0 to 2: 7 gives 1, and -4 gives 2, where the plain C++
  // remainder would be -1. The result is written back into the argument, and the player's own song
  // stays as it was.
  for (auto [given, wrapped] : {std::pair{7, 1}, {-1, 2}, {3, 0}, {-4, 2}}) {
    int32_t index = given;
    player.SelectSong(index);
    EXPECT_EQ(index, wrapped) << given;
  }
  // Before it plays, the song Play would start is named.
  EXPECT_EQ(player.GetSongName(), "A.MP3");
  player.Play();
  EXPECT_EQ(player.GetSongName(), "A.MP3");
  EXPECT_NEAR(player.GetSongLength(), kSongSeconds * 1000, 30);
  player.PrevSong();
  EXPECT_EQ(player.GetCurrentSong(), 2);
  EXPECT_EQ(player.GetSongName(), "c.Mp3");
  EXPECT_EQ(Audio().GetSample(SongDef("A.MP3")), nullptr);  // the song before was closed
  player.NextSong();
  EXPECT_EQ(player.GetCurrentSong(), 0);
  player.NextSong();
  EXPECT_EQ(player.GetSongName(), "b.mp3");
  player.Stop();  // no stream open, still its song
  EXPECT_EQ(player.GetSongName(), "b.mp3");

  // A saved player starts again at the song it was on.
  ScratchDir here;
  // The player was configured to start at song 0 and now stands on 1, so reading 1 back shows that
  // the current song is what gets saved.
  XMLWriter writer;
  ASSERT_TRUE(writer.Open("media.xml"));
  writer.Write("media", static_cast<const Component&>(player));
  writer.Close();
  XMLReader reader;
  reader.Open("media.xml");
  MediaPlayer copy;
  reader.Read("media", static_cast<Component&>(copy));
  EXPECT_EQ(copy.GetCurrentSong(), 1);
  EXPECT_EQ(copy.GetFolderName(), "Music/");
}

TEST_F(MediaPlayerTest, ASongsNaturalEndCallsBackOnTheNextUpdateAndMovesOn) {
  JukeboxCog* jukebox = MakeJukebox("Music/", true, true);
  jukebox->mMedia.Play();
  // 0.5 s of audio takes the 0.3 s song past its end.
  Render(kSongSeconds + 0.2);
  EXPECT_EQ(jukebox->mCallbacks, 0);  // only the frame update reports it
  host->RunFrames(1);
  EXPECT_EQ(jukebox->mCallbacks, 1);
  EXPECT_EQ(jukebox->mMedia.GetCurrentSong(), 1);
  EXPECT_TRUE(Audio().IsPlaying(jukebox->mMedia.GetStreamDef()));
  // No audio is rendered for the next song here, so these frames have no second end to report.
  host->RunFrames(2);
  EXPECT_EQ(jukebox->mCallbacks, 1);
}

// A song that does not open says so and ends as it starts: the next update
// moves on as at a song's end. When every song has failed in turn the
// player stays silent.
TEST_F(MediaPlayerTest, ASongThatDoesNotOpenIsSkipped) {
  // A folder under the song's name is still listed as song 0 but cannot be opened as a stream.
  std::filesystem::remove("Music/A.MP3");
  std::filesystem::create_directory("Music/A.MP3");
  JukeboxCog* jukebox = MakeJukebox("Music/", true, true);
  MediaPlayer& player = jukebox->mMedia;
  player.Play();
  EXPECT_TRUE(ConsoleHasInARow({"ERROR LOADING Stream - Music/A.MP3", "Error loading file"}));
  EXPECT_FALSE(ConsoleHas("Error Playing Sound "));
  host->RunFrames(1);
  EXPECT_EQ(jukebox->mCallbacks, 1);
  EXPECT_EQ(player.GetCurrentSong(), 1);
  EXPECT_TRUE(Audio().IsPlaying(player.GetStreamDef()));

  // Every song broken: each is tried once more, then the player gives up.
  std::filesystem::remove("Music/A.MP3");
  // The folder had to be removed first so that a file can take its name. The list is in name
  // order, so c.Mp3, the source of the copies, is cut last.
  for (const std::string& song : player.GetSongs()) CopyFirstBytes("Music/c.Mp3", "Music/" + song, 100);
  player.NextSong();
  // NextSong tries song 2, then the updates try 0 and 1, and the third failure in a row ends it.
  // With the failed start above, A.MP3 is reported twice. The callbacks are one from before, one
  // for leaving c.Mp3 and one for leaving A.MP3.
  host->RunFrames(5);
  EXPECT_EQ(ConsoleCount("ERROR LOADING Stream - Music/A.MP3"), 2);
  EXPECT_EQ(ConsoleCount("ERROR LOADING Stream - Music/b.mp3"), 1);
  EXPECT_EQ(ConsoleCount("ERROR LOADING Stream - Music/c.Mp3"), 1);
  EXPECT_EQ(FSOUND_GetCurrentSample(kMusicChannel), nullptr);
  EXPECT_EQ(jukebox->mCallbacks, 3);
}

// AutoAdvance is on here, but it depends on the end being reported, so without UseCallback the
// finished song simply remains the current one.
TEST_F(MediaPlayerTest, WithoutTheCallbackAPlayerNeverMovesOnByItself) {
  JukeboxCog* jukebox = MakeJukebox("Music/", true, false);
  jukebox->mMedia.Play();
  Render(kSongSeconds + 0.2);
  host->RunFrames(2);
  EXPECT_EQ(jukebox->mCallbacks, 0);
  EXPECT_EQ(jukebox->mMedia.GetCurrentSong(), 0);
  EXPECT_FALSE(Audio().IsPlaying(jukebox->mMedia.GetStreamDef()));
}

TEST_F(MediaPlayerTest, PauseThenPlayResumesAndStopForgetsThePause) {
  MediaPlayer& player = MakeJukebox("Music/")->mMedia;
  player.Play();
  Render(0.1);
  player.Pause();
  EXPECT_TRUE(player.IsPaused());
  // A paused song counts as not playing, so only IsPaused tells it from a stopped one.
  EXPECT_FALSE(Audio().IsPlaying(player.GetStreamDef()));
  player.Play();
  EXPECT_FALSE(player.IsPaused());
  // 0.1 s was rendered before the pause, so the song has to go on from about 100 ms.
  EXPECT_NEAR(player.GetSongTime(), 100, 30);

  player.Pause();
  player.Stop();
  EXPECT_FALSE(player.IsPaused());
  // Stop closes the stream and its position goes with it, which is why the next Play starts below
  // 30 ms.
  EXPECT_EQ(Audio().GetSample(player.GetStreamDef()), nullptr);
  player.Play();
  EXPECT_TRUE(Audio().IsPlaying(player.GetStreamDef()));
  EXPECT_LT(player.GetSongTime(), 30);
}

TEST_F(MediaPlayerTest, ARandomSongReplacesTheSongBefore) {
  MediaPlayer& player = MakeJukebox("Music/")->mMedia;
  // A fixed seed gives the same picks on each run.
  SeedRandom(7);
  player.Play();
  for (int i = 0; i < 6; ++i) {
    player.RandomSong();
    // Counts the listed songs whose stream is open. A song left open by the one that replaced it
    // would make this 2.
    int open = 0;
    for (const std::string& song : player.GetSongs()) open += Audio().GetSample(SongDef(song)) != nullptr;
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(Audio().IsPlaying(player.GetStreamDef()));
  }
}

TEST_F(MediaPlayerTest, ASecondMediaPlayerStaysSilent) {
  JukeboxCog* first = MakeJukebox("Music/");
  JukeboxCog* second = MakeJukebox("Music/");
  EXPECT_TRUE(ConsoleHas("Multiple Media Players attempted to be Created"));
  EXPECT_FALSE(second->mMedia.IsActive());
  EXPECT_TRUE(second->mMedia.GetSongs().empty());
  EXPECT_EQ(second->mMedia.GetSongName(), "No MP3s in Music Folder!");
  // The first player has not been started, so a sample on the music channel could only come from
  // this call.
  second->mMedia.Play();
  EXPECT_EQ(FSOUND_GetCurrentSample(kMusicChannel), nullptr);
  // Removing the refused player must not clear the module's pointer to the first.
  Destroy(second);
  EXPECT_EQ(Audio().GetMediaPlayer(), &first->mMedia);
}

}  // namespace
}  // namespace audiotest
