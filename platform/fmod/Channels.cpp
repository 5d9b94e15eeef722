// The mixing channels: one OpenAL source each, handed out by number or by
// priority, with volumes, pause and 3D attributes.

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "platform/fmod/Mixer.h"

namespace fsound {
namespace {

// A handle is the channel number in the low bits and the generation of the
// sound that was started on it above them.
constexpr int kIndexBits = 12;
// 12 bits, so indices run from 0 to 4095.
constexpr int kIndexMask = (1 << kIndexBits) - 1;
// The 19 bits left below the sign bit, 524287, so that a handle stays non-negative as an int and
// cannot be mistaken for the -1 of a failed play.
constexpr uint32_t kMaxGeneration = 0x7FFFFFFFu >> kIndexBits;
// OpenAL takes a reference distance of 0 as "no attenuation"; in the
// distance model a minimum of 0 leaves nothing audible away from the ear.
constexpr float kSmallestReference = 1e-4f;

using Lock = std::lock_guard<std::recursive_mutex>;

int ClampVolume(int volume) { return std::clamp(volume, 0, kFullVolume); }

// Silences the source and forgets what the channel played.
void ResetChannel(Channel& channel) {
  // Stop first: OpenAL refuses to change the buffer of a source that is playing or paused.
  // Generation, reservation, volume and distances stay with the channel.
  alSourceStop(channel.source);
  alSourcei(channel.source, AL_BUFFER, 0);
  channel.active = false;
  channel.paused = false;
  channel.sample = nullptr;
  channel.stream = nullptr;
}

// The change on every channel (FSOUND_ALL) or on the one the handle names;
// false, an invalid parameter, when it names none.
template <class Apply>
bool ApplyToChannels(Mixer& mixer, int channel, Apply apply) {
  // Reaches idle and reserved channels too, so a setting can be stored before a sound starts.
  if (channel == FSOUND_ALL) {
    for (Channel& each : mixer.channels) apply(each);
    return true;
  }
  Channel* found = FindChannel(channel);
  if (!found) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return false;
  }
  apply(*found);
  return true;
}

// Takes the first idle unreserved channel, else the busy one with the lowest priority, the oldest
// on a tie. With priorities 5, 2, 2 and start orders 1, 7, 4 the third is chosen; a request of
// priority 2 may steal it, one of priority 1 gets null.
Channel* FindFreeOrStealable(int priority) {
  Mixer& mixer = GetMixer();
  for (Channel& channel : mixer.channels) {
    if (!channel.reserved && !IsBusy(channel)) return &channel;
  }
  Channel* weakest = nullptr;
  for (Channel& channel : mixer.channels) {
    if (channel.reserved) continue;
    if (!weakest || channel.priority < weakest->priority ||
        (channel.priority == weakest->priority && channel.startOrder < weakest->startOrder)) {
      weakest = &channel;
    }
  }
  if (!weakest || weakest->priority > priority) return nullptr;
  return weakest;
}

// The channel a call names, busy with a sound; null (error set) otherwise.
Channel* FindBusyChannel(int handle) {
  Channel* channel = FindChannel(handle);
  if (!channel || !IsBusy(*channel)) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  return channel;
}

bool IsPlayableSample(FSOUND_SAMPLE* sample) {
  // Membership is tested before the sample is read, so a pointer the mixer does not hold is
  // refused without being dereferenced.
  return sample && GetMixer().samples.count(sample) != 0 && !sample->stream;
}

}  // namespace

// Accepts a bare channel number (generation 0) or a full handle. Handle 12293 is generation 3 on
// channel 5; once another sound starts there, the generation is 4 and the old handle finds
// nothing, so it cannot disturb the new sound.
Channel* FindChannel(int handle) {
  Mixer& mixer = GetMixer();
  if (!mixer.initialised || handle < 0) return nullptr;
  size_t index = static_cast<size_t>(handle & kIndexMask);
  uint32_t generation = static_cast<uint32_t>(handle) >> kIndexBits;
  if (index >= mixer.channels.size()) return nullptr;
  Channel& channel = mixer.channels[index];
  if (generation != 0 && generation != channel.generation) return nullptr;
  return &channel;
}

// Pointer arithmetic: the channel must be the element inside the mixer's vector, not a copy.
int ChannelIndex(const Channel& channel) { return static_cast<int>(&channel - GetMixer().channels.data()); }

// Call after BeginSound, which advances the generation; earlier, the handle would name the
// previous sound.
int MakeHandle(const Channel& channel) {
  return static_cast<int>(channel.generation << kIndexBits) | ChannelIndex(channel);
}

// A source that plays to its end tells nobody, so the end is noticed here, when someone asks about
// the channel. If the query fails, state keeps AL_STOPPED and the channel is freed.
void RefreshChannel(Channel& channel) {
  // A stream's channel is freed by the streaming service at the stream's end.
  if (!channel.active || channel.paused || channel.stream) return;
  ALint state = AL_STOPPED;
  alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) ResetChannel(channel);
}

