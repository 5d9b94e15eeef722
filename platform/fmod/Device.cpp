// Set-up of the sound layer: version, drivers, opening and closing the
// OpenAL device, errors, the listener and the global 3D factors.

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <cmath>
#include <cstring>

#include "platform/fmod/Mixer.h"
#include "platform/fmod/Testing.h"

namespace fsound {
namespace {

// Keeps one process-wide mixer state and drives its life cycle over OpenAL: driver and output
// choices are taken while it is closed, then FSOUND_Init opens a device, a context and one source
// per channel, and FSOUND_Close undoes this in reverse. The public calls here hold the mixer's
// recursive lock while they touch that state, and report refusals through the shared lastError.
// Tests switch the same path to a loopback device and pull the output with RenderLoopback. The 3D
// factors can be set before a device exists; they are stored, then applied when it opens.
constexpr float kVersion = 3.75f;
constexpr int kMinMixRate = 8000;
constexpr int kMaxMixRate = 192000;
constexpr float kSpeedOfSoundMetres = 343.3f;
const char kLoopbackDriver[] = "Loopback";
const char kGenericDriver[] = "OpenAL Soft";

using Lock = std::lock_guard<std::recursive_mutex>;

// OpenAL packs the names back to back, each with its own terminator, and ends the list with an
// empty name: "A\0BC\0\0" gives A and BC. A null list gives no names.
std::vector<std::string> SplitDeviceList(const char* list) {
  std::vector<std::string> names;
  while (list && *list) {
    names.emplace_back(list);
    list += std::strlen(list) + 1;
  }
  return names;
}

// The default device first, then the others OpenAL lists. Never empty:
// with no device at all the default name stands alone, and only FSOUND_Init
// finds out that it does not open.
std::vector<std::string> EnumerateDevices() {
  // Both queries below must use the same kind of name, or the default would not match its own
  // entry in the list and would appear twice.
  bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
  const char* defaultName =
      alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
  std::vector<std::string> listed =
      SplitDeviceList(alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER));
  std::vector<std::string> names;
  if (defaultName && *defaultName) names.emplace_back(defaultName);
  for (const std::string& name : listed) {
    // Skips the default's own entry, which already stands first: default B with the list A, B, C
    // gives B, A, C.
    if (names.empty() || name != names.front()) names.push_back(name);
  }
  if (names.empty()) names.emplace_back(kGenericDriver);
  return names;
}

// Each list is built once, on the first call, and then stays put, so driver numbers and the name
// pointers handed out remain valid. A device plugged in later does not appear.
const std::vector<std::string>& DriverNames() {
  static const std::vector<std::string> devices = EnumerateDevices();
  static const std::vector<std::string> loopback{kLoopbackDriver};
  return GetMixer().device == Device::Loopback ? loopback : devices;
}

ALCdevice* OpenDevice(Mixer& mixer, int mixRate) {
  if (mixer.device == Device::Missing) return nullptr;
  if (mixer.device == Device::Loopback) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device && !alcIsRenderFormatSupportedSOFT(device, mixRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      // The caller sees only null on failure, so the device has to be closed here.
      alcCloseDevice(device);
      return nullptr;
    }
    return device;
  }
  // Driver 0 is OpenAL's default device, opened as such.
  if (mixer.driver == 0) return alcOpenDevice(nullptr);
  return alcOpenDevice(DriverNames()[static_cast<size_t>(mixer.driver)].c_str());
}

