// The sound layer on its own, rendered through OpenAL's loopback device.

#include <AL/al.h>
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/fmod/Fmod.h"
#include "platform/win32/Win32.h"

namespace audiotest {
namespace {

constexpr unsigned k2D = FSOUND_2D | FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO;
constexpr unsigned kStream = FSOUND_2D | FSOUND_16BITS;
constexpr double kLevelTolerance = 0.03;

class FsoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = std::make_unique<ScratchDir>();
    WriteOgg("tone.ogg", SineTone(2.0));
    WriteOgg("blip.ogg", SineTone(0.1));
    fsound::UseDevice(fsound::Device::Loopback);
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
  }
  void TearDown() override {
    FSOUND_Close();
    fsound::UseDevice(fsound::Device::SoundCard);
    scratch.reset();
  }
  FSOUND_SAMPLE* Load(const char* file, unsigned mode, int priority = 128) {
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_UNMANAGED, file, mode, 0, 0);
    EXPECT_NE(sample, nullptr) << file;
    FSOUND_Sample_SetDefaults(sample, -1, -1, -1, priority);
    return sample;
  }
  Levels RenderLevels(double seconds) {
    return RmsLevels(fsound::RenderLoopback(static_cast<int>(seconds * 44100)), 0.05);
  }

  std::unique_ptr<ScratchDir> scratch;
};

int gEndCalls = 0;
signed char CountEnd(FSOUND_STREAM*, void*, int, void*) {
  ++gEndCalls;
  return 0;
}

TEST(FsoundWithoutDevice, OnlyInitFailsAndEveryLaterCallIsHarmless) {
  fsound::UseDevice(fsound::Device::Missing);
  ASSERT_GE(FSOUND_GetNumDrivers(), 1);
  EXPECT_NE(FSOUND_GetDriverName(0), nullptr);
  EXPECT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
  EXPECT_TRUE(FSOUND_SetDriver(0));
  EXPECT_FALSE(FSOUND_Init(44100, 32, 0));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INIT);

  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_UNMANAGED, "tone.ogg", k2D, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(FSOUND_Stream_Open("tone.ogg", kStream, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
  EXPECT_EQ(FSOUND_Stream_Play(31, nullptr), -1);
  EXPECT_EQ(FSOUND_GetCurrentSample(0), nullptr);
  EXPECT_FALSE(FSOUND_SetPaused(0, false));
  EXPECT_FALSE(FSOUND_SetReserved(31, true));
  EXPECT_FALSE(FSOUND_SetVolumeAbsolute(31, 100));
  const float zero[3] = {0, 0, 0};
  EXPECT_FALSE(FSOUND_3D_SetAttributes(0, zero, zero));
  EXPECT_FALSE(FSOUND_3D_SetMinMaxDistance(FSOUND_ALL, 1.0f, 1000000.0f));
  EXPECT_EQ(FSOUND_Sample_GetName(nullptr), nullptr);
  EXPECT_EQ(FSOUND_Stream_GetTime(nullptr), 0);
  FSOUND_SetSFXMasterVolume(200);
  FSOUND_3D_Listener_SetAttributes(zero, zero, 0, 0, 1, 0, 1, 0);
  FSOUND_StopSound(FSOUND_ALL);
  FSOUND_Sample_Free(nullptr);
  FSOUND_Update();
  FSOUND_Close();
  FSOUND_Close();
  fsound::UseDevice(fsound::Device::SoundCard);
}

TEST_F(FsoundTest, TwoDLevelFollowsTheMasterVolumeUnlessTheChannelIsAbsolute) {
  struct Case {
    int master;
    int absolute;  // -1: none
    double gain;
  };
  const Case cases[] = {{255, -1, 1.0}, {128, -1, 128.0 / 255}, {0, -1, 0.0}, {64, 255, 1.0}, {255, 51, 0.2}};
  FSOUND_SAMPLE* tone = Load("tone.ogg", k2D);
  int channel = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "master " << c.master << " absolute " << c.absolute);
    FSOUND_SetSFXMasterVolume(c.master);
    int handle = FSOUND_PlaySound(channel++, tone);
    ASSERT_NE(handle, -1);
    if (c.absolute >= 0) FSOUND_SetVolumeAbsolute(handle, c.absolute);
    Levels levels = RenderLevels(0.3);
    double expected = kCentreGain * ToneRms() * c.gain;
    EXPECT_NEAR(levels.left, expected, kLevelTolerance * ToneRms());
    EXPECT_NEAR(levels.right, expected, kLevelTolerance * ToneRms());
    FSOUND_StopSound(handle);
  }
}