// Not a plain query: it may reset a channel whose sound has ended.
bool IsBusy(Channel& channel) {
  RefreshChannel(channel);
  return channel.active;
}

Channel* TakeChannel(int requested, int priority) {
  Channel* channel = nullptr;
  if (requested == FSOUND_FREE) {
    channel = FindFreeOrStealable(priority);
    if (!channel) SetError(FMOD_ERR_CHANNEL_ALLOC);
  } else {
    // A channel asked for by number is taken whatever its priority or reservation; those count for
    // FSOUND_FREE alone.
    channel = FindChannel(requested);
    if (!channel) SetError(FMOD_ERR_INVALID_PARAM);
  }
  if (channel) StopChannel(*channel);
  return channel;
}

void BeginSound(Channel& channel, FSOUND_SAMPLE* sample, int priority) {
  Mixer& mixer = GetMixer();
  // Runs from 1 to kMaxGeneration and wraps from 524287 back to 1, skipping 0, which FindChannel
  // reads as a bare channel number.
  channel.generation = channel.generation % kMaxGeneration + 1;
  channel.sample = sample;
  channel.active = true;
  channel.paused = false;
  channel.priority = priority;
  channel.startOrder = ++mixer.playCount;
}

void StopChannel(Channel& channel) {
  if (!channel.active) return;
  if (channel.stream) {
    HaltStream(*channel.stream);  // keeps the stream's position for the next play
  } else {
    ResetChannel(channel);
  }
}

// Frees the channel directly, even one with a stream, without going through HaltStream as
// StopChannel does.
void ReleaseChannel(Channel& channel) { ResetChannel(channel); }

void ApplyVolume(Channel& channel) {
  if (!channel.active || !channel.sample) return;
  const Mixer& mixer = GetMixer();
  // A non-negative absolute volume replaces both the sample's volume and the master. Otherwise the
  // two multiply: a sample at half volume under a half master gives a gain of 0.25.
  float volume = channel.absoluteVolume >= 0
                     ? static_cast<float>(channel.absoluteVolume)
                     : static_cast<float>(channel.sample->volume) * mixer.sfxMasterVolume / kFullVolume;
  alSourcef(channel.source, AL_GAIN, volume / kFullVolume);
}

// Pins the source to the listener with no distance falloff. Every property is written because the
// source may last have played a 3D sound. Stereo samples go straight to their output channels.
void ConfigureSource2D(Channel& channel, bool stereo) {
  alSourcei(channel.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(channel.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(channel.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSourcef(channel.source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(channel.source, AL_DIRECT_CHANNELS_SOFT, stereo ? AL_TRUE : AL_FALSE);
  alSourcef(channel.source, AL_PITCH, 1.0f);
}

// The sound starts at the world origin until FSOUND_3D_SetAttributes moves it. The distances come
// from the channel, so values set before the play take effect here.
void ConfigureSource3D(Channel& channel) {
  alSourcei(channel.source, AL_SOURCE_RELATIVE, AL_FALSE);
  alSource3f(channel.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(channel.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSourcef(channel.source, AL_REFERENCE_DISTANCE, std::max(channel.minDistance, kSmallestReference));
  alSourcef(channel.source, AL_MAX_DISTANCE, channel.maxDistance);
  alSourcef(channel.source, AL_ROLLOFF_FACTOR, GetMixer().rolloff);
  alSourcei(channel.source, AL_DIRECT_CHANNELS_SOFT, AL_FALSE);
  alSourcef(channel.source, AL_PITCH, 1.0f);
}

}  // namespace fsound

using fsound::Channel;
using fsound::GetMixer;
using fsound::Mixer;
using fsound::SetError;
using Lock = std::lock_guard<std::recursive_mutex>;

bool FSOUND_SetReserved(int channel, bool reserved) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  Channel* found = fsound::FindChannel(channel);
  if (!found) {
    // FindChannel returns null for both causes, so the mixer's state decides which error to
    // report.
    SetError(mixer.initialised ? FMOD_ERR_INVALID_PARAM : FMOD_ERR_UNINITIALIZED);
    return false;
  }
  found->reserved = reserved;
  return true;
}

void FSOUND_SetSFXMasterVolume(int volume) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  mixer.sfxMasterVolume = fsound::ClampVolume(volume);
  // Channels with an absolute volume get the same gain as before; idle ones are skipped and pick
  // up the master when they next play.
  for (Channel& channel : mixer.channels) fsound::ApplyVolume(channel);
}

bool FSOUND_SetVolumeAbsolute(int channel, int volume) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) {
    SetError(FMOD_ERR_UNINITIALIZED);
    return false;
  }
  auto apply = [&](Channel& target) {
    target.absoluteVolume = fsound::ClampVolume(volume);
    fsound::ApplyVolume(target);
  };
  return fsound::ApplyToChannels(mixer, channel, apply);
}

bool FSOUND_SetPaused(int channel, bool paused) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) {
    SetError(FMOD_ERR_UNINITIALIZED);
    return false;
  }
  auto apply = [&](Channel& target) {
    // Calling alSourcePlay on a source that is already playing restarts it from the beginning, so
    // an unchanged state must do nothing.
    if (target.paused == paused) return;
    if (paused) {
      alSourcePause(target.source);
    } else {
      alSourcePlay(target.source);
    }
    target.paused = paused;
  };
  if (channel == FSOUND_ALL) {
    for (Channel& each : mixer.channels) {
      // Ended sounds have to be weeded out first: marked as paused, they would be passed over by
      // RefreshChannel, stay busy, and play again on resume.
      if (fsound::IsBusy(each)) apply(each);
    }
    return true;
  }
  Channel* found = fsound::FindBusyChannel(channel);
  if (!found) return false;
  apply(*found);
  return true;
}

