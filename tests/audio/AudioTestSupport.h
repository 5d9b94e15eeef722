#pragma once
// What the audio tests share: a scratch working folder with its own
// Config/AudioConfig.xml and sound files, the engine with the real audio
// module on OpenAL's loopback device, output levels, and small test cogs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioZaxel.h"
#include "audio/Listener.h"
#include "audio/MediaPlayer.h"
#include "audio/SoundPlayer.h"
#include "platform/fmod/Testing.h"
#include "support/EngineHost.h"
#include "zaxel/Cog.h"

namespace audiotest {

constexpr double kToneAmplitude = 0.5;
constexpr double kToneHz = 441.0;
// OpenAL's level on each channel for a mono source straight ahead.
constexpr double kCentreGain = 0.596;

// A fresh folder under /tmp made the working directory; removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
  std::string mPrevious;
};

std::vector<float> SineTone(double seconds, double frequency = kToneHz, double amplitude = kToneAmplitude);
void WriteOgg(const std::string& path, const std::vector<float>& mono);
void WriteStereoOgg(const std::string& path, const std::vector<float>& left, const std::vector<float>& right);
void WriteMp3(const std::string& path, const std::vector<float>& mono);
void WriteAudioConfig(AudioConfig config);
std::string FileBytes(const std::string& path);
// Writes the first `count` bytes of a file under another name.
void CopyFirstBytes(const std::string& from, const std::string& to, size_t count);

struct Levels {
  double left = 0.0;
  double right = 0.0;
};
// RMS of each channel of interleaved stereo frames, from `skip` seconds on.
Levels RmsLevels(const std::vector<float>& stereo, double skip = 0.0);
// The RMS of the test tone as written.
double ToneRms();

// Loud, plain settings: full volumes, one unit per metre, roll-off 1,
// minimum distance 1.
AudioConfig PlainConfig();

// The usual fixture: a scratch folder with "tone.ogg" (2 s), "blip.ogg"
// (0.1 s) and the configuration; the engine starts in StartEngine.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void StartEngine(fsound::Device device = fsound::Device::Loopback);
  std::vector<float> Render(double seconds);
  AudioZaxel& Audio() { return *AudioZaxel::Instance(); }
  // The console lines so far, in order (the ring keeps the last 20).
  std::vector<std::string> ConsoleLines();
  bool ConsoleHas(const std::string& line);
  // True when the lines follow each other on the console.
  bool ConsoleHasInARow(const std::vector<std::string>& lines);
  int ConsoleCount(const std::string& line);
  template <class CogType>
  CogType* Create() {
    return static_cast<CogType*>(host->core->GetCogControl().CreateCog(CogType::kTypeName));
  }

  AudioConfig config = PlainConfig();
  std::unique_ptr<ScratchDir> scratch;
  std::unique_ptr<test::EngineHost> host;
};

// Reads a component from the text of its "comp" element's content.
void ReadComponentXML(Component& component, const std::string& content);

// ---- test cogs ----

class SpeakerCog : public CogOf<SpeakerCog, PositionalCog> {
 public:
  static constexpr const char* kTypeName = "TestSpeaker";
  static void Register(CogClass& type);
  SoundPlayer2D mPlayer2D;
  SoundPlayer3D mPlayer3D;
};

class EarCog : public CogOf<EarCog, PositionalCog> {
 public:
  static constexpr const char* kTypeName = "TestEar";
  static void Register(CogClass& type);
  Listener mListener;
};

class JukeboxCog : public CogOf<JukeboxCog, PlainCog> {
 public:
  static constexpr const char* kTypeName = "TestJukebox";
  static void Register(CogClass& type);
  void MediaPlayerCallback() { ++mCallbacks; }
  MediaPlayer mMedia;
  int mCallbacks = 0;
};

}  // namespace audiotest