TEST_F(FsoundTest, ThreeDSoundsFollowTheDistanceModelInLeftHandedSpace) {
  struct Case {
    float x, z;
    double left, right;  // per channel, relative to the tone
  };
  // Listener at the origin facing +z: +x is to the right. Minimum distance
  // 1 and roll-off 1: the level is 1 / distance.
  const Case cases[] = {{0, 2, kCentreGain / 2, kCentreGain / 2},
                        {0, 4, kCentreGain / 4, kCentreGain / 4},
                        {2, 0, 0.0, 0.5},
                        {4, 0, 0.0, 0.25},
                        {-2, 0, 0.5, 0.0}};
  // A stereo file: a 3D sample is mixed to mono, or it would not be placed.
  WriteStereoOgg("stereo.ogg", SineTone(2.0), SineTone(2.0));
  FSOUND_SAMPLE* tone = Load("stereo.ogg", FSOUND_HW3D);
  const float origin[3] = {0, 0, 0};
  FSOUND_3D_Listener_SetAttributes(origin, origin, 0, 0, 1, 0, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.z);
    int handle = FSOUND_PlaySoundEx(FSOUND_FREE, tone, nullptr, true);
    ASSERT_NE(handle, -1);
    const float position[3] = {c.x, 0, c.z};
    EXPECT_TRUE(FSOUND_3D_SetAttributes(handle, position, origin));
    EXPECT_TRUE(FSOUND_3D_SetMinMaxDistance(handle, 1.0f, 1000000.0f));
    EXPECT_TRUE(FSOUND_SetPaused(handle, false));
    Levels levels = RenderLevels(0.3);
    EXPECT_NEAR(levels.left, c.left * ToneRms(), kLevelTolerance * ToneRms());
    EXPECT_NEAR(levels.right, c.right * ToneRms(), kLevelTolerance * ToneRms());
    FSOUND_StopSound(handle);
  }
}

TEST_F(FsoundTest, AStaleHandleNeverMatchesTheNextSoundOnItsChannel) {
  FSOUND_SAMPLE* blip = Load("blip.ogg", k2D);
  int first = FSOUND_PlaySound(0, blip);
  EXPECT_EQ(FSOUND_GetCurrentSample(first), blip);
  fsound::RenderLoopback(44100 / 5);  // the blip ends
  EXPECT_EQ(FSOUND_GetCurrentSample(first), nullptr);

  int second = FSOUND_PlaySound(0, blip);
  EXPECT_NE(second, first);
  EXPECT_EQ(FSOUND_GetCurrentSample(first), nullptr);
  FSOUND_StopSound(first);
  EXPECT_FALSE(FSOUND_SetPaused(first, true));
  EXPECT_EQ(FSOUND_GetCurrentSample(second), blip);
  EXPECT_EQ(FSOUND_GetCurrentSample(0), blip);  // a bare number names the channel
}

TEST_F(FsoundTest, FreeChannelsSkipTheReservedOneAndAreStolenByPriority) {
  ASSERT_TRUE(FSOUND_SetReserved(31, true));
  FSOUND_SAMPLE* busy = Load("tone.ogg", k2D, 50);
  FSOUND_Sample_SetMode(busy, FSOUND_LOOP_NORMAL);
  std::vector<int> handles;
  for (int i = 0; i < 31; ++i) handles.push_back(FSOUND_PlaySound(FSOUND_FREE, busy));
  EXPECT_EQ(std::count(handles.begin(), handles.end(), -1), 0);
  EXPECT_EQ(FSOUND_GetCurrentSample(31), nullptr);

  FSOUND_SAMPLE* weaker = Load("blip.ogg", k2D, 10);
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, weaker), -1);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CHANNEL_ALLOC);

  FSOUND_SAMPLE* stronger = Load("blip.ogg", k2D, 60);
  int stolen = FSOUND_PlaySound(FSOUND_FREE, stronger);
  ASSERT_NE(stolen, -1);
  EXPECT_EQ(FSOUND_GetCurrentSample(stolen), stronger);
  EXPECT_EQ(FSOUND_GetCurrentSample(handles[0]), nullptr);  // the oldest of the weakest
  EXPECT_EQ(FSOUND_GetCurrentSample(handles[1]), busy);
  EXPECT_EQ(FSOUND_GetCurrentSample(31), nullptr);
  // A named channel is taken whatever plays on it.
  EXPECT_NE(FSOUND_PlaySound(31, weaker), -1);
}

