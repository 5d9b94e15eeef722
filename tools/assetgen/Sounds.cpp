// The game's sound effects, SFX/*.ogg, synthesised: the queens', bases' and
// resources' sounds, the interface and event sounds and the intro pieces.

#include <cmath>
#include <string>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/SoundFile.h"
#include "tools/assetgen/Synth.h"

namespace {

using namespace synth;

constexpr float kEffectQuality = 0.4f;
// Peaks are the absolute level of the loudest sample after Normalise, so sounds built from very
// different layers end up at matching levels.
constexpr double kUnitPeak = 0.75;
constexpr double kInterfacePeak = 0.6;

// ---- building blocks ----

// A noise burst through a falling low-pass: the body of shots and blasts.
Buffer Blast(double seconds, double fromCutoff, double toCutoff, double decay, uint32_t seed) {
  return Shape(Lowpass(WhiteNoise(seconds, seed), Expo(fromCutoff, toCutoff)), Hit(0.002, decay));
}

// A falling sine: the thump under an impact.
Buffer Thud(double seconds, double from, double to, double decay) {
  return Shape(Glide(seconds, Wave::Sine, from, to), Hit(0.002, decay));
}

// Noise with the lows removed and a 1 ms attack: the sparks layered into zaps, explosions and
// clicks.
Buffer Crackle(double seconds, double decay, uint32_t seed) {
  return Shape(Highpass(WhiteNoise(seconds, seed), 3000.0), Hit(0.001, decay));
}

// A falling square buzz with sparks: an electric discharge.
Buffer Zap(double seconds, double from, double to, uint32_t seed) {
  // The band's centre moves from 1.5 times the start pitch to twice the end pitch, so it stays
  // above the fundamental and favours the overtones: 1800 to 220 Hz gives 2700 to 440 Hz.
  Buffer buzz = Bandpass(Glide(seconds, Wave::Square, from, to), Expo(from * 1.5, to * 2.0), 2.0);
  // The sparks pass through both envelopes, so they die sooner than the buzz: decays of a sixth
  // and a third of the length combine to a ninth.
  return Shape(Sum({buzz, Gain(Crackle(seconds, seconds / 6, seed), 0.4)}), Hit(0.002, seconds / 3));
}

// A fast falling tone: a light laser shot.
Buffer Pew(double seconds, double from, double to) {
  // The quiet saw runs an octave below the sine and adds some edge.
  Buffer pew =
      Sum({Glide(seconds, Wave::Sine, from, to), Gain(Glide(seconds, Wave::Saw, from / 2, to / 2), 0.2)});
  return Shape(pew, Hit(0.001, seconds / 3));
}

// A short metallic ping (inharmonic FM) with a knock: a tool on metal.
Buffer Clank(double frequency, double decay, uint32_t seed) {
  // Five decay times are enough for the ping to fall below one percent. The ratio 1.41 puts the FM
  // sidebands off the harmonic series, which makes it sound metallic.
  Buffer ping = Shape(FM(decay * 5, frequency, 1.41, Expo(4.0, 0.5)), Hit(0.001, decay));
  Buffer knock =
      Shape(Bandpass(WhiteNoise(decay * 5, seed), Constant(frequency * 2), 4.0), Hit(0.0005, decay / 4));
  return Sum({ping, Gain(knock, 0.8)});
}

// The decay is a quarter of the length, so about two percent of the level is left at the end. The
// falling FM index makes the strike bright and the tail nearly pure.
Buffer Bell(double frequency, double seconds) {
  return Shape(FM(seconds, frequency, 3.5, Expo(3.0, 0.2)), Hit(0.003, seconds / 4));
}

// A few harmonics with a slow wobble: engines and hovering craft.
Buffer Hum(double seconds, double base, double wobbleHz, double wobbleDepth) {
  // Returns a frequency, not a phase; Tone adds it up sample by sample, so the wobble bends the
  // pitch without jumps.
  auto wobble = [=](double t, double) {
    return base * (1.0 + wobbleDepth * std::sin(2 * kPi * wobbleHz * t));
  };
  // The extra 0.7 Hz keeps this voice off an exact octave, so its phase against the sine drifts
  // slowly.
  auto octave = [=](double t, double length) { return 2.0 * wobble(t, length) + 0.7; };
  return Sum({Tone(seconds, Wave::Sine, wobble), Gain(Tone(seconds, Wave::Triangle, octave), 0.35)});
}

// Clanks on the beat and hisses between them over a motor: a production line.
Buffer Machinery(double seconds, double beat, double motorHz, uint32_t seed) {
  Buffer line = Gain(Lowpass(Tone(seconds, Wave::Saw, motorHz), Constant(motorHz * 4)), 0.5);
  int step = 0;
  // The tiny allowance keeps a last beat that ends exactly at the given length from being lost to
  // rounding.
  for (double at = 0.0; at + beat <= seconds + 1e-9; at += beat, ++step) {
    // Pitches repeat every four beats: 1800, 1350, 1800, 2400.
    double pitch = step % 4 == 3 ? 2400.0 : (step % 2 == 0 ? 1800.0 : 1350.0);
    MixInto(line, Clank(pitch, 0.03, seed + static_cast<uint32_t>(step)), at, 0.7);
    Buffer hiss =
        Shape(Bandpass(WhiteNoise(beat * 0.6, seed * 3 + static_cast<uint32_t>(step)), Constant(4000.0), 1.5),
              Hit(0.01, beat / 5));
    MixInto(line, hiss, at + beat / 2, 0.25);
  }
  // The last hiss can run past the end and make the buffer grow. With 3.0 seconds and a beat of
  // 0.25 it would end at 3.025, so the surplus is cut.
  line.resize(Frames(seconds));
  return line;
}

// A rising blip with a wet slurp: boids latching on to something.
Buffer Attach(double from, double to, double seconds, uint32_t seed) {
  // The index falls to 0, so the blip ends as a plain sine.
  Buffer blip = FM(seconds, from, 2.0, Line(2.0, 0.0));
  Buffer slurp = Bandpass(WhiteNoise(seconds, seed), Expo(from * 1.5, to * 3.0), 3.0);
  Buffer attach = Sum({Gain(blip, 0.3), Glide(seconds, Wave::Sine, from, to), Gain(slurp, 0.8)});
  // The release takes up the whole second half, so the sound is already dying away while its pitch
  // still rises.
  return Shape(attach, Adsr(0.01, 0.08, 0.5, seconds * 0.5));
}

// A crack, a thud and crumbling grit: rock struck hard.
Buffer RockHit(double cutoff, double thudHz, double decay, uint32_t seed) {
  // Chops the decaying grit about 143 times a second (900 radians), at full level for some 40
  // percent of each cycle and at a fifth of it otherwise.
  auto crumble = [=](double t, double) {
    return std::exp(-t / (decay * 0.6)) * (std::sin(t * 900.0) > 0.3 ? 1.0 : 0.2);
  };
  // Derives another seed so that the grit does not repeat the noise used in the blast.
  Buffer grit = Shape(Bandpass(WhiteNoise(0.45, seed * 7 + 3), Constant(cutoff), 6.0), crumble);
  return Sum({Blast(0.45, cutoff, cutoff / 4, decay, seed),
              Gain(Thud(0.45, thudHz * 1.5, thudHz, decay * 1.5), 0.9), Gain(grit, 0.6)});
}

// The last step of the one-shot sounds. Decay envelopes never quite reach zero, so a 10 ms fade
// prevents a click at the end; normalising afterwards measures the peak of the finished shape.
Buffer Finish(Buffer sound, double peak) {
  return Normalise(Shape(std::move(sound), Fades(0.0, 0.01)), peak);
}

// Sounds strung together at given start times.
Buffer Sequence(std::initializer_list<std::pair<double, Buffer>> parts) {
  // Grows as parts are mixed in, so they may overlap, and the length is that of the part ending
  // last.
  Buffer out;
  for (const auto& [at, part] : parts) MixInto(out, part, at);
  return out;
}

// ---- queens ----

Buffer Shot() {
  // Drive squashes the noise and the thud together, so each affects the other's level; Finish then
  // sets the final peak.
  return Finish(Drive(Sum({Blast(0.35, 7000, 700, 0.05, 11), Thud(0.35, 180, 50, 0.07)}), 2.0), kUnitPeak);
}

Buffer Shot2() {
  // The second, deeper blast starts 90 ms in, while the first still rings.
  Buffer one = Sum({Blast(0.3, 5000, 500, 0.06, 12), Thud(0.3, 150, 45, 0.08)});
  Buffer two = Sum({Blast(0.4, 4000, 300, 0.09, 13), Thud(0.4, 130, 40, 0.1)});
  return Finish(Drive(Sequence({{0.0, one}, {0.09, two}}), 2.5), kUnitPeak);
}

Buffer Zap1() { return Finish(Zap(0.3, 1800, 220, 21), kUnitPeak); }

Buffer ThreeZap() {
  // Each zap starts 40 ms before the previous one ends; the whole lasts 0.46 seconds.
  return Finish(Sequence({{0.0, Zap(0.16, 1500, 300, 22)},
                          {0.12, Zap(0.16, 1800, 350, 23)},
                          {0.24, Zap(0.22, 2200, 260, 24)}}),
                kUnitPeak);
}

Buffer QuickLaser1() { return Finish(Pew(0.18, 2400, 350), kUnitPeak); }

Buffer QuickLaser2() {
  // The second shot enters at 70 ms, over the tail of the first.
  return Finish(Sequence({{0.0, Pew(0.12, 3000, 600)}, {0.07, Pew(0.16, 2600, 420)}}), kUnitPeak);
}

Buffer Explosion1() {
  // The layers use different seeds, so their noise does not add up as one louder copy.
  Buffer pop = Sum({Blast(0.7, 3000, 250, 0.15, 31), Gain(Thud(0.7, 120, 40, 0.12), 0.7),
                    Gain(Crackle(0.7, 0.1, 32), 0.3)});
  return Finish(Drive(pop, 1.5), kUnitPeak);
}

Buffer Explosion2() {
  Buffer blast = Sum(
      {Blast(2.5, 1500, 100, 0.6, 33), Gain(Thud(2.5, 70, 28, 0.5), 1.2), Gain(Crackle(2.5, 0.3, 34), 0.25)});
  // Echo follows Drive, so the repeats are not distorted again. They come at 0.13, 0.26 and 0.39
  // seconds with gains 0.3, 0.09 and 0.027.
  return Finish(Echo(Drive(blast, 2.0), 0.13, 0.3, 3), kUnitPeak);
}

Buffer LoopUFO() {
  // MakeLoop folds 0.25 seconds away and leaves 2.0, which holds 8 whole wobbles at 4 Hz and one
  // whole swing of the 0.5 Hz whine, so both meet themselves at the seam.
  Buffer hum = Hum(2.25, 110.0, 4.0, 0.05);
  auto whineWobble = [](double t, double) { return 1320.0 * (1.0 + 0.02 * std::sin(2 * kPi * 0.5 * t)); };
  MixInto(hum, Tone(2.25, Wave::Sine, whineWobble), 0.0, 0.12);
  // Calls Normalise directly, because the end fade in Finish would be heard as a dip at each
  // repeat.
  return Normalise(MakeLoop(hum, 0.25), kUnitPeak * 0.7);
}

Buffer Attachet2() { return Finish(Attach(300, 900, 0.35, 41), kUnitPeak); }

Buffer ProductionLineFade() {
  // Fades in over 0.3 seconds and out over the last 0.8, on top of the short fade in Finish.
  return Finish(Shape(Machinery(3.0, 0.25, 90.0, 51), Fades(0.3, 0.8)), kUnitPeak);
}

Buffer Control1Sec() {
  // Data chirps on a pentatonic scale, a new note every sixteenth of a second.
  const int steps[] = {0, 3, 5, 7, 10, 12, 7, 3, 5, 10, 12, 15, 10, 7, 5, 3};
  Buffer chirps;
  for (int i = 0; i < 16; ++i) {
    // Sixteen notes of a sixteenth each fill exactly one second. Step 0 is shifted to Note(3),
    // about 523 Hz, and the short attack and release keep the joins from clicking.
    Buffer note = Shape(Tone(1.0 / 16, Wave::Square, Note(steps[i] + 3)), Adsr(0.003, 0.02, 0.6, 0.01));
    MixInto(chirps, note, i / 16.0);
  }
  return Finish(Shape(Lowpass(chirps, Constant(2500.0)), Fades(0.02, 0.1)), kUnitPeak);
}

Buffer FoldZap() {
  // The zap is shorter than the sine, so the last 0.4 seconds are sine alone before the echoes.
  Buffer fold =
      Sum({Shape(Tone(0.9, Wave::Sine, Expo(1200, 80)), Hit(0.01, 0.3)), Gain(Zap(0.5, 900, 120, 61), 0.6)});
  return Finish(Echo(fold, 0.09, 0.35, 4), kUnitPeak);
}

Buffer Suicide() {
  // Here Line serves as a volume curve: the whine grows from 0.2 to full level and the boom takes
  // over at 0.8 seconds, just as it peaks.
  Buffer whine = Shape(Lowpass(Glide(0.8, Wave::Saw, 200, 2000), Constant(3000)), Line(0.2, 1.0));
  Buffer boom = Sum({Blast(1.0, 2500, 120, 0.4, 71), Thud(1.0, 90, 30, 0.35)});
  return Finish(Drive(Sequence({{0.0, whine}, {0.8, boom}}), 1.8), kUnitPeak);
}

Buffer Ability1() {
  // A rising sparkle of a major chord over a soft pad: a shield forming.
  const int arpeggio[] = {-9, -5, -2, 3, 7, 10, 15};
  Buffer orb = Gain(Shape(Sum({Tone(1.4, Wave::Sine, Note(-9)), Tone(1.4, Wave::Sine, Note(-5) * 1.003)}),
                          Adsr(0.2, 0.3, 0.6, 0.6)),
                    0.4);
  // Bells start 80 ms apart; the last ends at 1.08 seconds, inside the 1.4 second pad.
  for (int i = 0; i < 7; ++i) MixInto(orb, Bell(Note(arpeggio[i]), 0.6), i * 0.08, 0.5);
  return Finish(Echo(orb, 0.11, 0.3, 3), kUnitPeak);
}

// ---- bases ----

Buffer HoverFade() {
  // The noise is kept below about 300 Hz so that it reads as air under the hum.
  Buffer hum = Sum({Hum(3.0, 80.0, 2.5, 0.03), Gain(Lowpass(WhiteNoise(3.0, 81), Constant(300)), 0.5)});
  return Finish(Shape(hum, Fades(0.5, 1.2)), kUnitPeak * 0.7);
}

Buffer Swirl() {
  // The centre swings between 400 and 3000 Hz three times a second; the swing must stay smaller
  // than 1700 to keep the frequency positive.
  auto swirl = [](double t, double) { return 1700.0 + 1300.0 * std::sin(2 * kPi * 3.0 * t); };
  return Finish(Shape(Bandpass(WhiteNoise(1.2, 91), swirl, 4.0), Adsr(0.15, 0.2, 0.8, 0.4)), kUnitPeak);
}

Buffer ProductionLineLooping() {
  // Nine beats go in and eight come out. The one-beat overlap lays beat 8 over beat 0, which have
  // the same clank pitch, so the rhythm carries on across the seam.
  return Normalise(MakeLoop(Machinery(2.25, 0.25, 70.0, 101), 0.25), kUnitPeak);
}

Buffer Ability2() {
  Buffer ratchet;
  // Twenty clicks 50 ms apart, each with its own seed so that they do not sound identical.
  for (int i = 0; i < 20; ++i) {
    MixInto(ratchet,
            Shape(Highpass(WhiteNoise(0.02, 110 + static_cast<uint32_t>(i)), 2000), Hit(0.0005, 0.004)),
            i * 0.05);
  }
  Buffer rise = Shape(Glide(1.0, Wave::Triangle, 300, 700), Adsr(0.05, 0.1, 0.7, 0.2));
  return Finish(Sum({ratchet, Gain(rise, 0.5)}), kUnitPeak);
}

Buffer Consume() {
  // The gulp is built once and used twice, the second time quieter and overlapping the first by 80
  // ms.
  Buffer gulp = Lowpass(Shape(Glide(0.3, Wave::Triangle, 500, 90), Hit(0.005, 0.12)), Constant(1200));
  return Finish(Sequence({{0.0, gulp}, {0.22, Gain(gulp, 0.6)}}), kUnitPeak);
}

Buffer LaserBig() {
  // Three slightly detuned saws beat against each other, at 1.7 and 1.6 Hz around the middle one
  // at the start.
  Buffer beam = Sum({Glide(0.9, Wave::Saw, 220, 180), Glide(0.9, Wave::Saw, 221.7, 181),
                     Glide(0.9, Wave::Saw, 218.4, 179)});
  beam = Lowpass(beam, Expo(5000, 800));
  // Added after the low-pass, so this steady tone, three octaves above 220 Hz, keeps its level as
  // the filter closes.
  MixInto(beam, Tone(0.9, Wave::Sine, 1760), 0.0, 0.3);
  return Finish(Shape(beam, Adsr(0.01, 0.1, 0.7, 0.3)), kUnitPeak);
}

Buffer LaserPulse() {
  Buffer pulses;
  for (int i = 0; i < 5; ++i) {
    // Pulses of 50 ms every 80 ms leave gaps of 30 ms.
    MixInto(pulses, Shape(Glide(0.05, Wave::Square, 880, 600), Adsr(0.002, 0.01, 0.7, 0.01)), i * 0.08);
  }
  return Finish(Lowpass(pulses, Constant(4000)), kUnitPeak);
}

// ---- resources ----

Buffer RockHit1() { return Finish(RockHit(2000, 110, 0.06, 121), kUnitPeak); }
// Across the four hits a duller crack goes with a deeper thud and a longer decay, from 2600 Hz,
// 140 Hz and 0.05 for the lightest to 1200 Hz, 80 Hz and 0.09 for the heaviest.
Buffer RockHit2() { return Finish(RockHit(1500, 90, 0.08, 122), kUnitPeak); }
Buffer RockHit3() { return Finish(RockHit(2600, 140, 0.05, 123), kUnitPeak); }
Buffer RockHit4() { return Finish(RockHit(1200, 80, 0.09, 124), kUnitPeak); }

// The same threefold rise as Attachet2, but lower and a little slower.
Buffer Attachet1() { return Finish(Attach(200, 600, 0.4, 131), kUnitPeak); }

// The 30 ms noise gives the impact its edge; the thud outlasts it.
Buffer Thwump() {
  return Finish(Drive(Sum({Thud(0.45, 140, 40, 0.15), Blast(0.45, 400, 200, 0.03, 141)}), 2.0), kUnitPeak);
}

// ---- interface, events and intro ----

Buffer FerolanIntro() {
  // A slow minor-to-major swell with bells: the maker's fanfare.
  const int chord[] = {-24, -17, -12, -5, 2};
  Buffer pad;
  for (int note : chord) {
    // Each note is doubled with a copy 0.4 percent sharp, so the pair beats slowly and the pad
    // sounds wider.
    MixInto(pad, Tone(6.5, Wave::Saw, Note(note)), 0.0, 0.2);
    MixInto(pad, Tone(6.5, Wave::Saw, Note(note) * 1.004), 0.0, 0.2);
  }
  pad = Shape(Lowpass(pad, Expo(300, 2500)), Adsr(2.0, 1.0, 0.8, 2.0));
  // Rings the four lowest chord notes two octaves up, one a second from 0.5; the last dies at 6.0,
  // before the pad ends.
  for (int i = 0; i < 4; ++i) MixInto(pad, Bell(Note(chord[i % 5] + 24), 2.5), 0.5 + i, 0.4);
  return Finish(Echo(pad, 0.3, 0.25, 3), kInterfacePeak);
}

Buffer GuitarIntro() {
  // An open-string arpeggio, picked twice, then a strum.
  const int strings[] = {-29, -24, -19, -14, -10, -5};
  Buffer riff;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 6; ++i) {
      // Seeds depend on the string alone, so both passes sound the same. They start at 0 and 1.8
      // seconds, with strings 0.25 apart.
      MixInto(riff, Pluck(2.0, Note(strings[i]), 0.996, 150 + static_cast<uint32_t>(i)),
              pass * 1.8 + i * 0.25, 0.5);
    }
  }
  for (int i = 0; i < 6; ++i)
    MixInto(riff, Pluck(2.6, Note(strings[i] + 2), 0.997, 160 + static_cast<uint32_t>(i)), 3.8 + i * 0.02,
            0.45);
  // Fixes the length before the echo, which adds 0.5 seconds; the fade of the same length then
  // covers that added tail.
  riff.resize(Frames(6.5));
  return Finish(Shape(Echo(riff, 0.25, 0.2, 2), Fades(0.0, 0.5)), kInterfacePeak);
}

