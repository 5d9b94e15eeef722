#include "platform/fmod/Decoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// The largest Ogg page: its header, 255 lacing values and 255 segments of
// 255 bytes.
constexpr long kMaxOggPage = 27 + 255 + 255 * 255;

// True when the last complete page of the file ends its stream. A file cut
// short ends in a page that does not: the pages after the cut are gone.
bool OggEndsItsStream(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  // Two pages' room holds the last complete page, whatever part of a page
  // follows it.
  if (std::fseek(in, 0, SEEK_END) == 0) {
    const long size = std::ftell(in);
    const long start = std::max(0L, size - 2 * kMaxOggPage);
    if (size > 0 && std::fseek(in, start, SEEK_SET) == 0) {
      char* buffer = ogg_sync_buffer(&sync, size - start);
      ogg_sync_wrote(&sync, static_cast<long>(std::fread(buffer, 1, static_cast<size_t>(size - start), in)));
    }
  }
  std::fclose(in);
  bool ends = false;
  ogg_page page;
  // 1 is a page, -1 bytes skipped to the next one, 0 the end of the data.
  for (int result; (result = ogg_sync_pageout(&sync, &page)) != 0;) {
    if (result > 0) ends = ogg_page_eos(&page) != 0;
  }
  ogg_sync_clear(&sync);
  return ends;
}

class VorbisDecoder final : public Decoder {
 public:
  ~VorbisDecoder() override {
    if (mOpen) ov_clear(&mFile);
  }

  int Open(const std::string& file) {
    if (!OggEndsItsStream(file)) return FMOD_ERR_FILE_BAD;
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
    // An encoder's info frame tells how many frames the file holds; the
    // scan counts those it does hold, fewer in a file cut short.
    long encoderDelay = -1;
    double unused = 0.0;
    mpg123_getstate(mHandle, MPG123_ENC_DELAY, &encoderDelay, &unused);
    const off_t announced = encoderDelay >= 0 ? mpg123_framelength(mHandle) : 0;
    mpg123_scan(mHandle);
    if (announced > 0 && mpg123_framelength(mHandle) < announced) return FMOD_ERR_FILE_BAD;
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

// Only a regular file reaches a decoder: a folder, a device or a pipe in a
// sound file's place is a bad file, a name that leads nowhere (a dangling
// link among them) one that is not found.
int CheckRegularFile(const std::string& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return FMOD_ERR_FILE_NOTFOUND;
  if (error || !std::filesystem::is_regular_file(status)) return FMOD_ERR_FILE_BAD;
  return FMOD_ERR_NONE;
}

enum class FileKind { Unreadable, Ogg, Mp3, Unknown };

FileKind Sniff(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return FileKind::Unreadable;
  unsigned char head[4] = {};
  size_t got = std::fread(head, 1, sizeof(head), in);
  std::fclose(in);
  if (got == 4 && std::memcmp(head, "OggS", 4) == 0) return FileKind::Ogg;
  if (got >= 3 && std::memcmp(head, "ID3", 3) == 0) return FileKind::Mp3;
  if (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return FileKind::Mp3;
  return FileKind::Unknown;
}

// A file that opens but gives no sound from its start would end as soon as
// it is played.
bool GivesSound(Decoder& decoder) {
  constexpr long kProbeFrames = 64;
  std::vector<int16_t> probe(static_cast<size_t>(kProbeFrames * decoder.Channels()));
  return decoder.Read(probe.data(), kProbeFrames) > 0 && decoder.Seek(0);
}

template <class T>
std::unique_ptr<Decoder> OpenAs(const std::string& file, int* error) {
  auto decoder = std::make_unique<T>();
  *error = decoder->Open(file);
  if (*error != FMOD_ERR_NONE) return nullptr;
  if (!GivesSound(*decoder)) {
    *error = FMOD_ERR_FILE_BAD;
    return nullptr;
  }
  return decoder;
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(const std::string& file, int* error) {
  *error = CheckRegularFile(file);
  if (*error != FMOD_ERR_NONE) return nullptr;
  switch (Sniff(file)) {
    case FileKind::Unreadable:
      *error = FMOD_ERR_FILE_BAD;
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
