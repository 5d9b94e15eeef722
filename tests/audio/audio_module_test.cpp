// The audio module in the engine: start-up, the sound table, playing in 2D
// and 3D, timed loops and volumes, measured on the loopback device.

#include <chrono>
#include <filesystem>
#include <thread>

#include "AudioTestSupport.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZException.h"

namespace audiotest {
namespace {

// Drives the engine's audio module from start-up to release, checking both its state and the sound
// it renders. A test typically starts the engine, describes a sound with Definition, plays it
// through Audio() and measures the rendered output with ExpectLevel. Driver number and start
// volumes go into config, so they must be set before StartEngine. Problems with files or a missing
// device are read back from the console, while a refused start arrives as an exception.
constexpr double kTolerance = 0.03;

SoundDef Definition(const char* nickname, const char* file) {
  SoundDef sound(nickname);
  sound.SoundFilename = file;
  return sound;
}

// Both channels must carry the tone's level times gain. The margin is 3% of the full tone whatever
// the gain, because a margin scaled by gain would shrink to zero for the silent cases.
void ExpectLevel(const Levels& levels, double gain) {
  EXPECT_NEAR(levels.left, gain * ToneRms(), kTolerance * ToneRms());
  EXPECT_NEAR(levels.right, gain * ToneRms(), kTolerance * ToneRms());
}

TEST_F(AudioTest, StartsOnTheLoopbackDriverAndPlaysA2DSoundAtItsLevel) {
  StartEngine();
  std::vector<std::string> lines = ConsoleLines();
  auto driver = std::find(lines.begin(), lines.end(), "Driver ");
  // Has to stop the test on failure: the next line reads the entry after the one found.
  ASSERT_NE(driver, lines.end());
  EXPECT_EQ(*(driver + 1), "Loopback");
  EXPECT_FALSE(ConsoleHas("Error Initializing FMOD, Sound Disabled."));

  SoundDef tone = Definition("tone", "tone.ogg");
  Audio().Play(tone);  // loads on first use
  EXPECT_TRUE(Audio().IsPlaying(tone));
  ExpectLevel(RmsLevels(Render(0.3), 0.05), kCentreGain);
  // Volumes run to 255, so 128 brings the sound already playing down to 128 / 255, about 0.502 of
  // its level.
  Audio().SetSoundVolume(128);
  ExpectLevel(RmsLevels(Render(0.3), 0.05), kCentreGain * 128 / 255);
}

TEST_F(AudioTest, StartStopsOnAnOldLibraryOrARefusedDriver) {
  struct Case {
    float version;
    int driver;
    const char* error;  // null: starts
  };
  // 3.72 is refused and 3.73 accepted, which pins the version limit. The last row has a good
  // version, so its error comes from the driver number alone.
  const Case cases[] = {{3.72f, 0, "Error: You are using the wrong DLL version!"},
                        {3.73f, 0, nullptr},
                        {3.75f, 1, "Error :  Setting Audio Driver "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " driver " << c.driver);
    // The engine of the case before goes first, so that each start meets the version and driver
    // set below.
    host.reset();
    fsound::OverrideVersion(c.version);
    config.DriverNum = c.driver;
    if (!c.error) {
      EXPECT_NO_THROW(StartEngine());
      continue;
    }
    try {
      StartEngine();
      // Without this line a start that wrongly succeeds would pass unnoticed.
      ADD_FAILURE() << "started";
    } catch (const ZException& error) {
      EXPECT_STREQ(error.GetMessage(), c.error);
      EXPECT_STREQ(error.GetSource(), "Audio");
    }
  }
  EXPECT_TRUE(ConsoleHas("No available Sound Driver"));
}

// A missing device is no exception: the start succeeds, and loading, playing, querying, frame
// updates and releasing must all be callable with nothing loaded.
TEST_F(AudioTest, WithoutADeviceSoundIsDisabledAndTheGameGoesOn) {
  StartEngine(fsound::Device::Missing);
  EXPECT_TRUE(ConsoleHas("Error Initializing FMOD, Sound Disabled."));
  SoundDef tone = Definition("tone", "tone.ogg");
  Audio().LoadSound(tone);
  EXPECT_TRUE(ConsoleHas("ERROR LOADING 2D SOUND - tone.ogg"));
  EXPECT_TRUE(ConsoleHas("This command failed because FSOUND_Init was not called"));
  Audio().Play(tone);
  Audio().Play3D(tone, Vector3(1, 2, 3), Vector3());
  EXPECT_TRUE(ConsoleHas("Error Playing Sound "));
  EXPECT_FALSE(Audio().IsPlaying(tone));
  EXPECT_EQ(Audio().GetSoundName(tone), "Sound Not Loaded");
  host->RunFrames(3);
  Audio().ReleaseSound(tone);
}

// The table is keyed by file and kind, so the 3D definition gets an object of its own. Each load
// adds one to the count and each release takes one off: a and b make 2, releasing a leaves 1 and
// the sample, releasing b frees it.
TEST_F(AudioTest, DefinitionsShareOneLibraryObjectPerFileAndKind) {
  StartEngine();
  SoundDef a = Definition("a", "tone.ogg"), b = Definition("b", "tone.ogg"),
           positional = Definition("c", "tone.ogg");
  positional.Is3D = true;
  Audio().LoadSound(a);
  Audio().LoadSound(b);
  Audio().LoadSound(positional);
  ASSERT_NE(Audio().GetSample(a), nullptr);
  EXPECT_EQ(Audio().GetSample(a), Audio().GetSample(b));
  EXPECT_NE(Audio().GetSample(a), Audio().GetSample(positional));
  EXPECT_EQ(Audio().GetSoundName(a), "tone.ogg");

  Audio().ReleaseSound(a);
  EXPECT_NE(Audio().GetSample(b), nullptr);
  Audio().ReleaseSound(b);
  EXPECT_EQ(Audio().GetSample(b), nullptr);
  EXPECT_NE(Audio().GetSample(positional), nullptr);

  // Releasing more than was loaded leaves the count at zero, not below.
  Audio().ReleaseSound(b);
  Audio().LoadSound(a);
  Audio().LoadSound(b);
  // Had the extra release taken the count to -1, the two loads would bring it to 1 and this
  // release to 0, and the sample would be gone.
  Audio().ReleaseSound(b);
  EXPECT_NE(Audio().GetSample(a), nullptr);
}

TEST_F(AudioTest, AFileThatFailedToLoadIsTriedAgainOnlyOnceItsCountIsZero) {
  StartEngine();
  SoundDef missing = Definition("missing", "later.ogg");
  Audio().LoadSound(missing);
  EXPECT_TRUE(ConsoleHas("File not found"));
  WriteOgg("later.ogg", SineTone(0.5));
  // The file exists by now, but the failed entry still holds its count, so this load only raises
  // it from 1 to 2.
  Audio().LoadSound(missing);
  EXPECT_EQ(Audio().GetSample(missing), nullptr);
  // Playing must neither retry the file nor add to the count, or the two releases below would not
  // bring it to zero.
  Audio().Play(missing);
  EXPECT_FALSE(Audio().IsPlaying(missing));

  Audio().ReleaseSound(missing);
  Audio().ReleaseSound(missing);
  Audio().LoadSound(missing);
  EXPECT_NE(Audio().GetSample(missing), nullptr);
}

// The load messages name the file: after the " - " of the 2D and stream
// messages, on a line of its own after the 3D message; the library's
// reason follows.
TEST_F(AudioTest, ALoadFailureNamesTheFileAndItsFault) {
  CopyFirstBytes("tone.ogg", "cut.ogg", FileBytes("tone.ogg").size() / 2);
  std::filesystem::create_directory("folder.ogg");
  StartEngine();
  SoundDef flat = Definition("flat", "cut.ogg");
  SoundDef positional = Definition("positional", "folder.ogg");
  positional.Is3D = true;
  SoundDef stream = Definition("stream", "missing.mp3");
  stream.IsStream = true;
  for (const SoundDef* sound : {&flat, &positional, &stream}) Audio().LoadSound(*sound);
  EXPECT_TRUE(ConsoleHasInARow({"ERROR LOADING 2D SOUND - cut.ogg", "Error loading file"}));
  EXPECT_TRUE(ConsoleHasInARow({"ERROR LOADING 3D SOUND ", "In file folder.ogg", "Error loading file"}));
  EXPECT_TRUE(ConsoleHasInARow({"ERROR LOADING Stream - missing.mp3", "File not found"}));
}

TEST_F(AudioTest, ADefinitionNeverTakesAnothersSoundForItsOwn) {
  StartEngine();
  SoundDef first = Definition("first", "blip.ogg"), second = Definition("second", "blip.ogg");
  // Both share one sample and are sent to channel 0, so neither sample nor channel number tells
  // whose sound is playing. That leaves the handle kept in PlayingChannel.
  first.DefaultChannel = second.DefaultChannel = 0;
  Audio().LoadSound(first);
  Audio().LoadSound(second);

  Audio().Play(second);
  EXPECT_TRUE(Audio().IsPlaying(second));
  EXPECT_FALSE(Audio().IsPlaying(first));  // it never played: its channel is none
  int channel = second.PlayingChannel;
  Audio().Play(second);  // playing: not restarted
  EXPECT_EQ(second.PlayingChannel, channel);

  Render(0.2);          // the blip ends
  Audio().Play(first);  // on the same channel 0
  EXPECT_TRUE(Audio().IsPlaying(first));
  EXPECT_FALSE(Audio().IsPlaying(second));
  // second still holds the handle of its finished play. Stopping or releasing through it must not
  // reach first, and the shared sample stays loaded because first still counts on it.
  Audio().StopSound(second);
  EXPECT_TRUE(Audio().IsPlaying(first));
  Audio().ReleaseSound(second);
  EXPECT_TRUE(Audio().IsPlaying(first));
}

// Loop time is taken from the frame timer, not from rendered audio, so this test sleeps and runs
// frames instead of rendering. endless keeps the default LoopDuration and must outlast the timed
// sound.
TEST_F(AudioTest, ALoopingSoundStopsAfterItsLoopDurationOfFrameTime) {
  StartEngine();
  constexpr float kDuration = 0.2f;
  constexpr double kMargin = 0.01;
  SoundDef timed = Definition("timed", "blip.ogg"), endless = Definition("endless", "tone.ogg");
  timed.IsLooping = endless.IsLooping = true;
  timed.LoopDuration = kDuration;
  Audio().Play(timed);
  Audio().Play(endless);
  FrameTimer& timer = host->core->GetFrameTimer();

  timer.TogglePause();  // paused frames take no time off the loop
  // Five sleeps of 60 ms make at least 0.3 s, longer than the 0.2 s loop: if paused time counted,
  // the sound would have stopped already.
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    host->RunFrames(1);
  }
  EXPECT_TRUE(Audio().IsPlaying(timed));
  timer.TogglePause();

