/*
 * Turns float PCM into compressed audio along two paths. The Ogg Vorbis path stays in memory: the
 * encoder writes its header pages, is fed blocks of samples, and collects finished pages in a
 * string that the caller takes at the end. The MP3 path starts the lame program with a pipe as its
 * standard input, writes 16-bit samples into that pipe, closes it and waits for the exit status.
 * Both reject empty input and channel counts other than 1 or 2 before acquiring anything.
 */
#include "tools/assetgen/SoundFile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

extern char** environ;

namespace {

constexpr int kEncodeBlock = 1024;
// Ogg stamps the serial number into each page, so a random one would make the bytes differ from
// run to run.
constexpr int kStreamSerial = 0x51564f47;  // fixed, so output is reproducible

void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Holds the state of one encode. Call Begin, then Feed once, then Take; Feed and Take mean nothing
// after a Begin that returned false.
class VorbisEncoder {
 public:
  bool Begin(const Pcm& pcm, float quality) {
    vorbis_info_init(&mInfo);
    // A rejected rate, channel count or quality leaves mStarted false, so the destructor clears
    // only mInfo, the one struct set up so far.
    if (vorbis_encode_init_vbr(&mInfo, pcm.channels, pcm.rate, quality) != 0) return false;
    vorbis_comment_init(&mComment);
    vorbis_comment_add_tag(&mComment, "ENCODER", "assetgen");
    vorbis_analysis_init(&mState, &mInfo);
    vorbis_block_init(&mState, &mBlock);
    ogg_stream_init(&mStream, kStreamSerial);
    mStarted = true;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&mState, &mComment, &header, &comments, &codebooks);
    ogg_stream_packetin(&mStream, &header);
    ogg_stream_packetin(&mStream, &comments);
    // A Vorbis decoder needs these three headers, in this order, before the first audio packet.
    ogg_stream_packetin(&mStream, &codebooks);
    // Flush, unlike pageout, emits pages that are not full, so the headers end on a page boundary
    // and audio begins on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&mStream, &page) != 0) AppendPage(mOut, page);
    return true;
  }

  void Feed(const Pcm& pcm) {
    // Counts whole frames, one sample per channel: 2000 stereo samples are 1000 frames.
    const size_t frames = pcm.samples.size() / static_cast<size_t>(pcm.channels);
    for (size_t start = 0; start < frames; start += kEncodeBlock) {
      // The last block may be short: 2500 frames go in as 1024, 1024 and 452. The count is never 0
      // here, which matters because 0 means end of input to the library.
      int count = static_cast<int>(std::min<size_t>(kEncodeBlock, frames - start));
      float** buffer = vorbis_analysis_buffer(&mState, count);
      for (int i = 0; i < count; ++i) {
        for (int c = 0; c < pcm.channels; ++c) {
          // Splits interleaved samples into one array per channel: in stereo, frame 3 is read from
          // samples 6 and 7.
          buffer[c][i] = pcm.samples[(start + static_cast<size_t>(i)) * pcm.channels + c];
        }
      }
      vorbis_analysis_wrote(&mState, count);
      Drain();
    }
    // Marks the end of the stream, so the encoder releases what it still buffers and flags the
    // last packet; the final Drain then writes out the last page even if it is not full.
    vorbis_analysis_wrote(&mState, 0);
    Drain();
  }

  // Moves the bytes out, so it is meant to be called once, after Feed.
  std::string Take() { return std::move(mOut); }

  ~VorbisEncoder() {
    if (mStarted) {
      // Tears down in reverse order of setup. mInfo goes last because mState refers to it.
      ogg_stream_clear(&mStream);
      vorbis_block_clear(&mBlock);
      vorbis_dsp_clear(&mState);
      vorbis_comment_clear(&mComment);
    }
    vorbis_info_clear(&mInfo);
  }

