#pragma once
// Test controls of the sound layer. With the loopback device the layer
// opens no sound card: output is rendered on demand, deterministically, as
// stereo float frames, so tests can measure what the engine plays.

#include <vector>

namespace fsound {

enum class Device {
  SoundCard,  // OpenAL's devices (the default)
  Loopback,   // OpenAL's loopback device: one driver, "Loopback"
  Missing,    // as on a machine without sound: FSOUND_Init fails
};
// The device every later FSOUND_Init opens. Call before FSOUND_Init.
void UseDevice(Device device);

// Renders the next frames of output (interleaved left, right), refilling
// streams between blocks as the streaming thread would. Empty when the
// library is not initialised on the loopback device. Stream end callbacks
// of streams that ended during the render have run when it returns.
std::vector<float> RenderLoopback(int frames);

// Makes FSOUND_GetVersion report another version (0 restores the real one).
void OverrideVersion(float version);

}  // namespace fsound