// The pitch starts 15 percent high and settles, and a short noise burst stands for the stick on
// the skin.
Buffer Timpani(double frequency, double decay, uint32_t seed) {
  Buffer drum = Shape(Tone(decay * 4, Wave::Sine, Expo(frequency * 1.15, frequency)), Hit(0.002, decay));
  Buffer skin = Blast(decay * 4, 1200, 300, decay / 8, seed);
  return Sum({drum, Gain(skin, 0.5)});
}

// The roll's 24 strokes come 60 ms apart, with gain rising from 0.2 to 0.89, and the last falls at
// 1.38 seconds, ahead of the first hit at 1.6.
Buffer TimpaniIntro() {
  Buffer drums;
  // A roll that swells, then three hits.
  for (int i = 0; i < 24; ++i)
    MixInto(drums, Timpani(98.0, 0.25, 170 + static_cast<uint32_t>(i)), i * 0.06, 0.2 + 0.03 * i);
  MixInto(drums, Timpani(98.0, 0.7, 201), 1.6, 1.0);
  MixInto(drums, Timpani(73.4, 0.7, 202), 2.2, 1.0);
  MixInto(drums, Timpani(65.4, 1.0, 203), 2.8, 1.2);
  // The last hit would ring until 6.8 seconds; it is cut at 4.0 and the fade hides the cut.
  drums.resize(Frames(4.0));
  return Finish(Shape(drums, Fades(0.0, 0.3)), kInterfacePeak);
}

