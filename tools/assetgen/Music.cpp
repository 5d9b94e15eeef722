// The game's music: three songs in Music/*.mp3, the folder the media player
// plays. Each song is arranged in sections (intro, themes, a bridge, the
// first theme again, outro) over one tempo: chords, a melody, bass, a pad,
// an arpeggio and drums, written below as text and synthesised here. The
// three songs are rendered and encoded by lame at the same time.

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/SoundFile.h"
#include "tools/assetgen/Synth.h"

namespace {

using namespace synth;

constexpr int kMusicBitrate = 96;
// The loudest sample of either channel ends up at this level; Render scales both channels by the
// same factor so the stereo balance stays as mixed.
constexpr double kMusicPeak = 0.8;
constexpr int kStepsPerBar = 16;  // sixteenth notes in 4/4
// After the last bar the final chord rings out; the song fades over its
// last seconds.
constexpr double kTail = 3.0;
// Longer than kTail, so the fade starts three seconds before the last bar ends. At 96 bpm a bar
// lasts 2.5 seconds, so it begins half a second before the last bar does.
constexpr double kFadeOut = 6.0;
// Registers, in semitones from A4: the pad's chord tones lie in
// [kPadLow, kPadLow + 12), the arpeggio an octave above, the bass roots in
// [kBassLow, kBassLow + 12).
constexpr int kPadLow = -17;
// Two octaves under kPadLow. The highest root is -30, and the styles that jump an octave reach
// -18, one semitone below the pad's lowest note, so bass and pad do not overlap.
constexpr int kBassLow = -41;

enum class Mode { Major, Minor };
enum class Voice { None, Soft, Brass, Pluck, Bell };
enum class BassStyle { None, Held, Pulse, Octave, Walk, Sync };
enum class Arpeggio { None, Eighths, Sixteenths };
enum class Drums { None, Light, Beat, Drive, Half, March };

// Chords are scale degrees, one a bar, cycled over the section: "1 6 4 5";
// '^' after the degree gives the chord a major third (the dominant of a
// minor key), '*' adds its seventh. A melody is tokens of a scale degree
// (a leading '#' or 'b' raises or lowers it, each trailing '\'' or ','
// moves it an octave) or 'r' for a rest, then ':' and its length in
// sixteenths; it too is cycled and must fill whole bars.
struct Section {
  // Chords and melody both cycle from the section's first bar, and whatever of the cycle does not
  // fit in this count is cut off.
  int bars;
  const char* chords;
  // An empty string means no melody. The pointer is dereferenced unchecked, so it must not be
  // null.
  const char* melody;
  Voice lead;
  BassStyle bass;
  Arpeggio arpeggio;
  Drums drums;
};

struct Song {
  const char* file;
  double bpm;
  // Shifts the whole song. Pad, bass and arpeggio are folded back into their registers afterwards,
  // so only the melody moves up or down by the full amount.
  int tonic;  // the melody's degree 1, semitones from A4
  Mode mode;
  // Feeds the hit strengths and the noise and pluck seeds, so a song renders with the same choices
  // on each run. Values that differ between songs keep their noise from matching.
  uint32_t seed;
  std::vector<Section> sections;
};

// ---- the songs ----

const char* const kDriftA =
    "5:6 3:2 1:4 3:4  3:8 1:4 6,:4  5:6 7:2 5:4 3:4  2:12 r:4 "
    "5:6 3:2 1:4 5:4  6:8 5:4 3:4  4:6 3:2 2:4 1:4  2:4 7,:4 5,:8";
// Eight bars, so a 16-bar section plays it twice. The #7 in the last bar is 10 + 1 = 11 semitones,
// the same as the raised third of the 5^ chord beneath it (7 + 4); change one and the other must
// follow.
const char* const kDriftB =
    "1':8 7:4 6:4  2':8 7:8  1':16  r:8 5:4 6:4 "
    "1':8 3':4 1':4  2':8 7:4 5:4  7:8 5:8  5:4 #7:4 2':8";
// Twelve bars for a twelve-bar section. The plain 7 in bar ten fits the plain 5 chord there, and
// the #7 in bar eleven fits the 5^.
const char* const kDriftC =
    "4:16  6:8 1':8  5:16  3:8 1:8  6:16  1':8 3':8 "
    "3':16  5:8 7:8  6:8 4:8  5:8 7:8  #7:16  2':8 r:8";

const char* const kMarchA =
    "1:3 1:1 5:4 5:3 3:1 1:4  6,:3 6,:1 3:4 2:4 1:4  3:3 3:1 7:4 5:4 3:4  2:8 7,:4 r:4 "
    "1:3 1:1 5:4 6:3 5:1 4:4  4:4 3:4 2:4 1:4  7,:3 1:1 2:4 3:4 4:4  #7,:4 2:4 5,:8";
const char* const kMarchB =
    "5:8 6:4 5:4  4:12 3:4  4:8 6:4 1':4  1':12 r:4 "
    "6:8 5:4 4:4  3:8 5:8  4:4 6:4 5:4 4:4  5:12 r:4";
const char* const kMarchC = "4:16  6:8 5:8  5:16  3:8 1:8  6:16  1':8 6:8  #7:16  5:16";

// Eight bars over a chord cycle of four, so the chords go round twice for each pass of the melody.
const char* const kRunA =
    "5:2 5:2 6:2 5:2 3:4 1:4  2:4 7,:2 5,:2 7,:4 2:4  3:2 3:2 4:2 3:2 1:4 6,:4  1:8 r:4 5,:4 "
    "5:2 5:2 6:2 5:2 1':4 7:4  6:4 5:4 2:4 7,:4  3:4 4:2 3:2 2:4 1:4  1:12 r:4";
const char* const kRunB =
    "6:6 5:2 4:8  2:6 1:2 7,:8  3:6 5:2 7:8  6:12 r:4 "
    "1':6 7:2 6:8  5:6 6:2 7:8  1':16  r:8 5:4 7:4";
const char* const kRunC = "3':16  1':16  5:8 7:8  2':16  3':8 2':8  1':16  7:8 5:8  2':16";

// Playing time is the bars times 240 / bpm plus kTail: the first song has 76 bars of 2.5 seconds,
// 193 seconds in all. WriteMusic starts one thread for each entry.
const Song kSongs[] = {
    {"Nanite Drift.mp3",
     96,
     0,
     Mode::Minor,
     1,
     {
         {8, "1 6 3 7", "", Voice::None, BassStyle::Held, Arpeggio::Eighths, Drums::None},
         {16, "1 6 3 7 1 6 4 5", kDriftA, Voice::Soft, BassStyle::Held, Arpeggio::None, Drums::Light},
         {16, "6 7 1 1 6 7 3 5^", kDriftB, Voice::Soft, BassStyle::Pulse, Arpeggio::Sixteenths, Drums::Beat},
         {12, "4* 4* 1* 1* 6* 6* 3* 3* 4* 5 5^ 5^", kDriftC, Voice::Bell, BassStyle::Held, Arpeggio::Eighths,
          Drums::Half},
         {16, "1 6 3 7 1 6 4 5", kDriftA, Voice::Pluck, BassStyle::Walk, Arpeggio::Sixteenths, Drums::Beat},
         {8, "1 6 3 7 4 5 1 1", "", Voice::None, BassStyle::Held, Arpeggio::Eighths, Drums::None},
     }},
    {"Queen's March.mp3",
     120,
     5,
     Mode::Minor,
     2,
     {
         {8, "1 6 1 7", "", Voice::None, BassStyle::Held, Arpeggio::None, Drums::March},
         {16, "1 6 3 7 1 6 7 5^", kMarchA, Voice::Brass, BassStyle::Walk, Arpeggio::None, Drums::March},
         {16, "3 7 4 1 6 3 4 5^", kMarchB, Voice::Soft, BassStyle::Held, Arpeggio::Eighths, Drums::Half},
         {16, "4 4 1 1 6 6 5^ 5^", kMarchC, Voice::Bell, BassStyle::Pulse, Arpeggio::Sixteenths,
          Drums::Light},
         {16, "1 6 3 7 1 6 7 5^", kMarchA, Voice::Brass, BassStyle::Walk, Arpeggio::Eighths, Drums::Drive},
         {8, "1 6 7 1 6 7 5^ 1", "", Voice::None, BassStyle::Held, Arpeggio::None, Drums::March},
     }},
    {"Resource Run.mp3",
     124,
     7,
     Mode::Major,
     3,
     {
         {4, "1 5 6 4", "", Voice::None, BassStyle::None, Arpeggio::Sixteenths, Drums::None},
         {4, "1 5 6 4", "", Voice::None, BassStyle::Pulse, Arpeggio::Sixteenths, Drums::Light},
         {16, "1 5 6 4", kRunA, Voice::Brass, BassStyle::Octave, Arpeggio::None, Drums::Drive},
         {16, "4 5 3 6 4 5 1 1", kRunB, Voice::Soft, BassStyle::Sync, Arpeggio::Eighths, Drums::Beat},
         {16, "6* 4* 1 5", kRunC, Voice::Bell, BassStyle::Held, Arpeggio::Eighths, Drums::Half},
         {16, "1 5 6 4", kRunA, Voice::Brass, BassStyle::Octave, Arpeggio::Sixteenths, Drums::Drive},
         {8, "1 5 6 4 1 5 4 1", "", Voice::None, BassStyle::Held, Arpeggio::Sixteenths, Drums::Light},
     }},
};

// Drum patterns, one character a sixteenth: 'x' a hit, 'o' a soft one.
struct DrumPattern {
  // Each row needs sixteen characters, as PlaceDrums indexes it by step without checking its
  // length.
  const char* kick;
  const char* snare;
  const char* hat;
  const char* openHat;
};

// None breaks out of the switch to the silent rows at the end, which also serve a value with no
// case of its own.
DrumPattern PatternOf(Drums drums) {
  switch (drums) {
    case Drums::None:
      break;
    case Drums::Light:
      return {"x.......x.......", "................", "..o...o...o...o.", "................"};
    case Drums::Beat:
      return {"x.......x.x.....", "....x.......x...", "x.o.x.o.x.o.x.o.", "................"};
    case Drums::Drive:
      return {"x...x...x...x...", "....x.......x...", "x...x...x...x...", "..x...x...x...x."};
    case Drums::Half:
      return {"x.........x.....", "........x.......", "x.o.x.o.x.o.x.o.", "..............o."};
    case Drums::March:
      return {"x.......x.......", "o...x..oo.o.x.oo", "x.x.x.x.x.x.x.x.", "................"};
  }
  return {"................", "................", "................", "................"};
}

// ---- reading the text ----

struct Chord {
  // The order matters: the bass takes its root from tones[0], and '^' overwrites tones[1]. Two
  // bars count as the same chord when these lists are equal.
  std::vector<int> tones;  // semitones above the tonic, root first
};

struct MelodyNote {
  bool rest = false;
  int pitch = 0;  // semitones above the tonic
  int steps = 0;
};

// Takes a degree counted from 0 that may lie outside one octave, and returns semitones above the
// tonic. In minor, degree 8 is scale[1] + 12 = 14.
int ScaleStep(Mode mode, int degree) {
  static const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
  static const int kMinor[] = {0, 2, 3, 5, 7, 8, 10};
  const int* scale = mode == Mode::Major ? kMajor : kMinor;
  // Rounds down where plain integer division would round towards zero. Degree -1 gives octave -1
  // and index 6, so -2 in minor; without this the index would be negative.
  const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  return scale[degree - 7 * octave] + 12 * octave;
}

// Splits on spaces alone. Runs of spaces yield no empty words, so the readers can look at word[0]
// without a length check.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text;; ++c) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word += *c;
    }
  }
  return words;
}