  const double start = timer.GetTotalTime();
  for (double elapsed = 0.0; elapsed < kDuration + 0.1; elapsed = timer.GetTotalTime() - start) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    host->RunFrames(1);
    // Read again after the frame, since the check has to use the time that this frame has counted.
    elapsed = timer.GetTotalTime() - start;
    // Between 0.19 and 0.21 s either answer is accepted, because the frame that ends the loop may
    // fall on either side of the limit.
    if (elapsed < kDuration - kMargin) {
      EXPECT_TRUE(Audio().IsPlaying(timed)) << elapsed;
    } else if (elapsed > kDuration + kMargin) {
      EXPECT_FALSE(Audio().IsPlaying(timed)) << elapsed;
    }
  }
  EXPECT_TRUE(Audio().IsPlaying(endless));
}

TEST_F(AudioTest, PositionalSoundsUseTheirOwnMinimumDistanceOrTheConfiguredOne) {
  struct Case {
    float minimum;
    double gain;  // at distance 2 straight ahead
  };
  // The gain is minimum / distance, at most 1: a minimum of 4 puts the sound at distance 2 inside
  // it, at full level, and 0 gives silence. A negative minimum selects the configured one, which
  // must be 1 here to give 0.5.
  const Case cases[] = {{-1.0f, 0.5}, {4.0f, 1.0}, {0.0f, 0.0}};
  StartEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimum);
    SoundDef sound = Definition("3d", "tone.ogg");
    sound.Is3D = true;
    sound.MinSoundDistance = c.minimum;
    Audio().LoadSound(sound);
    Audio().Play3D(sound, Vector3(0, 0, 2), Vector3());
    EXPECT_TRUE(Audio().IsPlaying(sound));
    ExpectLevel(RmsLevels(Render(0.3), 0.05), kCentreGain * c.gain);
    // The last case expects silence, so the tones of the earlier ones have to be gone by then.
    Audio().ReleaseSound(sound);
  }
}

TEST_F(AudioTest, VolumesAreClampedAndTheMusicChannelKeepsItsOwn) {
  config.SoundVolume = 300;
  config.MusicVolume = -5;
  StartEngine();
  EXPECT_EQ(Audio().GetSoundVolume(), 255);
  EXPECT_EQ(Audio().GetMusicVolume(), 0);

  SoundDef music = Definition("", "tone.ogg");
  music.IsStream = true;
  music.DefaultChannel = kMusicChannel;
  Audio().SetMusicVolume(400);
  EXPECT_EQ(Audio().GetMusicVolume(), 255);
  Audio().Play(music);
  // The music channel must not follow the sound volume: with that at 0, the stream is still
  // expected at full level.
  Audio().SetSoundVolume(-1);
  EXPECT_EQ(Audio().GetSoundVolume(), 0);
  EXPECT_EQ(Audio().GetMusicVolume(), 255);
  ExpectLevel(RmsLevels(Render(0.3), 0.05), kCentreGain);
  Audio().SetMusicVolume(128);
  ExpectLevel(RmsLevels(Render(0.3), 0.05), kCentreGain * 128 / 255);
}

}  // namespace
}  // namespace audiotest
