#include "platform/fmod/Decoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/fmod/Fmod.h"

namespace fsound {
namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
constexpr int kMaxChannels = 2;

bool FormatSupported(int channels, long rate) {
  return channels >= 1 && channels <= kMaxChannels && rate >= kMinRate && rate <= kMaxRate;
}

class VorbisDecoder final : public Decoder {
 public:
  ~VorbisDecoder() override {
    if (mOpen) ov_clear(&mFile);
  }

  int Open(const std::string& file) {
    if (ov_fopen(file.c_str(), &mFile) != 0) return FMOD_ERR_FILE_BAD;
    mOpen = true;
    vorbis_info* info = ov_info(&mFile, -1);
    if (!info || !FormatSupported(info->channels, info->rate)) return FMOD_ERR_FILE_FORMAT;
    mChannels = info->channels;
    mRate = static_cast<int>(info->rate);
    ogg_int64_t total = ov_pcm_total(&mFile, -1);
    mTotalFrames = total > 0 ? total : 0;
    return FMOD_ERR_NONE;
  }

  long Read(int16_t* out, long frames) override {
    long wanted = frames * mChannels * static_cast<long>(sizeof(int16_t));
    long got = 0;
    char* bytes = reinterpret_cast<char*>(out);
    while (got < wanted) {
      int section = 0;
      long n = ov_read(&mFile, bytes + got, static_cast<int>(wanted - got), 0, 2, 1, &section);
      if (n == OV_HOLE) continue;  // a gap in the data: go on after it
      if (n < 0) return got > 0 ? got / (mChannels * 2) : -1;
      if (n == 0) break;
      // A chained file whose next part differs cannot be played on.
      vorbis_info* info = ov_info(&mFile, section);
      if (!info || info->channels != mChannels) break;
      got += n;
    }
    return got / (mChannels * static_cast<long>(sizeof(int16_t)));
  }

  bool Seek(int64_t frame) override { return ov_pcm_seek(&mFile, frame) == 0; }

 private:
  OggVorbis_File mFile{};
  bool mOpen = false;
};

class Mp3Decoder final : public Decoder {
 public:
  ~Mp3Decoder() override {
    if (mHandle) {
      mpg123_close(mHandle);
      mpg123_delete(mHandle);
    }
  }

  int Open(const std::string& file) {
    static std::once_flag sInit;
    std::call_once(sInit, [] { mpg123_init(); });
    int error = MPG123_OK;
    mHandle = mpg123_new(nullptr, &error);
    if (!mHandle) return FMOD_ERR_MEMORY;
    mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Any rate and channel count, always as signed 16-bit.
    mpg123_format_none(mHandle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
      mpg123_format(mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(mHandle, file.c_str()) != MPG123_OK) return FMOD_ERR_FILE_BAD;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK) {
      return FMOD_ERR_FILE_FORMAT;
    }
    if (!FormatSupported(channels, rate) || encoding != MPG123_ENC_SIGNED_16) {
      return FMOD_ERR_FILE_FORMAT;
    }
    // Keep this format for the whole file.
    mpg123_format_none(mHandle);
    mpg123_format(mHandle, rate, channels, MPG123_ENC_SIGNED_16);
    mChannels = channels;
    mRate = static_cast<int>(rate);
    mpg123_scan(mHandle);
    off_t total = mpg123_length(mHandle);
    mTotalFrames = total > 0 ? total : 0;
    return FMOD_ERR_NONE;
  }

  long Read(int16_t* out, long frames) override {
    size_t wanted = static_cast<size_t>(frames) * mChannels * sizeof(int16_t);
    size_t got = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    while (got < wanted) {
      size_t done = 0;
      int result = mpg123_read(mHandle, bytes + got, wanted - got, &done);
      got += done;
      if (result == MPG123_DONE) break;
      if (result == MPG123_NEW_FORMAT) continue;  // the format is fixed: same layout
      if (result != MPG123_OK) return got > 0 ? static_cast<long>(got / (mChannels * 2)) : -1;
      if (done == 0) break;
    }
    return static_cast<long>(got / (mChannels * sizeof(int16_t)));
  }

  bool Seek(int64_t frame) override { return mpg123_seek(mHandle, static_cast<off_t>(frame), SEEK_SET) >= 0; }

 private:
  mpg123_handle* mHandle = nullptr;
};

enum class FileKind { Missing, Ogg, Mp3, Unknown };

FileKind Sniff(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return FileKind::Missing;
  unsigned char head[4] = {};
  size_t got = std::fread(head, 1, sizeof(head), in);
  std::fclose(in);
  if (got == 4 && std::memcmp(head, "OggS", 4) == 0) return FileKind::Ogg;
  if (got >= 3 && std::memcmp(head, "ID3", 3) == 0) return FileKind::Mp3;
  if (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return FileKind::Mp3;
  return FileKind::Unknown;
}

template <class T>
std::unique_ptr<Decoder> OpenAs(const std::string& file, int* error) {
  auto decoder = std::make_unique<T>();
  *error = decoder->Open(file);
  if (*error != FMOD_ERR_NONE) return nullptr;
  return decoder;
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(const std::string& file, int* error) {
  switch (Sniff(file)) {
    case FileKind::Missing:
      *error = FMOD_ERR_FILE_NOTFOUND;
      return nullptr;
    case FileKind::Ogg:
      return OpenAs<VorbisDecoder>(file, error);
    case FileKind::Mp3:
      return OpenAs<Mp3Decoder>(file, error);
    case FileKind::Unknown:
      break;
  }
  *error = FMOD_ERR_FILE_FORMAT;
  return nullptr;
}

bool DecodeAll(Decoder& decoder, int64_t maxFrames, std::vector<int16_t>* pcm) {
  constexpr long kBlockFrames = 4096;
  const size_t channels = static_cast<size_t>(decoder.Channels());
  pcm->clear();
  if (decoder.TotalFrames() > 0 && decoder.TotalFrames() <= maxFrames) {
    pcm->reserve(static_cast<size_t>(decoder.TotalFrames()) * channels);
  }
  std::vector<int16_t> block(kBlockFrames * channels);
  while (true) {
    long got = decoder.Read(block.data(), kBlockFrames);
    if (got < 0) return false;
    if (got == 0) return true;
    if (static_cast<int64_t>(pcm->size() / channels) + got > maxFrames) return false;
    pcm->insert(pcm->end(), block.begin(), block.begin() + got * static_cast<long>(channels));
  }
}

std::vector<int16_t> MixToMono(const std::vector<int16_t>& stereo) {
  std::vector<int16_t> mono(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    mono[i] = static_cast<int16_t>((static_cast<int32_t>(stereo[2 * i]) + stereo[2 * i + 1]) / 2);
  }
  return mono;
}

}  // namespace fsound
