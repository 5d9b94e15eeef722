// The game's music: a few short pieces in Music/*.mp3, the folder the media
// player plays. Synthesised here, encoded by lame.

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/SoundFile.h"
#include "tools/assetgen/Synth.h"

namespace {

using namespace synth;

constexpr int kMusicBitrate = 128;
constexpr double kMusicPeak = 0.8;

struct Chord {
  int root;  // semitones above the key
  bool minor;
};

struct Piece {
  const char* file;
  double bpm;
  int key;  // semitones from A4
  Chord chords[4];
  int bars;
  bool kickOnEveryBeat;
  int arpeggio[8];  // chord tones (0 root, 1 third, 2 fifth, 3 octave) per eighth
  uint32_t seed;
};

const Piece kPieces[] = {
    {"Nanite Drift.mp3",
     96,
     -12,
     {{0, true}, {-4, false}, {3, false}, {-2, false}},
     8,
     false,
     {0, 1, 2, 3, 2, 1, 2, 1},
     1},
    {"Queen's March.mp3",
     120,
     -7,
     {{0, true}, {5, true}, {7, true}, {0, true}},
     10,
     true,
     {0, 2, 3, 2, 0, 2, 1, 2},
     2},
    {"Resource Run.mp3",
     138,
     -5,
     {{0, false}, {7, false}, {9, true}, {5, false}},
     12,
     true,
     {0, 1, 2, 1, 3, 2, 1, 2},
     3},
};

struct StereoMix {
  Buffer left, right;

  // pan -1 (left) .. 1 (right), constant power.
  void Place(const Buffer& part, double at, double gain, double pan) {
    double angle = (pan + 1.0) * kPi / 4.0;
    MixInto(left, part, at, gain * std::cos(angle));
    MixInto(right, part, at, gain * std::sin(angle));
  }
};

int ChordTone(const Chord& chord, int tone) {
  const int third = chord.minor ? 3 : 4;
  const int offsets[] = {0, third, 7, 12};
  return chord.root + offsets[tone & 3];
}

Buffer Kick() { return Shape(Glide(0.4, Wave::Sine, 120, 45), Hit(0.002, 0.12)); }

Buffer Snare(uint32_t seed) {
  Buffer noise = Shape(Bandpass(WhiteNoise(0.25, seed), Constant(2200), 1.0), Hit(0.001, 0.08));
  return Sum({noise, Gain(Shape(Tone(0.25, Wave::Triangle, 180), Hit(0.001, 0.04)), 0.5)});
}

Buffer Hat(uint32_t seed) { return Shape(Highpass(WhiteNoise(0.08, seed), 7000), Hit(0.001, 0.02)); }

Buffer Bass(double frequency, double seconds) {
  return Shape(Lowpass(Tone(seconds, Wave::Saw, frequency), Expo(900, 300)), Adsr(0.005, 0.08, 0.6, 0.05));
}

Buffer Lead(double frequency, double seconds) {
  return Shape(Lowpass(Tone(seconds, Wave::Square, frequency), Constant(2500)), Adsr(0.003, 0.05, 0.4, 0.04));
}

Buffer PadVoice(double frequency, double seconds, double detune) {
  return Shape(Lowpass(Tone(seconds, Wave::Saw, frequency * detune), Constant(1400)),
               Adsr(0.4, 0.3, 0.7, 0.5));
}

void PlaceBar(StereoMix& mix, const Piece& piece, int bar, double start) {
  const double beat = 60.0 / piece.bpm;
  const Chord& chord = piece.chords[bar % 4];
  const bool drums = bar > 0 && bar < piece.bars - 1;
  for (int tone = 0; tone < 3; ++tone) {
    double frequency = Note(piece.key + ChordTone(chord, tone));
    mix.Place(PadVoice(frequency, beat * 4, 0.997), start, 0.12, -0.6);
    mix.Place(PadVoice(frequency, beat * 4, 1.003), start, 0.12, 0.6);
  }
  for (int i = 0; i < 4; ++i) {
    mix.Place(Bass(Note(piece.key + chord.root - 24), beat * 0.9), start + i * beat, 0.45, 0.0);
  }
  for (int eighth = 0; eighth < 8; ++eighth) {
    double at = start + eighth * beat / 2;
    double frequency = Note(piece.key + ChordTone(chord, piece.arpeggio[eighth]) + 12);
    mix.Place(Lead(frequency, beat / 2), at, 0.18, -0.3);
    if (!drums) continue;
    uint32_t seed = piece.seed * 1000 + static_cast<uint32_t>(bar * 8 + eighth);
    mix.Place(Hat(seed), at, eighth % 2 ? 0.12 : 0.2, 0.4);
    bool onBeat = eighth % 2 == 0;
    bool kick = onBeat && (piece.kickOnEveryBeat || eighth % 4 == 0);
    if (kick) mix.Place(Kick(), at, 0.8, 0.0);
    if (eighth == 2 || eighth == 6) mix.Place(Snare(seed), at, 0.4, 0.1);
  }
}

Pcm RenderPiece(const Piece& piece) {
  StereoMix mix;
  const double barLength = 4 * 60.0 / piece.bpm;
  for (int bar = 0; bar < piece.bars; ++bar) PlaceBar(mix, piece, bar, bar * barLength);
  const double length = piece.bars * barLength + 1.0;
  for (Buffer* channel : {&mix.left, &mix.right}) {
    channel->resize(Frames(length), 0.0f);
    *channel = Shape(std::move(*channel), Fades(0.05, 2.0));
  }
  float peak = 0.0f;
  for (const Buffer* channel : {&mix.left, &mix.right}) {
    for (float sample : *channel) peak = std::max(peak, std::fabs(sample));
  }
  if (peak > 0.0f) {
    mix.left = Gain(std::move(mix.left), kMusicPeak / peak);
    mix.right = Gain(std::move(mix.right), kMusicPeak / peak);
  }
  return Stereo(mix.left, mix.right);
}

bool WriteMusic(const std::string& output) {
  for (const Piece& piece : kPieces) {
    std::string path = output + "/Music/" + piece.file;
    if (!MakeParentDirs(path) || !EncodeMp3(RenderPiece(piece), path, kMusicBitrate)) return false;
  }
  return true;
}

GeneratorRegistrar sMusic("music", &WriteMusic);

}  // namespace