// Stacks every other scale degree on the root, then applies the marks. In minor, "5^" starts as 7
// 10 14 and becomes 7 11 14, while "4*" gives 5 8 12 15. Text without a chord fails, since
// PlaceSection takes the bar modulo the chord count.
bool ReadChords(const char* text, Mode mode, std::vector<Chord>* chords) {
  for (const std::string& word : Words(text)) {
    if (word[0] < '1' || word[0] > '7') return false;
    const int degree = word[0] - '1';
    Chord chord;
    chord.tones = {ScaleStep(mode, degree), ScaleStep(mode, degree + 2), ScaleStep(mode, degree + 4)};
    for (size_t i = 1; i < word.size(); ++i) {
      if (word[i] == '^') {
        chord.tones[1] = chord.tones[0] + 4;
      } else if (word[i] == '*') {
        chord.tones.push_back(ScaleStep(mode, degree + 6));
      } else {
        return false;
      }
    }
    chords->push_back(chord);
  }
  return !chords->empty();
}

// Reads the length after the colon first, then the pitch from the left. In minor, "#7,:4" is 10 +
// 1 - 12 = -1 for four steps.
bool ReadMelody(const char* text, Mode mode, std::vector<MelodyNote>* notes) {
  int total = 0;
  for (const std::string& word : Words(text)) {
    const size_t colon = word.find(':');
    if (colon == std::string::npos || colon + 1 >= word.size()) return false;
    MelodyNote note;
    note.steps = std::atoi(word.c_str() + colon + 1);
    // atoi gives 0 when no number follows the colon, so that is refused here too. PlaceMelody
    // advances by this length and would never finish on a melody made of zeros.
    if (note.steps <= 0) return false;
    size_t at = 0;
    int accidental = 0;
    if (word[at] == '#' || word[at] == 'b') accidental = word[at++] == '#' ? 1 : -1;
    if (word[at] == 'r') {
      note.rest = true;
      ++at;
    } else if (word[at] < '1' || word[at] > '7') {
      return false;
    } else {
      note.pitch = ScaleStep(mode, word[at++] - '1') + accidental;
      for (; at < colon; ++at) {
        if (word[at] == '\'') {
          note.pitch += 12;
        } else if (word[at] == ',') {
          note.pitch -= 12;
        } else {
          return false;
        }
      }
    }
    // A pitched note has already consumed everything up to the colon; this catches characters
    // after a rest, as in "r':4".
    if (at != colon) return false;
    total += note.steps;
    notes->push_back(note);
  }
  // Whole bars keep each repeat of the melody lined up with the bar lines and the chords.
  return total % kStepsPerBar == 0;
}