TEST_F(FsoundTest, AStreamResumesWhereItStoppedAndReportsOnlyItsNaturalEnd) {
  WriteMp3("song.mp3", SineTone(0.5));
  FSOUND_STREAM* stream = FSOUND_Stream_Open("song.mp3", kStream, 0, 0);
  ASSERT_NE(stream, nullptr);
  EXPECT_NEAR(FSOUND_Stream_GetLengthMs(stream), 500, 30);
  EXPECT_STREQ(FSOUND_Sample_GetName(FSOUND_Stream_GetSample(stream)), "song.mp3");
  gEndCalls = 0;
  ASSERT_TRUE(FSOUND_Stream_SetEndCallback(stream, &CountEnd, nullptr));

  int channel = FSOUND_Stream_Play(31, stream);
  ASSERT_NE(channel, -1);
  EXPECT_EQ(FSOUND_GetCurrentSample(channel), FSOUND_Stream_GetSample(stream));
  fsound::RenderLoopback(44100 / 5);
  EXPECT_NEAR(FSOUND_Stream_GetTime(stream), 200, 30);
  FSOUND_StopSound(channel);
  fsound::RenderLoopback(44100);
  EXPECT_EQ(gEndCalls, 0);  // stopping is not an end

  channel = FSOUND_Stream_Play(31, stream);
  EXPECT_NEAR(FSOUND_Stream_GetTime(stream), 200, 30);
  fsound::RenderLoopback(44100 * 6 / 10);
  EXPECT_EQ(gEndCalls, 1);
  EXPECT_EQ(FSOUND_GetCurrentSample(channel), nullptr);

  // After its end a stream starts over, and plays again.
  channel = FSOUND_Stream_Play(31, stream);
  EXPECT_LT(FSOUND_Stream_GetTime(stream), 30);
  fsound::RenderLoopback(44100 / 5);
  EXPECT_NEAR(FSOUND_Stream_GetTime(stream), 200, 30);
  EXPECT_EQ(FSOUND_GetCurrentSample(channel), FSOUND_Stream_GetSample(stream));
  EXPECT_EQ(gEndCalls, 1);
  EXPECT_TRUE(FSOUND_Stream_Close(stream));
  fsound::RenderLoopback(44100);
  EXPECT_EQ(gEndCalls, 1);
}

TEST_F(FsoundTest, FreedHandlesAreRefused) {
  FSOUND_SAMPLE* tone = Load("tone.ogg", k2D);
  FSOUND_Sample_Free(tone);
  EXPECT_EQ(FSOUND_Sample_GetName(tone), nullptr);
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, tone), -1);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  FSOUND_Sample_Free(tone);

  FSOUND_STREAM* stream = FSOUND_Stream_Open("tone.ogg", kStream, 0, 0);
  ASSERT_TRUE(FSOUND_Stream_Close(stream));
  EXPECT_FALSE(FSOUND_Stream_Close(stream));
  EXPECT_EQ(FSOUND_Stream_Play(31, stream), -1);
  EXPECT_EQ(FSOUND_Stream_GetSample(stream), nullptr);
}

FSOUND_STREAM* PlayAStream() {
  FSOUND_STREAM* stream = FSOUND_Stream_Open("tone.ogg", kStream, 0, 0);
  if (!stream || FSOUND_Stream_Play(31, stream) < 0) std::abort();
  fsound::RenderLoopback(4410);
  return stream;
}

void ReportWhetherClosed(void*) {
  bool closed = FSOUND_Stream_Open("tone.ogg", kStream, 0, 0) == nullptr &&
                FSOUND_GetError() == FMOD_ERR_UNINITIALIZED;
  std::fprintf(stderr, closed ? "library closed\n" : "library open\n");
}

void PlayAndExitProcess() {
  static char older[] = "older";
  // Registered before the library's own hooks, so it runs after them.
  FSOUND_Close();
  win32::AddExitHooks(older, nullptr, &ReportWhetherClosed);
  if (!FSOUND_Init(44100, 32, 0)) std::abort();
  PlayAStream();
  win32::ExitProcess(1);
}

void PlayAndExit() {
  // The stream goes (the leak checker would count it), the library and its
  // streaming thread stay.
  FSOUND_Stream_Close(PlayAStream());
  std::exit(2);
}

// With the streaming thread running, the process still ends with its own
// exit code: through the exit hooks, which close the library (a stream
// playing) before older hooks run, or by a plain exit with the library open.
TEST_F(FsoundTest, TheProcessEndsWithItsExitCodeWhileAStreamPlays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayAndExitProcess(), ::testing::ExitedWithCode(1), "^library closed\n$");
  EXPECT_EXIT(PlayAndExit(), ::testing::ExitedWithCode(2), "");
}

