// Samples: whole sound files decoded into one OpenAL buffer each.

#include <algorithm>

#include "platform/fmod/Mixer.h"

namespace fsound {
namespace {

// Longer files are refused: a sample is held in memory whole.
constexpr int64_t kMaxSampleSeconds = 300;

using Lock = std::lock_guard<std::recursive_mutex>;

// Compares pointers only: a freed handle is never looked into.
bool IsLiveSample(FSOUND_SAMPLE* sample) {
  const Mixer& mixer = GetMixer();
  if (!sample) return false;
  // A loaded sample is listed in mixer.samples, but a stream's sample lives inside the stream and
  // is found only by comparing its address.
  if (mixer.samples.count(sample) != 0) return true;
  return std::any_of(mixer.streams.begin(), mixer.streams.end(),
                     [&](FSOUND_STREAM* stream) { return &stream->sample == sample; });
}

// A sample of the caller's own (not a stream's), or null with the error set.
FSOUND_SAMPLE* FindOwnSample(FSOUND_SAMPLE* sample) {
  // The order matters: sample->stream may be read only after IsLiveSample has found the pointer
  // listed. Callers hold the mixer lock, so the handle stays live while they use it.
  if (!IsLiveSample(sample) || sample->stream) {
    SetError(GetMixer().initialised ? FMOD_ERR_INVALID_PARAM : FMOD_ERR_UNINITIALIZED);
    return nullptr;
  }
  return sample;
}

// The answer may be stale once the lock is released, which is why FSOUND_Sample_Load tests the
// flag again after decoding.
bool IsInitialised() {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) SetError(FMOD_ERR_UNINITIALIZED);
  return mixer.initialised;
}

struct DecodedFile {
  std::vector<int16_t> pcm;
  int rate = 0;
  bool stereo = false;
};

// Decodes without the mixer lock, so streams keep playing meanwhile.
bool DecodeFile(const char* file, bool mono, DecodedFile* decoded, int* error) {
  std::unique_ptr<Decoder> decoder = OpenDecoder(file, error);
  if (!decoder) return false;
  // The limit is in frames: at 44100 Hz, 300 seconds allow 13,230,000.
  if (!DecodeAll(*decoder, kMaxSampleSeconds * decoder->Rate(), &decoded->pcm)) {
    *error = FMOD_ERR_FILE_BAD;
    return false;
  }
  if (decoded->pcm.empty()) {
    *error = FMOD_ERR_FILE_BAD;
    return false;
  }
  decoded->rate = decoder->Rate();
  decoded->stereo = decoder->Channels() == 2;
  // OpenAL places only mono buffers in 3D space. Clearing the flag keeps the buffer format in step
  // with the mixed samples.
  if (mono && decoded->stereo) {
    decoded->pcm = MixToMono(decoded->pcm);
    decoded->stereo = false;
  }
  return true;
}

}  // namespace

// Needs the mixer lock and a live sample. Its channels go first, because OpenAL refuses to delete
// a buffer that a source still holds.
void DestroySample(FSOUND_SAMPLE* sample) {
  Mixer& mixer = GetMixer();
  for (Channel& channel : mixer.channels) {
    if (channel.active && channel.sample == sample && !channel.stream) ReleaseChannel(channel);
  }
  if (sample->buffer) alDeleteBuffers(1, &sample->buffer);
  mixer.samples.erase(sample);
  delete sample;
}

}  // namespace fsound

using fsound::GetMixer;
using fsound::Mixer;
using fsound::SetError;
using Lock = std::lock_guard<std::recursive_mutex>;

// Decodes with the lock released, then takes it to create the buffer and list the sample. A
// decoding error travels in a local and is set only under the lock.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* file, unsigned mode, int offset, int length) {
  if (!fsound::IsInitialised()) return nullptr;
  Mixer& mixer = GetMixer();
  if (!file) {
    Lock lock(mixer.lock);
    SetError(FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  const bool is3D = (mode & FSOUND_2D) == 0;
  fsound::DecodedFile decoded;
  int error = FMOD_ERR_NONE;
  bool ok = fsound::DecodeFile(file, is3D, &decoded, &error);

  Lock lock(mixer.lock);
  if (!ok) {
    SetError(error);
    return nullptr;
  }
  // The library may have been closed while the file was decoding.
  if (!mixer.initialised) {
    SetError(FMOD_ERR_UNINITIALIZED);
    return nullptr;
  }
  // Drops any older error, so the check below speaks only for these calls.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, decoded.stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, decoded.pcm.data(),
               static_cast<ALsizei>(decoded.pcm.size() * sizeof(int16_t)), decoded.rate);
  if (alGetError() != AL_NO_ERROR) {
    if (buffer) alDeleteBuffers(1, &buffer);
    SetError(FMOD_ERR_MEMORY);
    return nullptr;
  }
  auto* sample = new FSOUND_SAMPLE();
  sample->buffer = buffer;
  sample->name = fsound::BaseName(file);
  sample->frequency = decoded.rate;
  sample->is3D = is3D;
  sample->stereo = decoded.stereo;
  sample->loopMode = (mode & FSOUND_LOOP_NORMAL) ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF;
  mixer.samples.insert(sample);
  return sample;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (fsound::FindOwnSample(sample)) fsound::DestroySample(sample);
}

// A negative value keeps the current setting, and so does a frequency of 0. Volume, pan and
// priority accept 0 and are cut at kFullVolume: volume -1 changes nothing, while 0 is stored.
bool FSOUND_Sample_SetDefaults(FSOUND_SAMPLE* sample, int frequency, int volume, int pan, int priority) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!fsound::FindOwnSample(sample)) return false;
  auto clamp = [](int value) { return std::clamp(value, 0, fsound::kFullVolume); };
  if (frequency > 0) sample->frequency = frequency;
  if (volume >= 0) sample->volume = clamp(volume);
  if (pan >= 0) sample->pan = clamp(pan);
  if (priority >= 0) sample->priority = clamp(priority);
  return true;
}

// FSOUND_LOOP_NORMAL wins when both flags are given; with neither, the mode stays and the call
// still succeeds.
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned mode) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!fsound::FindOwnSample(sample)) return false;
  if (mode & FSOUND_LOOP_NORMAL) {
    sample->loopMode = FSOUND_LOOP_NORMAL;
  } else if (mode & FSOUND_LOOP_OFF) {
    sample->loopMode = FSOUND_LOOP_OFF;
  }
  return true;
}

// Also takes a stream's sample, unlike the calls above. The text belongs to the sample and ends
// with it.
const char* FSOUND_Sample_GetName(FSOUND_SAMPLE* sample) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!fsound::IsLiveSample(sample)) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  return sample->name.c_str();
}