// The tone's pitch class placed in [low, low + 12).
int InRange(int semitones, int low) { return low + (((semitones - low) % 12) + 12) % 12; }

// ---- the instruments ----

// A note's frequency rising into a slight vibrato after it starts.
Curve Vibrato(double frequency) {
  // The pitch is steady for 0.2 seconds, then the swing grows to its full 0.5 percent at 0.5
  // seconds, which is 2.2 Hz either way at 440 Hz. The frequency is captured by value because the
  // curve outlives this call.
  return [frequency](double t, double) {
    const double depth = 0.005 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0);
    return frequency * (1.0 + depth * std::sin(2.0 * kPi * 5.5 * t));
  };
}

// PlacePad calls this twice for each tone, with detune 0.996 and 1.004 on opposite sides. At 440
// Hz the pair lies about 3.5 Hz apart, which makes the pad wide and slowly moving.
Buffer PadVoice(double frequency, double seconds, double detune) {
  return Shape(Lowpass(Tone(seconds, Wave::Saw, frequency * detune), Constant(1200)),
               Adsr(0.6, 0.4, 0.75, 0.8));
}

// The filtered saw gives the edge, and a sine at the same pitch keeps the fundamental strong
// beneath it.
Buffer BassNote(double frequency, double seconds) {
  Buffer body = Lowpass(Tone(seconds, Wave::Saw, frequency), Expo(1100, 300));
  Buffer sub = Gain(Tone(seconds, Wave::Sine, frequency), 0.7);
  return Shape(Sum({body, sub}), Adsr(0.004, 0.12, 0.7, 0.05));
}