ALCcontext* CreateContext(Mixer& mixer, int mixRate, int channels) {
  // Key and value pairs. Mono and stereo sources are both requested at the full channel count.
  std::vector<ALCint> attributes{ALC_FREQUENCY,      mixRate, ALC_MONO_SOURCES, channels,
                                 ALC_STEREO_SOURCES, channels};
  if (mixer.device == Device::Loopback) {
    // Plain stereo panning with no limiter, so that levels can be measured.
    attributes.insert(attributes.end(),
                      {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                       ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  }
  // OpenAL reads pairs up to a zero key, so this goes in after the optional ones.
  attributes.push_back(0);
  return alcCreateContext(mixer.openDevice, attributes.data());
}

// A context must not be current when it is destroyed, and OpenAL will not close a device that
// still has contexts. The null checks let a half-finished FSOUND_Init clean up through here, and
// the resets keep the next one from mistaking an old context for its own.
void CloseDevice(Mixer& mixer) {
  alcMakeContextCurrent(nullptr);
  if (mixer.context) alcDestroyContext(mixer.context);
  if (mixer.openDevice) alcCloseDevice(mixer.openDevice);
  mixer.context = nullptr;
  mixer.openDevice = nullptr;
}

bool CreateChannels(Mixer& mixer, int count) {
  // Replaces every channel, so reservations, absolute volumes and distances from an earlier
  // session are gone.
  mixer.channels.assign(static_cast<size_t>(count), Channel{});
  // Clears any older error, which the first check in the loop would otherwise take for a failed
  // source.
  alGetError();
  for (Channel& channel : mixer.channels) {
    alGenSources(1, &channel.source);
    if (alGetError() != AL_NO_ERROR) {
      // Zero marks a channel without a source; DeleteChannels skips it and frees those made before
      // it.
      channel.source = 0;
      return false;
    }
  }
  return true;
}

// Needs the context still current, so it runs before CloseDevice.
void DeleteChannels(Mixer& mixer) {
  for (Channel& channel : mixer.channels) {
    if (channel.source) alDeleteSources(1, &channel.source);
  }
  mixer.channels.clear();
}

void ApplyGlobal3D(Mixer& mixer) {
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  // OpenAL wants the speed in world units per second: at 100 units per metre this is 34330.
  alSpeedOfSound(kSpeedOfSoundMetres * mixer.distanceFactor);
  // The listener faces +z with +y up until told otherwise.
  const float orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace

Mixer& GetMixer() {
  static Mixer mixer;
  return mixer;
}

// Takes no lock itself; the callers here already hold it. A later success does not clear the code.
void SetError(int code) { GetMixer().lastError = code; }

void UseDevice(Device device) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  mixer.device = device;
}

void OverrideVersion(float version) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  mixer.versionOverride = version;
}

std::vector<float> RenderLoopback(int frames) {
  constexpr int kBlockFrames = 1024;
  Mixer& mixer = GetMixer();
  std::vector<float> output;
  std::vector<PendingCallback> ended;
  {
    Lock lock(mixer.lock);
    if (!mixer.initialised || mixer.device != Device::Loopback || frames <= 0) return output;
    output.resize(static_cast<size_t>(frames) * 2);
    // Streams are serviced before each block, and a block is far shorter than one stream buffer of
    // 8192 frames. A request for 2500 frames renders 1024, 1024 and 452.
    for (int done = 0; done < frames;) {
      int block = std::min(kBlockFrames, frames - done);
      ServiceStreams(&ended);
      alcRenderSamplesSOFT(mixer.openDevice, output.data() + static_cast<size_t>(done) * 2, block);
      done += block;
    }
    // Catches streams that ran out during the last block.
    ServiceStreams(&ended);
  }
  // Runs after the lock is released, so a callback that waits for another thread using the mixer
  // does not deadlock.
  RunCallbacks(ended);
  return output;
}

}  // namespace fsound

using fsound::GetMixer;
using fsound::Mixer;
using fsound::SetError;
using Lock = std::lock_guard<std::recursive_mutex>;

float FSOUND_GetVersion() {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  return mixer.versionOverride > 0.0f ? mixer.versionOverride : fsound::kVersion;
}

bool FSOUND_SetOutput(int outputType) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (mixer.initialised) {
    SetError(FMOD_ERR_BUSY);
    return false;
  }
  // Every output type means OpenAL.
  return true;
}

int FSOUND_GetNumDrivers() {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  return static_cast<int>(fsound::DriverNames().size());
}

const char* FSOUND_GetDriverName(int driver) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  const std::vector<std::string>& names = fsound::DriverNames();
  if (driver < 0 || driver >= static_cast<int>(names.size())) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  // The string belongs to the static driver list; the caller must not free it.
  return names[static_cast<size_t>(driver)].c_str();
}

bool FSOUND_GetDriverCaps(int driver, unsigned* caps) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!caps || driver < 0 || driver >= static_cast<int>(fsound::DriverNames().size())) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return false;
  }
  // OpenAL positions every mono source in 3D on every device.
  *caps = FSOUND_CAPS_HARDWARE;
  return true;
}

bool FSOUND_SetDriver(int driver) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (mixer.initialised) {
    SetError(FMOD_ERR_BUSY);
    return false;
  }
  if (driver < 0 || driver >= static_cast<int>(fsound::DriverNames().size())) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return false;
  }
  mixer.driver = driver;
  return true;
}

bool FSOUND_SetMixer(int mixer) {
  Mixer& state = GetMixer();
  Lock lock(state.lock);
  if (state.initialised) {
    SetError(FMOD_ERR_BUSY);
    return false;
  }
  return true;  // OpenAL mixes
}