void FSOUND_StopSound(int channel) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) return;
  if (channel == FSOUND_ALL) {
    for (Channel& each : mixer.channels) fsound::StopChannel(each);
    return;
  }
  // An unknown or outdated handle is ignored without setting an error.
  if (Channel* found = fsound::FindChannel(channel)) fsound::StopChannel(*found);
}

FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  Channel* found = fsound::FindChannel(channel);
  if (!found || !fsound::IsBusy(*found)) return nullptr;
  return found->sample;
}

int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, void* dsp, bool paused) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) {
    SetError(FMOD_ERR_UNINITIALIZED);
    return -1;
  }
  // Checked before a channel is taken, so that a bad sample does not cost another sound its
  // channel.
  if (!fsound::IsPlayableSample(sample)) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return -1;
  }
  // May stop a running sound. This has to precede BeginSound, because StopChannel works on the
  // fields of the old sound.
  Channel* target = fsound::TakeChannel(channel, sample->priority);
  if (!target) return -1;
  fsound::BeginSound(*target, sample, sample->priority);
  // OpenAL keeps an error until it is read; clearing it here makes the check below cover this play
  // alone.
  alGetError();
  alSourcei(target->source, AL_BUFFER, static_cast<ALint>(sample->buffer));
  alSourcei(target->source, AL_LOOPING, (sample->loopMode & FSOUND_LOOP_NORMAL) ? AL_TRUE : AL_FALSE);
  if (sample->is3D) {
    fsound::ConfigureSource3D(*target);
  } else {
    fsound::ConfigureSource2D(*target, sample->stereo);
  }
  // Needs the active flag and the sample that BeginSound set, or it returns without touching the
  // gain.
  fsound::ApplyVolume(*target);
  if (paused) {
    // The source is left unstarted, so the caller can set the position or volume first;
    // FSOUND_SetPaused with false then starts it.
    target->paused = true;
  } else {
    alSourcePlay(target->source);
  }
  if (alGetError() != AL_NO_ERROR) {
    fsound::ReleaseChannel(*target);
    SetError(FMOD_ERR_PLAY);
    return -1;
  }
  return fsound::MakeHandle(*target);
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
  return FSOUND_PlaySoundEx(channel, sample, nullptr, false);
}

bool FSOUND_3D_SetAttributes(int channel, const float* position, const float* velocity) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) {
    SetError(FMOD_ERR_UNINITIALIZED);
    return false;
  }
  Channel* found = fsound::FindBusyChannel(channel);
  if (!found) return false;
  // A 2D source sits at the listener, and a position would shift it off centre, so the call
  // succeeds without doing anything.
  if (!found->sample->is3D) return true;
  float converted[3];
  // A null or non-finite vector leaves that attribute as it was, and the call still returns true.
  if (position && fsound::IsFinite3(position)) {
    fsound::ToOpenAL(position, converted);
    alSourcefv(found->source, AL_POSITION, converted);
  }
  if (velocity && fsound::IsFinite3(velocity)) {
    fsound::ToOpenAL(velocity, converted);
    alSourcefv(found->source, AL_VELOCITY, converted);
  }
  return true;
}

bool FSOUND_3D_SetMinMaxDistance(int channel, float minimum, float maximum) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) {
    SetError(FMOD_ERR_UNINITIALIZED);
    return false;
  }
  // NaN passes ordinary comparisons unnoticed, so finiteness is tested separately. Equal distances
  // are allowed.
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum < 0.0f || maximum < minimum) {
    SetError(FMOD_ERR_INVALID_PARAM);
    return false;
  }
  auto apply = [&](Channel& target) {
    // The minimum is stored as given; the lower bound is applied where it reaches OpenAL, here and
    // in ConfigureSource3D. Other channels use the new values at their next 3D play.
    target.minDistance = minimum;
    target.maxDistance = maximum;
    if (target.active && target.sample && target.sample->is3D) {
      alSourcef(target.source, AL_REFERENCE_DISTANCE, std::max(minimum, fsound::kSmallestReference));
      alSourcef(target.source, AL_MAX_DISTANCE, maximum);
    }
  };
  return fsound::ApplyToChannels(mixer, channel, apply);
}
