/*
 * Builds sounds as buffers of float samples at kRate. Generators fill a buffer from a length in
 * seconds, and curves, which are functions of the time and the total length, steer pitch, loudness
 * or filter cutoff as it runs. Processing steps take their buffer by value and return the result,
 * so calls nest and the caller's copy stays intact; MixInto is the exception and changes its
 * target. Nothing clips along the way: sums may pass 1, and Normalise brings the level back. Noise
 * depends only on its seed, so results repeat.
 */
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

double TimeOf(size_t frame) { return static_cast<double>(frame) / kRate; }

// Phase counts cycles, not radians, and only its fraction matters. At 0.25 the sine and square
// give 1, the saw -0.5 and the triangle 0.
double WaveAt(Wave wave, double phase) {
  double cycle = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(2.0 * kPi * cycle);
    case Wave::Square:
      return cycle < 0.5 ? 1.0 : -1.0;
    case Wave::Saw:
      return 2.0 * cycle - 1.0;
    case Wave::Triangle:
      return cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle;
  }
  return 0.0;
}

// A xorshift generator. A state of 0 would stay 0 for ever, so seed 0 is replaced by 1 and gives
// the same noise as seed 1.
class Random {
 public:
  explicit Random(uint32_t seed) : mState(seed ? seed : 1u) {}
  // -1..1
  double Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return static_cast<double>(mState) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t mState;
};

// A state-variable filter step: returns low, band and high outputs.
struct Svf {
  // Carried from sample to sample, so each buffer needs a fresh filter.
  double low = 0.0, band = 0.0;
  void Step(double input, double cutoff, double damping, double* lowOut, double* bandOut, double* highOut) {
    // Capping the cutoff at a sixth of the rate keeps f at or below 2 * sin(pi / 6) = 1, since
    // this filter becomes unstable when f grows too large.
    double f = 2.0 * std::sin(kPi * std::min(cutoff, kRate / 6.0) / kRate);
    double high = input - low - damping * band;
    // The order matters: band uses the new high, and low uses the new band.
    band += f * high;
    low += f * band;
    *lowOut = low;
    *bandOut = band;
    *highOut = high;
  }
};

}  // namespace

// Rounds to the nearest frame and treats negative times as 0.
size_t Frames(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate + 0.5); }

double Length(const Buffer& buffer) { return TimeOf(buffer.size()); }

Buffer Tone(double seconds, Wave wave, const Curve& frequency) {
  Buffer out(Frames(seconds));
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(WaveAt(wave, phase));
    // Adds up the frequency instead of multiplying it by the time, so a changing pitch never makes
    // the phase jump.
    phase += frequency(TimeOf(i), seconds) / kRate;
  }
  return out;
}

Buffer Tone(double seconds, Wave wave, double frequency) { return Tone(seconds, wave, Constant(frequency)); }

Buffer Glide(double seconds, Wave wave, double from, double to) {
  return Tone(seconds, wave, Expo(from, to));
}

// The modulator runs at carrier times ratio and shifts the carrier's phase by up to index radians;
// a larger index gives more overtones.
Buffer FM(double seconds, double carrier, double ratio, const Curve& index) {
  Buffer out(Frames(seconds));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = TimeOf(i);
    double modulator = std::sin(2.0 * kPi * carrier * ratio * t);
    out[i] = static_cast<float>(std::sin(2.0 * kPi * carrier * t + index(t, seconds) * modulator));
  }
  return out;
}

Buffer WhiteNoise(double seconds, uint32_t seed) {
  Random random(seed);
  Buffer out(Frames(seconds));
  for (float& sample : out) sample = static_cast<float>(random.Next());
  return out;
}

// Plucked string: a ring of noise one period long is read over and over, and each value read is
// replaced by the damped average of itself and its neighbour. High overtones fade first, and a
// damping nearer 1 rings longer.
Buffer Pluck(double seconds, double frequency, double damping, uint32_t seed) {
  Random random(seed);
  // At least 2, so that the ring has a neighbour to average with.
  size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / frequency));
  std::vector<double> ring(period);
  for (double& value : ring) value = random.Next();
  Buffer out(Frames(seconds));
  size_t position = 0;
  for (float& sample : out) {
    size_t next = (position + 1) % period;
    double value = ring[position];
    ring[position] = damping * 0.5 * (value + ring[next]);
    sample = static_cast<float>(value);
    position = next;
  }
  return out;
}

Curve Constant(double value) {
  return [value](double, double) { return value; };
}

Curve Line(double from, double to) {
  // A length of 0 yields the start value instead of dividing by zero.
  return [from, to](double t, double length) { return from + (to - from) * (length > 0 ? t / length : 0); };
}

// Moves by equal ratios, which the ear hears as an even glide: from 100 to 400 it passes 200
// halfway. Both ends must be nonzero and of the same sign.
Curve Expo(double from, double to) {
  return
      [from, to](double t, double length) { return from * std::pow(to / from, length > 0 ? t / length : 0); };
}