Buffer Beep() {
  return Finish(Shape(Tone(0.12, Wave::Sine, 880), Adsr(0.005, 0.02, 0.8, 0.03)), kInterfacePeak);
}

Buffer Bumm() {
  // The thud carries the sound, while the quieter bell and noise give it a pitch and an attack.
  return Finish(
      Sum({Thud(1.4, 62, 44, 0.5), Gain(Bell(110, 1.4), 0.3), Gain(Blast(1.4, 600, 100, 0.1, 211), 0.4)}),
      kInterfacePeak);
}

Buffer Buzz() {
  // The 1.5 Hz detune makes the level drift slightly within the 0.4 seconds.
  Buffer buzz = Sum({Tone(0.4, Wave::Square, 150), Tone(0.4, Wave::Square, 151.5)});
  return Finish(Shape(Lowpass(buzz, Constant(2000)), Adsr(0.01, 0.05, 0.8, 0.05)), kInterfacePeak);
}

Buffer Click() {
  // Both layers decay within a few milliseconds, so the 10 ms end fade touches only near silence.
  return Finish(
      Sum({Shape(Tone(0.04, Wave::Sine, 2000), Hit(0.0005, 0.004)), Gain(Crackle(0.04, 0.002, 221), 0.5)}),
      kInterfacePeak);
}

