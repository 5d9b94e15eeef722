// Streams: files decoded a few buffers ahead of playback, refilled by the
// streaming thread, with the end callback at the natural end.

#include <chrono>

#include "platform/fmod/Mixer.h"
#include "platform/win32/Win32.h"

namespace fsound {
namespace {

constexpr auto kServiceInterval = std::chrono::milliseconds(10);
// Streams are never taken by a sound looking for a free channel.
constexpr int kStreamPriority = 256;

using Lock = std::lock_guard<std::recursive_mutex>;

// Looks the pointer up without reading through it, so a closed handle is refused with the error
// set. Callers hold the mixer lock.
FSOUND_STREAM* FindStream(FSOUND_STREAM* stream) {
  Mixer& mixer = GetMixer();
  if (!stream || mixer.streams.count(stream) == 0) {
    SetError(mixer.initialised ? FMOD_ERR_INVALID_PARAM : FMOD_ERR_UNINITIALIZED);
    return nullptr;
  }
  return stream;
}

Channel& ChannelOf(const FSOUND_STREAM& stream) {
  return GetMixer().channels[static_cast<size_t>(stream.channel)];
}

// Takes finished buffers off the source, oldest first, and moves their frame counts into
// playedFrames. queuedFrames is kept in the order of the source's queue, so its front belongs to
// the buffer just unqueued.
void UnqueueProcessed(FSOUND_STREAM& stream, Channel& channel) {
  ALint processed = 0;
  alGetSourcei(channel.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && !stream.queuedFrames.empty(); --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(channel.source, 1, &buffer);
    stream.playedFrames += stream.queuedFrames.front();
    stream.queuedFrames.pop_front();
    stream.freeBuffers.push_back(buffer);
  }
}

// Decodes into every free buffer and queues it, until the file ends.
void Refill(FSOUND_STREAM& stream, Channel& channel) {
  const int channels = stream.decoder->Channels();
  const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  while (!stream.decoderAtEnd && !stream.freeBuffers.empty()) {
    long got = stream.decoder->Read(stream.scratch.data(), kStreamBufferFrames);
    if (got <= 0) {  // the end, or a broken rest of the file
      stream.decoderAtEnd = true;
      break;
    }
    ALuint buffer = stream.freeBuffers.back();
    stream.freeBuffers.pop_back();
    // The size is in bytes while got counts frames: 1000 stereo frames make 1000 * 2 * 2 = 4000.
    alBufferData(buffer, format, stream.scratch.data(),
                 static_cast<ALsizei>(got * channels * static_cast<long>(sizeof(int16_t))),
                 stream.decoder->Rate());
    alSourceQueueBuffers(channel.source, 1, &buffer);
    stream.queuedFrames.push_back(got);
  }
}

// Finished buffers are counted first; the source's offset then runs from the start of the oldest
// buffer still queued. With 8000 frames played and an offset of 500 the answer is 8500. A stream
// without a channel answers with its stored position.
int64_t CurrentFrame(FSOUND_STREAM& stream) {
  if (stream.channel < 0) return stream.playedFrames;
  Channel& channel = ChannelOf(stream);
  UnqueueProcessed(stream, channel);
  ALint offset = 0;
  alGetSourcei(channel.source, AL_SAMPLE_OFFSET, &offset);
  return stream.playedFrames + offset;
}

// Call after the source has let the buffers go: all of them become free for Refill, and OpenAL
// loads no data into a buffer that is still queued.
void ForgetQueue(FSOUND_STREAM& stream) {
  stream.channel = -1;
  stream.queuedFrames.clear();
  stream.freeBuffers = stream.buffers;
}

// True when the stream has just reached its natural end.
bool ServiceStream(FSOUND_STREAM& stream) {
  if (stream.channel < 0) return false;
  Channel& channel = ChannelOf(stream);
  UnqueueProcessed(stream, channel);
  Refill(stream, channel);
  // A paused source is not AL_PLAYING either; without this test it would be restarted or ended
  // below.
  if (channel.paused) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return false;
  if (!stream.queuedFrames.empty()) {
    alSourcePlay(channel.source);  // ran dry before this refill: go on
    return false;
  }
  // The source has stopped and Refill had nothing to add, so the file is played out. playedFrames
  // keeps the end position until the next play.
  ReleaseChannel(channel);
  ForgetQueue(stream);
  stream.ended = true;
  return true;
}

// Multiplies first, in 64 bits, to keep the fraction of a second: 66150 frames at 44100 Hz give
// 1500.
int ToMilliseconds(int64_t frames, int rate) { return rate > 0 ? static_cast<int>(frames * 1000 / rate) : 0; }

void StreamThreadMain() {
  Mixer& mixer = GetMixer();
  while (true) {
    std::vector<PendingCallback> ended;
    {
      Lock lock(mixer.lock);
      ServiceStreams(&ended);
    }
    // Runs after the mixer lock is released, so a slow callback does not hold up other threads
    // that need the mixer.
    RunCallbacks(ended);
    std::unique_lock<std::mutex> wait(mixer.wakeLock);
    // The flag is tested before sleeping, so a stop asked for during a pass or a callback is seen
    // at once. A timeout starts the next pass.
    if (mixer.wake.wait_for(wait, kServiceInterval, [&] { return mixer.stopThread; })) return;
  }
}

void AskStreamThreadToStop() {
  Mixer& mixer = GetMixer();
  {
    // Under wakeLock the change cannot fall between the thread's test of the flag and its sleep,
    // where the notification would be lost.
    std::lock_guard<std::mutex> guard(mixer.wakeLock);
    mixer.stopThread = true;
  }
  mixer.wake.notify_all();
}

}  // namespace

// Gives up the channel but keeps the place. The decoder has read ahead of what was heard, so it is
// moved back to the audible frame, which must be read before the channel is released. If that seek
// fails, the stream starts over from 0. No end callback follows.
void HaltStream(FSOUND_STREAM& stream) {
  if (stream.channel < 0) return;
  int64_t position = CurrentFrame(stream);
  ReleaseChannel(ChannelOf(stream));
  ForgetQueue(stream);
  stream.decoderAtEnd = false;
  if (!stream.decoder->Seek(position)) {
    position = 0;
    stream.decoder->Seek(0);
  }
  stream.playedFrames = position;
}

// Halting comes first: OpenAL does not delete buffers still queued on a source.
void DestroyStream(FSOUND_STREAM* stream) {
  HaltStream(*stream);
  alDeleteBuffers(static_cast<ALsizei>(stream->buffers.size()), stream->buffers.data());
  GetMixer().streams.erase(stream);
  delete stream;
}

// Only collects the callbacks: one that closes its stream would change mixer.streams under this
// loop. Needs the mixer lock.
void ServiceStreams(std::vector<PendingCallback>* ended) {
  Mixer& mixer = GetMixer();
  if (!mixer.initialised) return;
  for (FSOUND_STREAM* stream : mixer.streams) {
    if (ServiceStream(*stream) && stream->endCallback) {
      ended->push_back({stream->endCallback, stream, stream->endUser});
    }
  }
}

void RunCallbacks(const std::vector<PendingCallback>& ended) {
  for (const PendingCallback& pending : ended) {
    pending.callback(pending.stream, nullptr, 0, pending.user);
  }
}

void StartStreamThread() {
  Mixer& mixer = GetMixer();
  {
    std::lock_guard<std::mutex> guard(mixer.wakeLock);
    // Cleared before the thread starts; left set by an earlier stop, it would end the new thread
    // after one pass.
    mixer.stopThread = false;
  }
  mixer.streamThread = std::thread(&StreamThreadMain);
  // Whatever way the process ends, the library closes first.
  win32::AddExitHooks(
      &mixer, [](void*) { AskStreamThreadToStop(); }, [](void*) { FSOUND_Close(); });
}

// Another thread must call this without holding the mixer lock: the streaming thread takes that
// lock on each pass, and the join could wait forever.
void StopStreamThread() {
  Mixer& mixer = GetMixer();
  AskStreamThreadToStop();
  if (!mixer.streamThread.joinable()) return;
  if (mixer.streamThread.get_id() == std::this_thread::get_id()) {
    // Closed from a stream-end callback: the thread ends after it returns.
    mixer.streamThread.detach();
  } else {
    mixer.streamThread.join();
  }
  win32::RemoveExitHooks(&mixer);
}

}  // namespace fsound

