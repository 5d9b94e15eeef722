#pragma once
// Our stand-in for the FSOUND sound library the audio module was written
// against: output and driver selection, samples, streams, 32 mixing
// channels, 3D sound and the listener. Built over OpenAL Soft, libvorbisfile
// (Ogg Vorbis) and libmpg123 (MP3).
//
// Every call is safe at any time: before FSOUND_Init, after a failed one and
// after FSOUND_Close, calls do nothing and report failure through their
// result and FSOUND_GetError. Handles that were freed are recognised and
// refused, never dereferenced.
//
// Conventions kept from the original interface:
// - Positions are left-handed (+x right, +y up, +z forward).
// - A channel handle returned by a play call carries the channel's
//   generation: once another sound starts on that channel, the old handle
//   no longer matches it. A bare channel number (0..31) always names the
//   channel itself.
// - FMOD's 3D distance model: full volume up to the minimum distance, then
//   min / (min + rolloff * (distance - min)), constant beyond the maximum.

#include <cstdint>

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;

// Called on the streaming thread when a stream reaches its natural end
// (never when it is stopped or closed). The buffer is null and the length 0.
using FSOUND_STREAMCALLBACK = signed char (*)(FSOUND_STREAM* stream, void* buffer, int length, void* user);

// ---- channel numbers ----
constexpr int FSOUND_FREE = -1;       // play on any free channel
constexpr int FSOUND_UNMANAGED = -2;  // a sample kept outside the library's slots
constexpr int FSOUND_ALL = -3;        // every channel

// ---- output and mixer selection ----
constexpr int FSOUND_OUTPUT_DSOUND = 2;
constexpr int FSOUND_MIXER_AUTODETECT = 0;
// Driver capability: 3D sound is mixed by the device layer.
constexpr unsigned FSOUND_CAPS_HARDWARE = 0x1;

// ---- sample and stream modes ----
constexpr unsigned FSOUND_LOOP_OFF = 0x1;
constexpr unsigned FSOUND_LOOP_NORMAL = 0x2;
constexpr unsigned FSOUND_16BITS = 0x10;
constexpr unsigned FSOUND_MONO = 0x20;
constexpr unsigned FSOUND_SIGNED = 0x100;
constexpr unsigned FSOUND_HW3D = 0x1000;
constexpr unsigned FSOUND_2D = 0x2000;

// ---- error codes (FSOUND_GetError) ----
enum FMOD_ERRORS : int {
  FMOD_ERR_NONE = 0,
  FMOD_ERR_BUSY = 1,           // not allowed after FSOUND_Init
  FMOD_ERR_UNINITIALIZED = 2,  // FSOUND_Init was not called (or failed)
  FMOD_ERR_INIT = 3,           // the output device did not open
  FMOD_ERR_ALLOCATED = 4,
  FMOD_ERR_PLAY = 5,
  FMOD_ERR_OUTPUT_FORMAT = 6,
  FMOD_ERR_COOPERATIVELEVEL = 7,
  FMOD_ERR_CREATEBUFFER = 8,
  FMOD_ERR_FILE_NOTFOUND = 9,
  FMOD_ERR_FILE_FORMAT = 10,
  FMOD_ERR_FILE_BAD = 11,
  FMOD_ERR_MEMORY = 12,
  FMOD_ERR_VERSION = 13,
  FMOD_ERR_INVALID_PARAM = 14,
  FMOD_ERR_NO_EAX = 15,
  FMOD_ERR_CHANNEL_ALLOC = 16,
  FMOD_ERR_RECORD = 17,
  FMOD_ERR_MEDIAPLAYER = 18,
};

// ---- set-up ----
float FSOUND_GetVersion();
bool FSOUND_SetOutput(int outputType);
// OpenAL's devices; there is always at least one (the default device).
int FSOUND_GetNumDrivers();
const char* FSOUND_GetDriverName(int driver);
bool FSOUND_GetDriverCaps(int driver, unsigned* caps);
bool FSOUND_SetDriver(int driver);
bool FSOUND_SetMixer(int mixer);
// Opens the selected device with maxChannels channels; false when no device
// opens (the library then stays uninitialised and every call is harmless).
bool FSOUND_Init(int mixRate, int maxChannels, unsigned flags);
void FSOUND_Close();
int FSOUND_GetError();
// Once per frame.
void FSOUND_Update();

// ---- channels and volumes ----
// A reserved channel is never chosen for FSOUND_FREE.
bool FSOUND_SetReserved(int channel, bool reserved);
// 0..255; scales every channel without an absolute volume.
void FSOUND_SetSFXMasterVolume(int volume);
// 0..255; the channel keeps this volume for every sound played on it,
// whatever the master volume.
bool FSOUND_SetVolumeAbsolute(int channel, int volume);
bool FSOUND_SetPaused(int channel, bool paused);
void FSOUND_StopSound(int channel);
// The sample the channel plays (a stream's sample for a stream); null when
// it plays nothing or the handle is stale.
FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel);

// ---- samples ----
// Decodes the whole file. Mode FSOUND_2D plays it as it is; without it the
// sample is 3D and mixed down to mono.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* file, unsigned mode, int offset, int length);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
// -1 keeps a value; frequency in Hz, volume 0..255, pan 0..255, priority 0..255.
bool FSOUND_Sample_SetDefaults(FSOUND_SAMPLE* sample, int frequency, int volume, int pan, int priority);
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned mode);
const char* FSOUND_Sample_GetName(FSOUND_SAMPLE* sample);
// Returns the channel handle, or -1. FSOUND_FREE takes a free channel, or
// steals the lowest-priority one whose priority does not exceed the sample's.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, void* dsp, bool paused);

// ---- streams (decoded on the streaming thread) ----
FSOUND_STREAM* FSOUND_Stream_Open(const char* file, unsigned mode, int offset, int length);
// Plays from where the stream was stopped, or from the start once it ended.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);
FSOUND_SAMPLE* FSOUND_Stream_GetSample(FSOUND_STREAM* stream);
int FSOUND_Stream_GetLengthMs(FSOUND_STREAM* stream);
int FSOUND_Stream_GetTime(FSOUND_STREAM* stream);
bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* user);

// ---- 3D ----
// position and velocity: three floats each; null keeps the value. True when
// the channel plays (2D channels take the call and ignore it).
bool FSOUND_3D_SetAttributes(int channel, const float* position, const float* velocity);
bool FSOUND_3D_SetMinMaxDistance(int channel, float minimum, float maximum);
// Units per metre; sets the speed of sound for the Doppler shift.
void FSOUND_3D_SetDistanceFactor(float scale);
void FSOUND_3D_SetRolloffFactor(float scale);
void FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity, float fx, float fy,
                                      float fz, float tx, float ty, float tz);
