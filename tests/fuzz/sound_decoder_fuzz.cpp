// Feeds arbitrary bytes to the sound layer's file decoders (Ogg Vorbis and
// MP3, chosen by content) as a sound file: opening, decoding it whole with a
// bound, seeking back and reading again must never crash, hang or allocate
// without bound.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/fmod/Decoder.h"

namespace {

constexpr int64_t kMaxFrames = 48000 * 10;

// The file the decoders open, removed when the run ends.
struct ScratchFile {
  ScratchFile() {
    char pattern[] = "/tmp/qv-fuzz-sound-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path = pattern;
  }
  ~ScratchFile() { unlink(path.c_str()); }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile scratch;
  const std::string& path = scratch.path;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  int error = 0;
  std::unique_ptr<fsound::Decoder> decoder = fsound::OpenDecoder(path, &error);
  if (!decoder) return 0;
  std::vector<int16_t> pcm;
  fsound::DecodeAll(*decoder, kMaxFrames, &pcm);
  if (decoder->Seek(0)) {
    std::vector<int16_t> block(1024 * static_cast<size_t>(decoder->Channels()));
    decoder->Read(block.data(), 1024);
  }
  return 0;
}