// Each voice renders longer than the note asked for, from 0.1 seconds for Brass to 1.2 for Bell,
// so its end rings under the next note. Only Pluck uses the seed, and None gives an empty buffer.
Buffer LeadNote(Voice voice, double frequency, double seconds, uint32_t seed) {
  switch (voice) {
    case Voice::None:
      break;
    case Voice::Soft: {
      Buffer body = Tone(seconds + 0.15, Wave::Triangle, Vibrato(frequency));
      Buffer air = Gain(Tone(seconds + 0.15, Wave::Sine, Vibrato(2.0 * frequency)), 0.25);
      return Shape(Lowpass(Sum({body, air}), Constant(3000)), Adsr(0.04, 0.1, 0.8, 0.15));
    }
    case Voice::Brass: {
      // The filter opens at the attack and settles, as a horn's tone does.
      Curve cutoff = [](double t, double) {
        // Both branches meet at 2800 Hz at 0.06 seconds, so the cutoff does not jump. It climbs
        // there from 600 and then sinks towards 1400.
        return t < 0.06 ? 600.0 + 2200.0 * t / 0.06 : 1400.0 + 1400.0 * std::exp(-(t - 0.06) / 0.25);
      };
      return Shape(Lowpass(Tone(seconds + 0.1, Wave::Saw, Vibrato(frequency)), cutoff),
                   Adsr(0.02, 0.12, 0.75, 0.1));
    }
    case Voice::Pluck:
      return Shape(Lowpass(Pluck(seconds + 0.4, frequency, 0.996, seed), Constant(3500)), Fades(0.002, 0.08));
    case Voice::Bell:
      return Shape(FM(seconds + 1.2, frequency, 3.0, Expo(2.5, 0.3)), Hit(0.003, 0.9));
  }
  return {};
}

// The length is fixed whatever the tempo. A sixteenth at 96 bpm takes 0.156 seconds, so several
// notes sound over one another.
Buffer ArpeggioNote(double frequency, uint32_t seed) {
  return Shape(Lowpass(Pluck(0.5, frequency, 0.994, seed), Constant(2800)), Fades(0.002, 0.05));
}