// The header pages of an Ogg Vorbis file alone, the last marked as the end
// of the stream: a whole file that opens but gives no sound.
void WriteSilentOgg(const std::string& from, const std::string& to) {
  const std::string bytes = FileBytes(from);
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  std::vector<ogg_page> headers;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1 && ogg_page_granulepos(&page) == 0) headers.push_back(page);
  ASSERT_FALSE(headers.empty());
  headers.back().header[5] |= 0x04;  // end of stream
  ogg_page_checksum_set(&headers.back());
  std::FILE* out = std::fopen(to.c_str(), "wb");
  for (const ogg_page& header : headers) {
    std::fwrite(header.header, 1, static_cast<size_t>(header.header_len), out);
    std::fwrite(header.body, 1, static_cast<size_t>(header.body_len), out);
  }
  std::fclose(out);
  ogg_sync_clear(&sync);
}

std::vector<float> Noise(double seconds) {
  std::vector<float> noise(static_cast<size_t>(seconds * 44100));
  uint32_t state = 1;
  for (float& value : noise) {
    state = state * 1664525u + 1013904223u;
    value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return noise;
}

void WriteText(const char* file, const char* text) {
  std::FILE* out = std::fopen(file, "wb");
  std::fputs(text, out);
  std::fclose(out);
}

// Samples and streams alike: only a whole regular file that gives sound
// opens. A folder or a pipe in a file's place never reaches a decoder (a
// pipe would block its open), and a file cut short is refused, not played
// in part.
TEST_F(FsoundTest, LoadFailuresReportTheirCause) {
  WriteMp3("song.mp3", SineTone(0.5));
  WriteText("notes.txt", "not a sound");
  WriteText("broken.ogg", "OggS but nothing after it");
  WriteText("empty.ogg", "");
  // Noise fills many pages: what is left of the file after a cut in half or
  // before its last page would decode as a shorter sound.
  WriteOgg("noise.ogg", Noise(2.0));
  const std::string noise = FileBytes("noise.ogg");
  CopyFirstBytes("noise.ogg", "cut.ogg", noise.size() / 2);
  CopyFirstBytes("noise.ogg", "lastpage.ogg", noise.rfind("OggS"));
  CopyFirstBytes("song.mp3", "cut.mp3", FileBytes("song.mp3").size() / 2);
  WriteSilentOgg("tone.ogg", "silent.ogg");
  std::filesystem::create_directory("folder.ogg");
  std::filesystem::create_directory("folder.mp3");
  std::filesystem::create_symlink("nowhere.ogg", "dangling.ogg");
  ASSERT_EQ(mkfifo("pipe.mp3", 0600), 0);
  struct Case {
    const char* file;
    int error;
  };
  std::vector<Case> cases = {
      {"missing.ogg", FMOD_ERR_FILE_NOTFOUND}, {"dangling.ogg", FMOD_ERR_FILE_NOTFOUND},
      {"notes.txt", FMOD_ERR_FILE_FORMAT},     {"empty.ogg", FMOD_ERR_FILE_FORMAT},
      {"broken.ogg", FMOD_ERR_FILE_BAD},       {"folder.ogg", FMOD_ERR_FILE_BAD},
      {"folder.mp3", FMOD_ERR_FILE_BAD},       {"pipe.mp3", FMOD_ERR_FILE_BAD},
      {"cut.ogg", FMOD_ERR_FILE_BAD},          {"lastpage.ogg", FMOD_ERR_FILE_BAD},
      {"cut.mp3", FMOD_ERR_FILE_BAD},          {"silent.ogg", FMOD_ERR_FILE_BAD}};
  // Permissions stop no read of a privileged user.
  std::filesystem::copy_file("tone.ogg", "locked.ogg");
  std::filesystem::permissions("locked.ogg", std::filesystem::perms::none);
  if (access("locked.ogg", R_OK) != 0) cases.push_back({"locked.ogg", FMOD_ERR_FILE_BAD});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_UNMANAGED, c.file, k2D, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), c.error);
    EXPECT_EQ(FSOUND_Stream_Open(c.file, kStream, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), c.error);
  }
  for (const char* whole : {"tone.ogg", "noise.ogg", "song.mp3"}) {
    SCOPED_TRACE(whole);
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_UNMANAGED, whole, k2D, 0, 0);
    EXPECT_NE(sample, nullptr);
    FSOUND_Sample_Free(sample);
    FSOUND_STREAM* stream = FSOUND_Stream_Open(whole, kStream, 0, 0);
    EXPECT_NE(stream, nullptr);
    FSOUND_Stream_Close(stream);
  }
}

}  // namespace
}  // namespace audiotest