// Rises in a straight line, then falls to 37 percent for each decay time, without ever reaching 0.
Curve Hit(double attack, double decay) {
  return [attack, decay](double t, double) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
  };
}

Curve Adsr(double attack, double decay, double sustain, double release) {
  return [=](double t, double length) {
    double level = 1.0;
    if (t < attack) {
      level = t / attack;
    } else if (t < attack + decay) {
      level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
    } else {
      level = sustain;
    }
    double untilEnd = length - t;
    // The release scales whatever level is current, so a sound too short for all its stages still
    // ends at 0.
    if (untilEnd < release) level *= std::max(0.0, untilEnd / release);
    return level;
  };
}

Curve Fades(double in, double out) {
  return [in, out](double t, double length) {
    double level = 1.0;
    if (in > 0 && t < in) level = t / in;
    // Where the two fades overlap, the lower level wins; they are not multiplied.
    if (out > 0 && length - t < out) level = std::min(level, std::max(0.0, (length - t) / out));
    return level;
  };
}

Buffer Shape(Buffer buffer, const Curve& gain) {
  // The length comes from the buffer itself, so the curve spans the sound it is given.
  double length = Length(buffer);
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] *= static_cast<float>(gain(TimeOf(i), length));
  return buffer;
}

Buffer Gain(Buffer buffer, double gain) {
  for (float& sample : buffer) sample *= static_cast<float>(gain);
  return buffer;
}

Buffer Lowpass(Buffer buffer, const Curve& cutoff) {
  Svf filter;
  double length = Length(buffer);
  for (size_t i = 0; i < buffer.size(); ++i) {
    double low, band, high;
    filter.Step(buffer[i], cutoff(TimeOf(i), length), 1.2, &low, &band, &high);
    buffer[i] = static_cast<float>(low);
  }
  return buffer;
}

Buffer Highpass(Buffer buffer, double cutoff) {
  Svf filter;
  for (float& sample : buffer) {
    double low, band, high;
    filter.Step(sample, cutoff, 1.2, &low, &band, &high);
    sample = static_cast<float>(high);
  }
  return buffer;
}

Buffer Bandpass(Buffer buffer, const Curve& centre, double q) {
  Svf filter;
  double length = Length(buffer);
  for (size_t i = 0; i < buffer.size(); ++i) {
    double low, band, high;
    // The damping is 1 / q, so a higher q gives a narrower, more ringing band.
    filter.Step(buffer[i], centre(TimeOf(i), length), 1.0 / q, &low, &band, &high);
    buffer[i] = static_cast<float>(band);
  }
  return buffer;
}

Buffer Drive(Buffer buffer, double drive) {
  // Dividing by tanh(drive) keeps an input of 1 at 1 while quieter samples are lifted. The drive
  // must not be 0.
  double scale = std::tanh(drive);
  for (float& sample : buffer) sample = static_cast<float>(std::tanh(drive * sample) / scale);
  return buffer;
}

Buffer Echo(Buffer buffer, double delay, double feedback, int repeats) {
  // Repeats are taken from this untouched copy, so echoes do not feed on each other; gains follow
  // the powers of feedback, and the buffer grows by delay times repeats.
  Buffer dry = buffer;
  double gain = 1.0;
  for (int i = 1; i <= repeats; ++i) {
    gain *= feedback;
    MixInto(buffer, dry, delay * i, gain);
  }
  return buffer;
}

Buffer Normalise(Buffer buffer, double peak) {
  float highest = 0.0f;
  for (float sample : buffer) highest = std::max(highest, std::fabs(sample));
  // Silence has no peak to scale, so it is returned unchanged.
  if (highest <= 0.0f) return buffer;
  return Gain(std::move(buffer), peak / highest);
}

// Adds to what is there and lengthens the target with silence as needed. The source must be a
// different buffer, because the target may be resized while the source is read.
void MixInto(Buffer& target, const Buffer& source, double at, double gain) {
  size_t start = Frames(at);
  if (target.size() < start + source.size()) target.resize(start + source.size(), 0.0f);
  for (size_t i = 0; i < source.size(); ++i) target[start + i] += static_cast<float>(gain * source[i]);
}

// The result is as long as the longest part.
Buffer Sum(std::initializer_list<Buffer> parts) {
  Buffer out;
  for (const Buffer& part : parts) MixInto(out, part, 0.0);
  return out;
}

// Cross-fades the tail into the start and drops it. The first sample becomes the one that followed
// the last kept sample, so playback runs on smoothly from end to start. The overlap is limited to
// half the buffer.
Buffer MakeLoop(Buffer buffer, double seconds) {
  size_t overlap = std::min(Frames(seconds), buffer.size() / 2);
  size_t keep = buffer.size() - overlap;
  for (size_t i = 0; i < overlap; ++i) {
    double mix = static_cast<double>(i) / overlap;
    buffer[i] = static_cast<float>(buffer[i] * mix + buffer[keep + i] * (1.0 - mix));
  }
  buffer.resize(keep);
  return buffer;
}

// Equal temperament: 12 gives 880 Hz and -12 gives 220.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

}  // namespace synth