bool FSOUND_Init(int mixRate, int maxChannels, unsigned flags) {
  Mixer& mixer = GetMixer();
  {
    Lock lock(mixer.lock);
    if (mixer.initialised) {
      SetError(FMOD_ERR_BUSY);
      return false;
    }
    if (mixRate < fsound::kMinMixRate || mixRate > fsound::kMaxMixRate || maxChannels < 1 ||
        maxChannels > fsound::kMaxChannels) {
      SetError(FMOD_ERR_INVALID_PARAM);
      return false;
    }
    mixer.openDevice = fsound::OpenDevice(mixer, mixRate);
    if (mixer.openDevice) mixer.context = fsound::CreateContext(mixer, mixRate, maxChannels);
    // The order matters: sources are created in the current context, so it must be made current
    // before CreateChannels. Any failure unwinds whatever was reached and leaves the mixer closed,
    // ready for another try.
    if (!mixer.context || !alcMakeContextCurrent(mixer.context) ||
        !fsound::CreateChannels(mixer, maxChannels)) {
      fsound::DeleteChannels(mixer);
      fsound::CloseDevice(mixer);
      SetError(FMOD_ERR_INIT);
      return false;
    }
    fsound::ApplyGlobal3D(mixer);
    // The master volume starts afresh with each init, while the distance and rolloff factors keep
    // their stored values.
    mixer.sfxMasterVolume = fsound::kFullVolume;
    mixer.initialised = true;
  }
  // Started once the lock is free and the mixer is marked ready, since the thread takes that lock
  // for each refill round.
  fsound::StartStreamThread();
  return true;
}

void FSOUND_Close() {
  Mixer& mixer = GetMixer();
  {
    Lock lock(mixer.lock);
    if (!mixer.initialised) return;
  }
  // Called without the lock: the thread may need it to finish its round, and waiting for it while
  // holding the lock could hang.
  fsound::StopStreamThread();
  Lock lock(mixer.lock);
  // Channels stop before samples go, because OpenAL refuses to delete a buffer still attached to a
  // source.
  for (fsound::Channel& channel : mixer.channels) fsound::StopChannel(channel);
  // Loops over a copy, so that destroying a stream may remove it from mixer.streams without
  // breaking the iteration; the samples below are handled alike.
  std::set<FSOUND_STREAM*> streams = mixer.streams;
  for (FSOUND_STREAM* stream : streams) fsound::DestroyStream(stream);
  std::set<FSOUND_SAMPLE*> samples = mixer.samples;
  for (FSOUND_SAMPLE* sample : samples) fsound::DestroySample(sample);
  fsound::DeleteChannels(mixer);
  fsound::CloseDevice(mixer);
  mixer.initialised = false;
}

int FSOUND_GetError() {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  return mixer.lastError;
}

void FSOUND_Update() {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) return;
  for (fsound::Channel& channel : mixer.channels) fsound::RefreshChannel(channel);
}

void FSOUND_3D_SetDistanceFactor(float scale) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  // The finite test is needed for NaN, which would pass the comparison with zero.
  if (!std::isfinite(scale) || scale <= 0.0f) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return;
  }
  mixer.distanceFactor = scale;
  if (mixer.initialised) alSpeedOfSound(fsound::kSpeedOfSoundMetres * scale);
}

void FSOUND_3D_SetRolloffFactor(float scale) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  // Zero is accepted and turns distance attenuation off.
  if (!std::isfinite(scale) || scale < 0.0f) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return;
  }
  mixer.rolloff = scale;
  if (!mixer.initialised) return;
  for (fsound::Channel& channel : mixer.channels) {
    if (channel.active && channel.sample && channel.sample->is3D) {
      alSourcef(channel.source, AL_ROLLOFF_FACTOR, scale);
    }
  }
}

// Position, velocity and orientation are judged separately: a null or non-finite one keeps its
// previous value without setting an error, and the others still apply.
void FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity, float fx, float fy,
                                      float fz, float tx, float ty, float tz) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) return;
  float converted[3];
  if (position && fsound::IsFinite3(position)) {
    fsound::ToOpenAL(position, converted);
    alListenerfv(AL_POSITION, converted);
  }
  if (velocity && fsound::IsFinite3(velocity)) {
    fsound::ToOpenAL(velocity, converted);
    alListenerfv(AL_VELOCITY, converted);
  }
  const float forward[3] = {fx, fy, fz};
  const float up[3] = {tx, ty, tz};
  // OpenAL takes forward and up as one block of six floats, so one bad vector holds back both. A
  // forward of (0, 0, 1) is passed on as (0, 0, -1).
  if (fsound::IsFinite3(forward) && fsound::IsFinite3(up)) {
    float orientation[6];
    fsound::ToOpenAL(forward, orientation);
    fsound::ToOpenAL(up, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
  }
}
