/*
 * Surrounds the audio tests with generated sound files, an engine that runs the real audio module,
 * and ways to measure what comes out. SetUp first makes a scratch folder the working directory, so
 * the relative paths used afterwards land there. StartEngine writes the configuration and picks
 * the device before the host starts, and Render then pulls frames that RmsLevels turns into a
 * level per channel. TearDown runs backwards: the engine goes first, the device and version
 * settings are put back, and the folder goes last.
 */
#include "AudioTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/assetgen/SoundFile.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace audiotest {

namespace {
// Tones, Render and RmsLevels all turn seconds into frames with this rate, so a change here moves
// them together.
constexpr int kRate = 44100;
// These objects register their cog types during static initialisation, in time for Create, which
// asks for a cog by its kTypeName.
CogTypeRegistrar<SpeakerCog> sSpeaker(SpeakerCog::kTypeName);
CogTypeRegistrar<EarCog> sEar(EarCog::kTypeName);
CogTypeRegistrar<JukeboxCog> sJukebox(JukeboxCog::kTypeName);
void MakeParentFolder(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as "tone.ogg" has an empty parent, and there is no folder to create for it.
  if (!parent.empty()) std::filesystem::create_directories(parent);
}

void WriteEncoded(const std::string& path, const std::string& bytes) {
  // Empty bytes mean that the encoder or the source file gave nothing. A failed ASSERT leaves just
  // this function; the test is marked as failed, but its caller carries on.
  ASSERT_FALSE(bytes.empty()) << path;
  MakeParentFolder(path);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

}  // namespace

void SpeakerCog::Register(CogClass& type) {
  type.AddComponent<&SpeakerCog::mPlayer2D>(SoundPlayer2D::kCompID);
  type.AddComponent<&SpeakerCog::mPlayer3D>(SoundPlayer3D::kCompID);
}

void EarCog::Register(CogClass& type) { type.AddComponent<&EarCog::mListener>(Listener::kCompID); }

void JukeboxCog::Register(CogClass& type) {
  type.AddComponent<&JukeboxCog::mMedia>(MediaPlayer::kCompID);
  // Registered under its name so that it can be called by that name; the cog counts the calls.
  type.AddFunction("MediaPlayerCallback", &JukeboxCog::MediaPlayerCallback);
}

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/qv-audio-XXXXXX";
  const char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  mPath = made ? made : "/tmp";
  mPrevious = std::filesystem::current_path().string();
  std::filesystem::current_path(mPath);
}

ScratchDir::~ScratchDir() {
  // With an error code these calls report failure without throwing a filesystem error, which must
  // not leave a destructor.
  std::error_code error;
  std::filesystem::current_path(mPrevious, error);
  std::filesystem::remove_all(mPath, error);
}

std::vector<float> SineTone(double seconds, double frequency, double amplitude) {
  std::vector<float> tone(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < tone.size(); ++i) {
    // The phase is worked out from the sample index, so no error builds up over a long tone. At
    // the default 441 Hz one cycle is exactly 100 samples.
    tone[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / kRate));
  }
  return tone;
}

void WriteOgg(const std::string& path, const std::vector<float>& mono) {
  WriteEncoded(path, EncodeOggVorbis(Mono(mono), 0.6f));
}

void WriteStereoOgg(const std::string& path, const std::vector<float>& left,
                    const std::vector<float>& right) {
  WriteEncoded(path, EncodeOggVorbis(Stereo(left, right), 0.6f));
}

void WriteMp3(const std::string& path, const std::vector<float>& mono) {
  // EncodeMp3 writes the file itself, so the folder has to exist before the call.
  MakeParentFolder(path);
  ASSERT_TRUE(EncodeMp3(Mono(mono), path, 64)) << "lame failed for " << path;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void CopyFirstBytes(const std::string& from, const std::string& to, size_t count) {
  // A count beyond the file's size copies the whole file. A source that cannot be opened reads as
  // empty and fails the check in WriteEncoded.
  WriteEncoded(to, FileBytes(from).substr(0, count));
}

void WriteAudioConfig(AudioConfig config) {
  std::filesystem::create_directories("Config");
  XMLWriter writer;
  ASSERT_TRUE(writer.Open("Config/AudioConfig.xml"));
  writer.Serialize(config);
  writer.Close();
}

Levels RmsLevels(const std::vector<float>& stereo, double skip) {
  size_t first = static_cast<size_t>(skip * kRate);
  double left = 0.0, right = 0.0;
  size_t frames = 0;
  // Frame i holds samples 2i and 2i + 1, and an odd sample at the end is left out. A skip of 0.5
  // seconds starts at frame 22050.
  for (size_t i = first; 2 * i + 1 < stereo.size(); ++i, ++frames) {
    left += stereo[2 * i] * stereo[2 * i];
    right += stereo[2 * i + 1] * stereo[2 * i + 1];
  }
  // A skip past the end leaves no frames, and the levels stay 0 instead of dividing by zero.
  if (frames == 0) return {};
  return {std::sqrt(left / frames), std::sqrt(right / frames)};
}

// A sine's RMS is its amplitude over the square root of 2, here about 0.354.
double ToneRms() { return kToneAmplitude / std::sqrt(2.0); }

AudioConfig PlainConfig() {
  AudioConfig config;
  config.OutputType = 2;
  config.DriverNum = 0;
  config.MixerType = 0;
  config.SoundVolume = 255;
  config.MusicVolume = 255;
  config.UnitDistance = 1.0f;
  config.RollOff = 1.0f;
  config.MinVolumeDist = 1.0f;
  return config;
}

void AudioTest::SetUp() {
  scratch = std::make_unique<ScratchDir>();
  WriteOgg("tone.ogg", SineTone(2.0));
  WriteOgg("blip.ogg", SineTone(0.1));
}

void AudioTest::TearDown() {
  host.reset();
  // The device and the version are not members of the fixture, so they would carry over into the
  // next test unless they are put back here.
  fsound::UseDevice(fsound::Device::SoundCard);
  fsound::OverrideVersion(0.0f);
  scratch.reset();
}

void AudioTest::StartEngine(fsound::Device device) {
  // The configuration is written only now, so a test can change the config member up to this call.
  WriteAudioConfig(config);
  fsound::UseDevice(device);
  ModuleFactories factories = test::StubModules();
  factories.audio = &CreateAudioZaxel;
  host = std::make_unique<test::EngineHost>(factories);
  host->Start();
}

std::vector<float> AudioTest::Render(double seconds) {
  return fsound::RenderLoopback(static_cast<int>(seconds * kRate));
}

std::vector<std::string> AudioTest::ConsoleLines() { return GetConsole().GetLines(); }

bool AudioTest::ConsoleHas(const std::string& line) {
  std::vector<std::string> lines = ConsoleLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool AudioTest::ConsoleHasInARow(const std::vector<std::string>& lines) {
  std::vector<std::string> all = ConsoleLines();
  // The lines must be neighbours and in this order; another line between them breaks the match.
  return std::search(all.begin(), all.end(), lines.begin(), lines.end()) != all.end();
}

int AudioTest::ConsoleCount(const std::string& line) {
  std::vector<std::string> lines = ConsoleLines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

void ReadComponentXML(Component& component, const std::string& content) {
  XMLReader reader;
  // The element's name has to match the "c" that Read asks for below.
  reader.OpenBuffer("<?xml version=\"1.0\"?><Stream><comp name=\"c\">" + content + "</comp></Stream>",
                    "test");
  reader.Read("c", component);
}

}  // namespace audiotest