Buffer Kick() { return Shape(Glide(0.4, Wave::Sine, 120, 45), Hit(0.002, 0.12)); }

// The triangle gives the drum its body; its decay figure is half that of the noise, so the rattle
// outlasts it.
Buffer Snare(uint32_t seed) {
  Buffer noise = Shape(Bandpass(WhiteNoise(0.25, seed), Constant(2200), 1.0), Hit(0.001, 0.08));
  return Sum({noise, Gain(Shape(Tone(0.25, Wave::Triangle, 180), Hit(0.001, 0.04)), 0.5)});
}

// The buffer is five times the decay long: 0.1 seconds for the closed hat's 0.02 and 0.6 for the
// open hat's 0.12.
Buffer Hat(uint32_t seed, double decay) {
  return Shape(Highpass(WhiteNoise(decay * 5.0, seed), 7000), Hit(0.001, decay));
}

Buffer Crash(uint32_t seed) { return Shape(Highpass(WhiteNoise(2.5, seed), 5000), Hit(0.002, 0.6)); }

// A small room (Schroeder's design): four damped feedback combs in parallel,
// then two allpasses; `spread` samples more on every line for the right side.
Buffer Room(const Buffer& in, size_t spread) {
  // Holds the reverberation alone, without the dry input, and is exactly as long as the input. A
  // tail past the end is lost, so the caller pads the input first.
  Buffer out(in.size(), 0.0f);
  for (size_t length : {1116u, 1277u, 1422u, 1557u}) {
    std::vector<float> line(length + spread, 0.0f);
    float store = 0.0f;
    size_t at = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      const float delayed = line[at];
      // A one-pole lowpass inside the loop, so high tones die sooner. Its weights add up to 1,
      // which leaves 0.82 as the largest loop gain; at 1 or more the echoes would not die away.
      store = delayed * 0.75f + store * 0.25f;
      line[at] = in[i] + store * 0.82f;
      out[i] += delayed;
      at = at + 1 == line.size() ? 0 : at + 1;
    }
  }
  for (size_t length : {556u, 341u}) {
    std::vector<float> line(length + spread, 0.0f);
    size_t at = 0;
    for (float& sample : out) {
      const float delayed = line[at];
      // This pass works in place, so the line must take the old sample before the next statement
      // overwrites it.
      line[at] = sample + delayed * 0.5f;
      sample = delayed - sample;
      at = at + 1 == line.size() ? 0 : at + 1;
    }
  }
  return out;
}

// ---- the arrangement ----

class Arranger {
 public:
  // A quarter note lasts 60 / bpm seconds and a step a quarter of that, 0.125 at 120 bpm. The
  // drums are rendered once here and reused; the four takes of snare and hats have seeds that do
  // not collide within a song.
  explicit Arranger(const Song& song) : mSong(song), mStep(60.0 / song.bpm / 4.0), mRandom(song.seed) {
    mKick = Kick();
    for (uint32_t i = 0; i < 4; ++i) {
      mSnares.push_back(Snare(song.seed * 100 + i));
      mHats.push_back(Hat(song.seed * 100 + 10 + i, 0.02));
      mOpenHats.push_back(Hat(song.seed * 100 + 20 + i, 0.12));
    }
    mCrash = Crash(song.seed * 100 + 30);
  }