// Lower and slower to decay than Click, which makes it the duller of the two.
Buffer Click2() {
  return Finish(
      Sum({Shape(Tone(0.05, Wave::Sine, 1200), Hit(0.0005, 0.007)), Gain(Crackle(0.05, 0.003, 222), 0.4)}),
      kInterfacePeak);
}

Buffer ConsoleUp() {
  // The noise band climbs faster than the tone below it, from 300 to 4000 Hz against 200 to 1200.
  Buffer whoosh = Bandpass(WhiteNoise(0.45, 231), Expo(300, 4000), 2.0);
  Buffer rise = Glide(0.45, Wave::Sine, 200, 1200);
  return Finish(Shape(Sum({whoosh, Gain(rise, 0.4)}), Adsr(0.05, 0.1, 0.8, 0.15)), kInterfacePeak);
}

Buffer LoseSound() {
  // Four falling notes, the last one long and wobbling.
  const int notes[] = {-2, -3, -4, -5};
  Buffer lose;
  for (int i = 0; i < 4; ++i) {
    // The first three lengths equal the 0.45 second spacing, so the notes follow without gaps; the
    // whole lasts 2.55 seconds.
    double length = i < 3 ? 0.45 : 1.2;
    double base = Note(notes[i] - 12);
    auto wobble = [=](double t, double) {
      // Only the last note wobbles, by 2 percent five times a second.
      return base * (1.0 + (i == 3 ? 0.02 * std::sin(2 * kPi * 5.0 * t) : 0.0));
    };
    Buffer note =
        Shape(Lowpass(Tone(length, Wave::Saw, wobble), Expo(1500, 500)), Adsr(0.02, 0.1, 0.7, 0.15));
    MixInto(lose, note, i * 0.45);
  }
  return Finish(lose, kInterfacePeak);
}

