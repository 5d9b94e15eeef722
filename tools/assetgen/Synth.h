#pragma once
// A small synthesiser for the game's sound effects and music: oscillators,
// noise, envelopes, filters and mixing on mono float buffers at 44.1 kHz.
// Everything is deterministic (noise comes from a seeded generator), so the
// generated files are the same on every build.

#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;
// A value over time: t in seconds from the start, length the buffer's.
using Curve = std::function<double(double t, double length)>;

size_t Frames(double seconds);
double Length(const Buffer& buffer);

enum class Wave { Sine, Square, Saw, Triangle };

// An oscillator whose frequency (Hz) follows a curve.
Buffer Tone(double seconds, Wave wave, const Curve& frequency);
Buffer Tone(double seconds, Wave wave, double frequency);
// An exponential glide from one frequency to another.
Buffer Glide(double seconds, Wave wave, double from, double to);
// Frequency modulation: a sine carrier modulated by a sine at ratio x carrier.
Buffer FM(double seconds, double carrier, double ratio, const Curve& index);
Buffer WhiteNoise(double seconds, uint32_t seed);
// A plucked string (Karplus-Strong).
Buffer Pluck(double seconds, double frequency, double damping, uint32_t seed);

// ---- curves ----
Curve Constant(double value);
// Straight from one value to another over the buffer.
Curve Line(double from, double to);
// Exponential from one value to another over the buffer.
Curve Expo(double from, double to);
// Rises over attack seconds, then falls off with time constant decay.
Curve Hit(double attack, double decay);
Curve Adsr(double attack, double decay, double sustain, double release);
// 1 except for fades at both ends.
Curve Fades(double in, double out);

// ---- shaping ----
Buffer Shape(Buffer buffer, const Curve& gain);
Buffer Gain(Buffer buffer, double gain);
Buffer Lowpass(Buffer buffer, const Curve& cutoff);
Buffer Highpass(Buffer buffer, double cutoff);
Buffer Bandpass(Buffer buffer, const Curve& centre, double q);
// Soft saturation by drive.
Buffer Drive(Buffer buffer, double drive);
Buffer Echo(Buffer buffer, double delay, double feedback, int repeats);
// Scales to a peak level.
Buffer Normalise(Buffer buffer, double peak);

// ---- mixing ----
// Adds source into target starting at `at` seconds (target grows as needed).
void MixInto(Buffer& target, const Buffer& source, double at, double gain = 1.0);
Buffer Sum(std::initializer_list<Buffer> parts);
// Crossfades the last `seconds` into the start, so the buffer loops without
// a click; the result is `seconds` shorter.
Buffer MakeLoop(Buffer buffer, double seconds);

// The frequency of a note, semitones from A4 (440 Hz).
double Note(int semitonesFromA4);

}  // namespace synth