 private:
  // Moves everything that is ready from analysis to packets to pages. Each loop runs until its
  // stage has nothing more to give, and unfinished data waits inside the library for the next
  // call.
  void Drain() {
    while (vorbis_analysis_blockout(&mState, &mBlock) == 1) {
      vorbis_analysis(&mBlock, nullptr);
      vorbis_bitrate_addblock(&mBlock);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&mState, &packet) == 1) {
        ogg_stream_packetin(&mStream, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&mStream, &page) != 0) AppendPage(mOut, page);
      }
    }
  }

  vorbis_info mInfo{};
  vorbis_comment mComment{};
  vorbis_dsp_state mState{};
  vorbis_block mBlock{};
  ogg_stream_state mStream{};
  bool mStarted = false;
  std::string mOut;
};

// Clamps first, so that loud samples saturate instead of wrapping round. The low byte comes first
// whatever the host's byte order: 0.5 becomes 16384, or 0x4000, stored as 00 40.
std::string ToPcm16(const Pcm& pcm) {
  std::string bytes(pcm.samples.size() * 2, '\0');
  for (size_t i = 0; i < pcm.samples.size(); ++i) {
    float clamped = std::clamp(pcm.samples[i], -1.0f, 1.0f);
    auto value = static_cast<int16_t>(std::lround(clamped * 32767.0f));
    bytes[2 * i] = static_cast<char>(value & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  return bytes;
}

// A pipe may accept only part of the data, so this continues from where the last write stopped and
// retries when a signal interrupts it.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string EncodeOggVorbis(const Pcm& pcm, float quality) {
  if (pcm.channels < 1 || pcm.channels > 2 || pcm.samples.empty()) return {};
  VorbisEncoder encoder;
  if (!encoder.Begin(pcm, quality)) return {};
  encoder.Feed(pcm);
  return encoder.Take();
}

bool EncodeMp3(const Pcm& pcm, const std::string& path, int kilobitsPerSecond) {
  if (pcm.channels < 1 || pcm.channels > 2 || pcm.samples.empty()) return false;
  // Closed on exec: a lame started by another thread at the same time must
  // not hold this pipe open, or this lame would never see its input end.
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate on standard input does not inherit close-on-exec, so it is the one pipe end that
  // survives into lame.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

  // The rate is passed in kilohertz: 44100 becomes "44.100000".
  std::string rate = std::to_string(pcm.rate / 1000.0);
  std::string bitrate = std::to_string(kilobitsPerSecond);
  // Raw samples carry no header, so these flags must describe exactly what ToPcm16 produces:
  // 16-bit, signed, little-endian. No shell parses the arguments, so spaces in the path need no
  // quoting.
  std::vector<std::string> args{"lame",
                                "--quiet",
                                "--noreplaygain",
                                "-r",
                                "-s",
                                rate,
                                "--bitwidth",
                                "16",
                                "--signed",
                                "--little-endian",
                                "-m",
                                pcm.channels == 2 ? "j" : "m",
                                "-b",
                                bitrate,
                                "-",
                                path};
  // These pointers refer to the strings in args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  int spawned = posix_spawnp(&child, "lame", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Only lame may keep the read end; if this process held it too, writing after lame had quit
  // would block on a full pipe instead of failing.
  close(pipeEnds[0]);
  if (spawned != 0) {
    close(pipeEnds[1]);
    return false;
  }
  // A lame that quits early must not take this process down with SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  bool written = WriteAll(pipeEnds[1], ToPcm16(pcm));
  // Closing the write end is what tells lame that the input is complete. It has to happen before
  // waitpid, or each process would wait for the other.
  close(pipeEnds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Success needs both a complete write and a normal exit with status 0; the child is reaped
  // either way.
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Pcm Stereo(const std::vector<float>& left, const std::vector<float>& right, int rate) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = 2;
  // The longer side sets the length, and the zero fill leaves the rest of the shorter side silent.
  size_t frames = std::max(left.size(), right.size());
  pcm.samples.assign(frames * 2, 0.0f);
  for (size_t i = 0; i < left.size(); ++i) pcm.samples[2 * i] = left[i];
  for (size_t i = 0; i < right.size(); ++i) pcm.samples[2 * i + 1] = right[i];
  return pcm;
}

// Leaves channels at its default of 1.
Pcm Mono(const std::vector<float>& samples, int rate) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.samples = samples;
  return pcm;
}