  // Places all sections on the buses, then folds the lead, its echoes and the room into left and
  // right, fades, and scales to the peak. The buses are emptied or moved from on the way, so an
  // Arranger renders once. It fails on unreadable song text or a silent result.
  bool Render(Pcm* pcm) {
    int bars = 0;
    for (const Section& section : mSong.sections) bars += section.bars;
    const double length = bars * kStepsPerBar * mStep + kTail;
    for (Buffer* bus : {&mLeft, &mRight, &mLead, &mSend}) bus->reserve(Frames(length + 2.0));
    // Must be set before any section is placed, since PlaceDrums compares each bar with it.
    mLastBar = bars - 1;
    int bar = 0;
    for (const Section& section : mSong.sections) {
      // The first section is recognised by its address, which works because the loop holds a
      // reference and not a copy.
      if (!PlaceSection(section, bar, &section == &mSong.sections.front())) return false;
      bar += section.bars;
    }
    // The melody's echo, a dotted eighth apart, from side to side.
    for (int repeat = 1; repeat <= 3; ++repeat) {
      // Gains of 0.35, 0.12 and 0.04 at 3, 6 and 9 steps. Odd repeats lean left and even ones
      // right, split 0.8 to 0.2.
      const double gain = std::pow(0.35, repeat);
      MixInto(repeat % 2 ? mLeft : mRight, mLead, 3 * repeat * mStep, gain * 0.8);
      MixInto(repeat % 2 ? mRight : mLeft, mLead, 3 * repeat * mStep, gain * 0.2);
    }
    MixInto(mLeft, mLead, 0.0, 0.72);
    MixInto(mRight, mLead, 0.0, 0.69);
    mLead = {};
    // Sets the bus to the song's exact length, so the room has silence to ring into after the last
    // notes.
    mSend.resize(Frames(length), 0.0f);
    // The 23 extra samples on the right make the two reverberations differ, which spreads the room
    // across the stereo field.
    MixInto(mLeft, Room(mSend, 0), 0.0, 0.05);
    MixInto(mRight, Room(mSend, 23), 0.0, 0.05);
    mSend = {};
    float peak = 0.0f;
    for (Buffer* channel : {&mLeft, &mRight}) {
      // Cut or pad to the final length before fading, so that the fade-out ends on the song's last
      // sample.
      channel->resize(Frames(length), 0.0f);
      *channel = Shape(std::move(*channel), Fades(0.05, kFadeOut));
      for (float sample : *channel) peak = std::max(peak, std::fabs(sample));
    }
    // A silent song would divide by zero in the scaling below.
    if (peak <= 0.0f) return false;
    *pcm = Stereo(Gain(std::move(mLeft), kMusicPeak / peak), Gain(std::move(mRight), kMusicPeak / peak));
    return true;
  }

 private:
  double Frequency(int semitonesAboveTonic) const { return Note(mSong.tonic + semitonesAboveTonic); }
  double At(int bar, int step) const { return (bar * kStepsPerBar + step) * mStep; }
  // 0.85 .. 1.0, to keep the hits from sounding all alike.
  double Velocity() {
    // Unsigned overflow wraps by design here. The top 24 bits divided by 2^24 give a value from 0
    // up to but not including 1. Arpeggio and drums draw from the same sequence, so adding one hit
    // changes the strength of those after it.
    mRandom = mRandom * 1664525u + 1013904223u;
    return 0.85 + 0.15 * static_cast<double>(mRandom >> 8) / 16777216.0;
  }

  void Place(const Buffer& part, double at, double gain, double pan, double send = 0.0) {
    // Maps pan -1..1 to an angle of 0..90 degrees. The squares of the two gains add up to 1, so a
    // sound keeps its power as it moves; in the centre each side gets 0.707. The send ignores pan.
    const double angle = (pan + 1.0) * kPi / 4.0;
    MixInto(mLeft, part, at, gain * std::cos(angle));
    MixInto(mRight, part, at, gain * std::sin(angle));
    if (send > 0.0) MixInto(mSend, part, at, gain * send);
  }

  // Reads the section's text, places pad, bass, arpeggio and drums bar by bar, then lays the
  // melody over the whole section. `first` is the section's first bar within the song.
  bool PlaceSection(const Section& section, int first, bool opening) {
    std::vector<Chord> chords;
    std::vector<MelodyNote> melody;
    if (!ReadChords(section.chords, mSong.mode, &chords)) {
      std::fprintf(stderr, "assetgen: %s: bad chords \"%s\"\n", mSong.file, section.chords);
      return false;
    }
    if (*section.melody && !ReadMelody(section.melody, mSong.mode, &melody)) {
      std::fprintf(stderr, "assetgen: %s: bad melody \"%s\"\n", mSong.file, section.melody);
      return false;
    }
    for (int bar = 0; bar < section.bars; ++bar) {
      const Chord& chord = chords[static_cast<size_t>(bar) % chords.size()];
      // Looks back within this section only, so a chord carried over from the previous section is
      // struck again.
      const bool held = bar > 0 && chords[static_cast<size_t>(bar - 1) % chords.size()].tones == chord.tones;
      // A chord held over several bars sounds once, for all of them.
      int span = 1;
      // With "4* 4* 1* 1*", bar 0 gets a span of 2 and bar 1 counts as held, so the pad sounds
      // once for both.
      while (bar + span < section.bars &&
             chords[static_cast<size_t>(bar + span) % chords.size()].tones == chord.tones) {
        ++span;
      }
      if (!held) PlacePad(chord, first + bar, span);
      PlaceBass(section.bass, chord, first + bar);
      PlaceArpeggio(section.arpeggio, chord, first + bar);
      // Fills fall in the section's last bar and, in sections longer than eight bars, in every
      // eighth: bars 7 and 15 of 16, or 7 and 11 of 12, counted from 0.
      const bool fill = bar == section.bars - 1 || (section.bars > 8 && bar % 8 == 7);
      PlaceDrums(section.drums, first + bar, fill, bar == 0 && !opening);
    }
    // The check for an empty melody matters because PlaceMelody takes an index modulo its size.
    if (section.lead != Voice::None && !melody.empty()) PlaceMelody(section, melody, first);
    return true;
  }

