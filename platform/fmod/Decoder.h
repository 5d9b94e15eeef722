#pragma once
// Sound file decoders: Ogg Vorbis through libvorbisfile and MP3 through
// libmpg123, both to interleaved signed 16-bit frames of one or two channels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fsound {

class Decoder {
 public:
  virtual ~Decoder() = default;
  int Channels() const { return mChannels; }
  int Rate() const { return mRate; }
  // Frames in the whole file; 0 when the file does not say.
  int64_t TotalFrames() const { return mTotalFrames; }
  // Reads up to `frames` frames; returns the frames read, 0 at the end and
  // -1 when the file is broken.
  virtual long Read(int16_t* out, long frames) = 0;
  virtual bool Seek(int64_t frame) = 0;

 protected:
  int mChannels = 0;
  int mRate = 0;
  int64_t mTotalFrames = 0;
};

// Opens a sound file by its content (Ogg or MP3). On failure returns null
// and sets error to the library's code: file not found, unknown format, or
// a bad file. Only a regular file reaches a decoder, and only a whole one
// that gives sound from its start opens: a folder, a file cut short or one
// that decodes to nothing is a bad file.
std::unique_ptr<Decoder> OpenDecoder(const std::string& file, int* error);

// Reads what is left of a decoder into memory, at most maxFrames frames;
// false when the file is broken or longer than that.
bool DecodeAll(Decoder& decoder, int64_t maxFrames, std::vector<int16_t>* pcm);

// Averages interleaved stereo frames into mono.
std::vector<int16_t> MixToMono(const std::vector<int16_t>& stereo);

}  // namespace fsound