// Pairs a file name with a function pointer, so a sound is synthesised only when its turn comes.
struct Effect {
  const char* file;
  Buffer (*make)();
};

// Names are used verbatim under SFX/, spaces included.
const Effect kEffects[] = {
    {"Shot.ogg", &Shot},
    {"Shot2.ogg", &Shot2},
    {"Zap1.ogg", &Zap1},
    {"3 Zap.ogg", &ThreeZap},
    {"Quick Laser1.ogg", &QuickLaser1},
    {"Quick Laser2.ogg", &QuickLaser2},
    {"Explosion1.ogg", &Explosion1},
    {"Explosion2.ogg", &Explosion2},
    {"LoopUFO.ogg", &LoopUFO},
    {"Attachet2.ogg", &Attachet2},
    {"Production lineFade.ogg", &ProductionLineFade},
    {"Control1Sec.ogg", &Control1Sec},
    {"FoldZap.ogg", &FoldZap},
    {"Suicide.ogg", &Suicide},
    {"Ability1.ogg", &Ability1},
    {"HoverFade.ogg", &HoverFade},
    {"Swirl.ogg", &Swirl},
    {"Production Line Looping.ogg", &ProductionLineLooping},
    {"Ability2.ogg", &Ability2},
    {"Consume.ogg", &Consume},
    {"LaserBig.ogg", &LaserBig},
    {"LaserPulse.ogg", &LaserPulse},
    {"Rock Hit1.ogg", &RockHit1},
    {"Rock Hit2.ogg", &RockHit2},
    {"Rock Hit3.ogg", &RockHit3},
    {"Rock Hit4.ogg", &RockHit4},
    {"Attachet1.ogg", &Attachet1},
    {"Thwump.ogg", &Thwump},
    {"Ferolan Intro.ogg", &FerolanIntro},
    {"Guitar Intro.ogg", &GuitarIntro},
    {"Timpani Intro.ogg", &TimpaniIntro},
    {"Beep.ogg", &Beep},
    {"Bumm.ogg", &Bumm},
    {"Buzz.ogg", &Buzz},
    {"Click.ogg", &Click},
    {"Click2.ogg", &Click2},
    {"Console Up.ogg", &ConsoleUp},
    {"Lose Sound.ogg", &LoseSound},
};

// Makes, encodes and writes one sound at a time as mono. The first failure ends the run, and files
// written before it are not removed here.
bool WriteSounds(const std::string& output) {
  for (const Effect& effect : kEffects) {
    std::string bytes = EncodeOggVorbis(Mono(effect.make()), kEffectQuality);
    if (bytes.empty() || !WriteFile(output + "/SFX/" + effect.file, bytes)) return false;
  }
  return true;
}

// Built during static initialisation; this line passes the function on without running it.
GeneratorRegistrar sSounds("sounds", &WriteSounds);

}  // namespace