  void PlacePad(const Chord& chord, int bar, int bars) {
    // The extra 0.8 seconds match the pad's release time, so the old chord fades out under the new
    // one.
    const double seconds = bars * kStepsPerBar * mStep + 0.8;
    for (int tone : chord.tones) {
      const double frequency = Note(InRange(mSong.tonic + tone, kPadLow));
      Place(PadVoice(frequency, seconds, 0.996), At(bar, 0), 0.075, -0.5, 0.6);
      Place(PadVoice(frequency, seconds, 1.004), At(bar, 0), 0.075, 0.5, 0.6);
    }
  }

  void PlaceBass(BassStyle style, const Chord& chord, int bar) {
    // With tonic 0, a chord on the tonic gives -36, which is 55 Hz. In minor the chord on 5 lands
    // exactly on kBassLow.
    const int root = InRange(mSong.tonic + chord.tones[0], kBassLow);
    const int fifth = root + 7;
    struct Hit {
      int step, steps, note;
    };
    std::vector<Hit> hits;
    switch (style) {
      case BassStyle::None:
        return;
      case BassStyle::Held:
        hits = {{0, 16, root}};
        break;
      case BassStyle::Pulse:
        for (int step = 0; step < 16; step += 2) hits.push_back({step, 2, root});
        break;
      case BassStyle::Octave:
        // The root falls on the four beats and its octave on the eighths between them.
        for (int step = 0; step < 16; step += 2) hits.push_back({step, 2, step % 4 ? root + 12 : root});
        break;
      case BassStyle::Walk:
        hits = {{0, 4, root}, {4, 4, root}, {8, 4, fifth}, {12, 4, root + 12}};
        break;
      case BassStyle::Sync:
        hits = {{0, 6, root}, {6, 6, root}, {12, 4, fifth}};
        break;
    }
    for (const Hit& hit : hits) {
      // Sounding for nine tenths of its length separates a note from a repeat of the same pitch.
      Place(BassNote(Note(hit.note), hit.steps * mStep * 0.9), At(bar, hit.step), 0.32, 0.0);
    }
  }

  void PlaceArpeggio(Arpeggio style, const Chord& chord, int bar) {
    if (style == Arpeggio::None) return;
    std::vector<int> tones;
    for (int tone : chord.tones) tones.push_back(InRange(mSong.tonic + tone, kPadLow + 12));
    // Folding into one octave can upset the order: tones 0 3 7 over tonic 0 become 0 3 -5.
    // Sorting, then adding the lowest an octave up, gives the rising run -5 0 3 7.
    std::sort(tones.begin(), tones.end());
    tones.push_back(tones.front() + 12);
    // Up and down the chord: 0 1 2 3 2 1 0 1 ...
    const int count = static_cast<int>(tones.size());
    const int every = style == Arpeggio::Eighths ? 2 : 1;
    for (int step = 0, index = 0; step < kStepsPerBar; step += every, ++index) {
      const int cycle = 2 * (count - 1);
      // A triad has four entries and a cycle of 6, so index 4 maps to 6 - 4 = 2. With a seventh it
      // is five entries and a cycle of 8. The index starts again each bar.
      const int place = index % cycle < count ? index % cycle : cycle - index % cycle;
      const uint32_t seed = mSong.seed * 100000u + static_cast<uint32_t>(bar * kStepsPerBar + step);
      Place(ArpeggioNote(Note(tones[static_cast<size_t>(place)]), seed), At(bar, step),
            (step % 4 == 0 ? 0.3 : 0.24) * Velocity(), index % 2 ? 0.35 : -0.35, 0.4);
    }
  }

