#pragma once
// Encoders for generated sound: Ogg Vorbis through libvorbisenc and MP3
// through the lame program. Input is float samples in -1..1, mono or
// interleaved stereo.

#include <string>
#include <vector>

struct Pcm {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;
};

// The Ogg Vorbis file's bytes (quality -0.1..1), empty on failure. The same
// input always gives the same bytes.
std::string EncodeOggVorbis(const Pcm& pcm, float quality = 0.5f);

// Runs "lame" (no shell) with the samples on its input; false on failure.
bool EncodeMp3(const Pcm& pcm, const std::string& path, int kilobitsPerSecond = 128);

// Interleaves two mono buffers of the same rate (the shorter is padded).
Pcm Stereo(const std::vector<float>& left, const std::vector<float>& right, int rate = 44100);
Pcm Mono(const std::vector<float>& samples, int rate = 44100);
