#pragma once
// Inside the sound layer: the OpenAL device, the channels, the live samples
// and streams, and the streaming thread. Every FSOUND call takes the mixer
// lock; the streaming thread takes it for each refill round.

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fmod/Decoder.h"
#include "platform/fmod/Fmod.h"
#include "platform/fmod/Testing.h"

struct FSOUND_SAMPLE {
  ALuint buffer = 0;
  std::string name;
  int frequency = 44100;
  int volume = 255;
  int pan = 128;
  int priority = 128;
  unsigned loopMode = FSOUND_LOOP_OFF;
  bool is3D = false;
  bool stereo = false;
  // Set on the sample that stands for a stream.
  FSOUND_STREAM* stream = nullptr;
};

struct FSOUND_STREAM {
  std::unique_ptr<fsound::Decoder> decoder;
  FSOUND_SAMPLE sample;
  std::vector<ALuint> buffers;      // all buffers of the stream
  std::vector<ALuint> freeBuffers;  // those not queued
  std::deque<long> queuedFrames;    // frames of each queued buffer, oldest first
  std::vector<int16_t> scratch;     // one buffer's worth of decoded frames
  int channel = -1;                 // the channel index it plays on, or -1
  int64_t playedFrames = 0;         // position of the first queued frame
  bool decoderAtEnd = false;
  bool ended = false;  // reached its natural end; the next play starts over
  FSOUND_STREAMCALLBACK endCallback = nullptr;
  void* endUser = nullptr;
};

namespace fsound {

constexpr int kMaxChannels = 64;
constexpr int kStreamBufferCount = 4;
constexpr long kStreamBufferFrames = 8192;
constexpr int kFullVolume = 255;

struct Channel {
  ALuint source = 0;
  uint32_t generation = 0;
  FSOUND_SAMPLE* sample = nullptr;  // a stream's own sample while a stream plays
  FSOUND_STREAM* stream = nullptr;
  bool active = false;
  bool paused = false;
  bool reserved = false;
  int priority = 0;
  uint64_t startOrder = 0;
  int absoluteVolume = -1;  // -1: the sample's volume under the master volume
  float minDistance = 1.0f;
  float maxDistance = 1000000000.0f;
};

struct PendingCallback {
  FSOUND_STREAMCALLBACK callback;
  FSOUND_STREAM* stream;
  void* user;
};

struct Mixer {
  Mixer() = default;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;
  // Every exit path closes the library first; this catches a program that
  // ends without it, where a joinable thread would end in std::terminate.
  ~Mixer() {
    {
      std::lock_guard<std::mutex> guard(wakeLock);
      stopThread = true;
    }
    wake.notify_all();
    if (streamThread.joinable()) streamThread.join();
  }

  std::recursive_mutex lock;
  bool initialised = false;
  Device device = Device::SoundCard;  // what the next init opens
  ALCdevice* openDevice = nullptr;
  ALCcontext* context = nullptr;
  int driver = 0;
  int lastError = FMOD_ERR_NONE;
  float versionOverride = 0.0f;

  std::vector<Channel> channels;
  std::set<FSOUND_SAMPLE*> samples;
  std::set<FSOUND_STREAM*> streams;
  uint64_t playCount = 0;
  int sfxMasterVolume = kFullVolume;
  float rolloff = 1.0f;
  float distanceFactor = 1.0f;

  std::thread streamThread;
  std::mutex wakeLock;
  std::condition_variable wake;
  bool stopThread = false;
};

Mixer& GetMixer();
void SetError(int code);

// ---- channels (Channels.cpp) ----
// The channel a handle or bare number names, or null (out of range, or a
// handle of an earlier sound on that channel).
Channel* FindChannel(int handle);
int ChannelIndex(const Channel& channel);
int MakeHandle(const Channel& channel);
// Marks a channel whose sample ran out as free.
void RefreshChannel(Channel& channel);
bool IsBusy(Channel& channel);
// A channel for a new sound: the given one, or for FSOUND_FREE a free or
// stealable one; stops what it played. Null (with the error set) when none.
Channel* TakeChannel(int requested, int priority);
// Starts the generation of a new sound on the channel.
void BeginSound(Channel& channel, FSOUND_SAMPLE* sample, int priority);
void StopChannel(Channel& channel);
// Silences the source and frees the channel (a stream's state is the caller's).
void ReleaseChannel(Channel& channel);
void ApplyVolume(Channel& channel);
void ConfigureSource2D(Channel& channel, bool stereo);
void ConfigureSource3D(Channel& channel);

// ---- streams (Streams.cpp) ----
// Stops the stream where it is; it resumes there on the next play.
void HaltStream(FSOUND_STREAM& stream);
void DestroyStream(FSOUND_STREAM* stream);
// Refills and checks every playing stream; natural ends are appended.
void ServiceStreams(std::vector<PendingCallback>* ended);
void RunCallbacks(const std::vector<PendingCallback>& ended);
void StartStreamThread();
void StopStreamThread();

// ---- samples (Samples.cpp) ----
void DestroySample(FSOUND_SAMPLE* sample);

inline bool IsFinite3(const float* v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The file name without its folders: the name of a sample or stream.
inline std::string BaseName(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Left-handed to OpenAL's right-handed coordinates.
inline void ToOpenAL(const float* in, float* out) {
  out[0] = in[0];
  out[1] = in[1];
  out[2] = -in[2];
}

}  // namespace fsound