  void PlaceDrums(Drums drums, int bar, bool fill, bool crash) {
    if (drums == Drums::None) return;
    // The song ends on one stroke.
    if (bar == mLastBar) {
      // Comes after the check for Drums::None, so a song whose last section has no drums ends
      // without this stroke.
      Place(mKick, At(bar, 0), 0.45, 0.0);
      Place(mCrash, At(bar, 0), 0.08, -0.3, 0.3);
      return;
    }
    const DrumPattern pattern = PatternOf(drums);
    for (int step = 0; step < kStepsPerBar; ++step) {
      const double at = At(bar, step);
      // Bars are a multiple of four steps long, so this picks the take by the step's place in the
      // beat, and neighbouring hits use different takes.
      const size_t pick = static_cast<size_t>(bar * kStepsPerBar + step) % 4;
      auto level = [step](const char* row) { return row[step] == 'x' ? 1.0 : row[step] == 'o' ? 0.45 : 0.0; };
      // The fill: the last beat of the phrase in rising sixteenths on the snare.
      const bool filling = fill && step >= 12;
      if (!filling && level(pattern.kick) > 0) Place(mKick, at, 0.45 * level(pattern.kick), 0.0);
      if (filling) {
        // Steps 12 to 15 get gains of 0.12, 0.16, 0.20 and 0.24. The fill silences the pattern's
        // kick and snare, while the hats carry on.
        Place(mSnares[pick], at, 0.12 + 0.04 * (step - 12), 0.1, 0.3);
      } else if (level(pattern.snare) > 0) {
        Place(mSnares[pick], at, 0.24 * level(pattern.snare) * Velocity(), 0.1, 0.3);
      }
      if (level(pattern.hat) > 0) Place(mHats[pick], at, 0.09 * level(pattern.hat) * Velocity(), 0.4);
      if (level(pattern.openHat) > 0) Place(mOpenHats[pick], at, 0.06 * level(pattern.openHat), 0.45);
    }
    if (crash) Place(mCrash, At(bar, 0), 0.08, -0.3, 0.3);
  }

  // Repeats the melody until the section is full. `step` counts from the section's start and runs
  // past one bar, which At allows because it simply adds steps.
  void PlaceMelody(const Section& section, const std::vector<MelodyNote>& melody, int first) {
    int step = 0;
    const int end = section.bars * kStepsPerBar;
    for (size_t i = 0; step < end; i = (i + 1) % melody.size()) {
      const MelodyNote& note = melody[i];
      if (!note.rest) {
        // Cuts a note that would cross the section's end, though the voice's own ringing may still
        // spill over.
        const double seconds = std::min(note.steps, end - step) * mStep;
        const uint32_t seed = mSong.seed * 7919u + static_cast<uint32_t>(first * kStepsPerBar + step);
        const Buffer part = LeadNote(section.lead, Frequency(note.pitch), seconds, seed);
        const double gain = section.lead == Voice::Bell ? 0.26 : section.lead == Voice::Pluck ? 0.45 : 0.28;
        // The lead has a bus of its own so that Render can echo the melody without echoing
        // anything else.
        MixInto(mLead, part, At(first, step), gain);
        MixInto(mSend, part, At(first, step), gain * 0.4);
      }
      step += note.steps;
    }
  }

  // A reference, so the song must outlive the Arranger; the entries of kSongs do.
  const Song& mSong;
  const double mStep;  // seconds a sixteenth
  uint32_t mRandom;
  int mLastBar = 0;
  Buffer mLeft, mRight;
  Buffer mLead;  // the melody, mixed in with its echo at the end
  Buffer mSend;  // what the room hears
  Buffer mKick, mCrash;
  std::vector<Buffer> mSnares, mHats, mOpenHats;
};

bool WriteMusic(const std::string& output) {
  // The encoders each write to a lame of their own at the same time; a lame
  // that quits early must not end this process, and with the signal ignored
  // here their own save and restore of the handler changes nothing.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  // Chars rather than bools, because vector<bool> packs several elements into one byte and the
  // threads write their elements at the same time.
  std::vector<char> written(std::size(kSongs), 0);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < std::size(kSongs); ++i) {
    // The index is captured by value since the loop changes it. The references stay valid because
    // the threads are joined before this function returns.
    workers.emplace_back([&output, &written, i] {
      const Song& song = kSongs[i];
      const std::string path = output + "/Music/" + song.file;
      Pcm pcm;
      // A song that fails to render is not encoded, and the other songs continue regardless.
      written[i] = Arranger(song).Render(&pcm) && EncodeMp3(pcm, path, kMusicBitrate);
    });
  }
  for (std::thread& worker : workers) worker.join();
  // Restored only after the joins, as a running encoder could still write to a closed pipe.
  sigaction(SIGPIPE, &previous, nullptr);
  return std::all_of(written.begin(), written.end(), [](char done) { return done != 0; });
}

// Constructing this static object at program start is what registers the generator; nothing here
// calls it by name.
GeneratorRegistrar sMusic("music", [](const std::string& output) {
  return MakeParentDirs(output + "/Music/") && WriteMusic(output);
});

}  // namespace
