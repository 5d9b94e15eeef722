#pragma once
// Test controls of the sound layer. With the loopback device the layer
// opens no sound card: output is rendered on demand, deterministically, as
// stereo float frames, so tests can measure what the engine plays.

#include <vector>

namespace fsound {

// Makes every later FSOUND_Init open OpenAL's loopback device (one driver,
// "Loopback") instead of a sound card. Call before FSOUND_Init.
void UseLoopbackDevice(bool loopback);
bool IsLoopbackDevice();

// Renders the next frames of output (interleaved left, right), refilling
// streams between blocks as the streaming thread would. Empty when the
// library is not initialised on the loopback device. Stream end callbacks
// of streams that ended during the render have run when it returns.
std::vector<float> RenderLoopback(int frames);

// Makes FSOUND_GetVersion report another version (0 restores the real one).
void OverrideVersion(float version);

}  // namespace fsound