using fsound::GetMixer;
using fsound::Mixer;
using fsound::SetError;
using Lock = std::lock_guard<std::recursive_mutex>;

FSOUND_STREAM* FSOUND_Stream_Open(const char* file, unsigned mode, int offset, int length) {
  Mixer& mixer = GetMixer();
  {
    Lock lock(mixer.lock);
    if (!mixer.initialised || !file) {
      SetError(mixer.initialised ? FMOD_ERR_INVALID_PARAM : FMOD_ERR_UNINITIALIZED);
      return nullptr;
    }
  }
  int error = FMOD_ERR_NONE;
  std::unique_ptr<fsound::Decoder> decoder = fsound::OpenDecoder(file, &error);

  // The lock was free while the file was opened, so the library may have closed meanwhile and is
  // tested again.
  Lock lock(mixer.lock);
  if (!decoder || !mixer.initialised) {
    SetError(decoder ? FMOD_ERR_UNINITIALIZED : error);
    return nullptr;
  }
  auto* stream = new FSOUND_STREAM();
  stream->buffers.resize(fsound::kStreamBufferCount);
  alGetError();
  alGenBuffers(fsound::kStreamBufferCount, stream->buffers.data());
  if (alGetError() != AL_NO_ERROR) {
    delete stream;
    SetError(FMOD_ERR_MEMORY);
    return nullptr;
  }
  stream->freeBuffers = stream->buffers;
  stream->scratch.resize(static_cast<size_t>(fsound::kStreamBufferFrames * decoder->Channels()));
  stream->sample.name = fsound::BaseName(file);
  stream->sample.frequency = decoder->Rate();
  stream->sample.stereo = decoder->Channels() == 2;
  stream->sample.priority = fsound::kFullVolume;
  // The back pointer marks this sample as the stream's, so FSOUND_Sample_Free and the sample
  // setters refuse it.
  stream->sample.stream = stream;
  stream->decoder = std::move(decoder);
  mixer.streams.insert(stream);
  return stream;
}

// Starts the stream, or moves it to a newly taken channel if it is playing. A halted stream goes
// on from where it was; only one that reached its end rewinds. Returns a channel handle, or -1 on
// failure.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!mixer.initialised) {
    SetError(FMOD_ERR_UNINITIALIZED);
    return -1;
  }
  if (!fsound::FindStream(stream)) return -1;
  fsound::HaltStream(*stream);
  if (stream->ended) {
    // The decoder stood at the end of the file: it decodes again from the top.
    stream->decoder->Seek(0);
    stream->decoderAtEnd = false;
    stream->playedFrames = 0;
    stream->ended = false;
  }
  fsound::Channel* target = fsound::TakeChannel(channel, fsound::kStreamPriority);
  if (!target) return -1;
  fsound::BeginSound(*target, &stream->sample, fsound::kStreamPriority);
  target->stream = stream;
  // Set before the error check, since HaltStream does nothing for a stream without a channel.
  stream->channel = fsound::ChannelIndex(*target);
  alGetError();
  fsound::ConfigureSource2D(*target, stream->sample.stereo);
  // A looping source reports no processed buffers, so its queue would never be refilled.
  alSourcei(target->source, AL_LOOPING, AL_FALSE);
  fsound::ApplyVolume(*target);
  fsound::Refill(*stream, *target);
  alSourcePlay(target->source);
  if (alGetError() != AL_NO_ERROR) {
    fsound::HaltStream(*stream);
    SetError(FMOD_ERR_PLAY);
    return -1;
  }
  return fsound::MakeHandle(*target);
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!fsound::FindStream(stream)) return false;
  fsound::DestroyStream(stream);
  return true;
}

FSOUND_SAMPLE* FSOUND_Stream_GetSample(FSOUND_STREAM* stream) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  return fsound::FindStream(stream) ? &stream->sample : nullptr;
}

int FSOUND_Stream_GetLengthMs(FSOUND_STREAM* stream) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!fsound::FindStream(stream)) return 0;
  return fsound::ToMilliseconds(stream->decoder->TotalFrames(), stream->decoder->Rate());
}

int FSOUND_Stream_GetTime(FSOUND_STREAM* stream) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!fsound::FindStream(stream)) return 0;
  return fsound::ToMilliseconds(fsound::CurrentFrame(*stream), stream->decoder->Rate());
}

// The callback runs only for the natural end, not for a halt or close; null turns it off.
bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* user) {
  Mixer& mixer = GetMixer();
  Lock lock(mixer.lock);
  if (!fsound::FindStream(stream)) return false;
  stream->endCallback = callback;
  stream->endUser = user;
  return true;
}
