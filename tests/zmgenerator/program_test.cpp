// Runs the ZMGenerator program itself on files written into a fresh folder.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "ChunkBytes.h"

namespace {

using namespace chunkbytes;
namespace fs = std::filesystem;

// A program that has not finished by then is taken to hang.
constexpr auto kHangLimit = std::chrono::seconds(10);

// What one run left behind. The default value is also what a run returns when its pipe could not
// be made.
struct Outcome {
  int exitCode = -1;  // -1: killed or crashed
  std::string output;
};

// Forks and runs the program in the child with its standard output on a pipe. The parent collects
// that output until its end, then the exit status; one deadline covers both. Standard error is not
// captured.
Outcome RunGenerator(const std::vector<std::string>& args) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv{const_cast<char*>(ZMGENERATOR_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output that
    // the child copied from the test process.
    _exit(127);
  }
  // While the parent kept this write end open, read would never report the end of the output.
  close(pipeEnds[1]);
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  pollfd reader{pipeEnds[0], POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline) {
    // The 100 ms limit brings the loop back to its deadline check even when the child stays
    // silent.
    if (poll(&reader, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
    if (got <= 0) break;
    outcome.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  // A program can close its output and still be running, so its end is polled for as well; 0 means
  // it has not ended yet.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child so that it does not stay a zombie; the exit code keeps its -1.
      waitpid(child, &status, 0);
      ADD_FAILURE() << "ZMGenerator did not finish";
      return outcome;
    }
    usleep(1000);
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

class ZMGeneratorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so afterwards this string holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "zmgen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
  }
  void TearDown() override { fs::remove_all(mFolder); }

  // Creates or overwrites a file in the test's folder and returns its full path. The temporary
  // stream is destroyed at the end of its statement, so the bytes are on file before the program
  // is started.
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = (mFolder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Bare names in a set, so a comparison does not depend on the listing order and shows up any
  // leftover file.
  std::set<std::string> FolderEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(mFolder)) names.insert(entry.path().filename());
    return names;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path mFolder;
};

TEST_F(ZMGeneratorProgram, WithoutArgumentsSaysSoAndFails) {
  Outcome outcome = RunGenerator({});
  EXPECT_EQ(outcome.output, "not enough args\n");
  EXPECT_EQ(outcome.exitCode, 1);
}

TEST_F(ZMGeneratorProgram, AMissingFileCannotBeLoaded) {
  const std::string missing = (mFolder / "missing.3ds").string();
  Outcome outcome = RunGenerator({missing});
  EXPECT_EQ(outcome.output, "could not open " + missing + "\ncould not load model\n");
  EXPECT_EQ(outcome.exitCode, 1);
}

// The expected file is the input's bytes followed by the order of its three vertices. The second
// argument must change nothing.
TEST_F(ZMGeneratorProgram, WritesTheZMFileNextToTheInput) {
  const std::string input = Put("tri.3ds", OneTriangleFile());
  Outcome outcome = RunGenerator({input, "ignored"});
  EXPECT_EQ(outcome.output, "writing distance map\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(Slurp(input + ".ZM"), OneTriangleFile() + Order({0, 2, 1}));
}

// The first mesh has three vertices and the second five, so an order of three entries can only
// belong to the first, while the copied part must still hold both.
TEST_F(ZMGeneratorProgram, OrdersOnlyTheFirstMeshAndCopiesAllOfThem) {
  const std::string file = Main(Editor(
      Object("a", TriMesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}) + Faces({{0, 1, 2}}))) +
      Object("b", TriMesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 6, 6}}) + Faces({{4, 3, 2}})))));
  const std::string input = Put("two.3ds", file);
  EXPECT_EQ(RunGenerator({input}).exitCode, 0);
  EXPECT_EQ(Slurp(input + ".ZM"), file + Order({0, 2, 1}));
}

TEST_F(ZMGeneratorProgram, FilesWithoutAnOrderableMeshFail) {
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  // The first file loads but holds only a small non-mesh chunk; the second has a mesh with one
  // vertex and no face list.
  const Case cases[] = {
      {"no mesh", Main(Editor(Chunk(0x3D3E, U32(3)))), "the model has no mesh\n"},
      {"first mesh without faces", Main(Editor(Object("a", TriMesh(Vertices({{0, 0, 0}}))))),
       "the first mesh has no faces\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Put("model.3ds", c.file);
    Outcome outcome = RunGenerator({input});
    EXPECT_EQ(outcome.output, c.message);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_FALSE(fs::exists(input + ".ZM"));
  }
}

TEST_F(ZMGeneratorProgram, CorruptAndTruncatedFilesEndWithAMessageAndFailure) {
  const std::string good = OneTriangleFile();
  std::string bigCount = good;
  // The chunk id 0x4110 is stored low byte first. Six bytes on, past the id (2) and the length
  // (4), lies the low byte of the vertex count.
  bigCount[good.find(std::string("\x10\x41", 2)) + 6] = '\x7F';  // vertex count 127 of 3
  struct Case {
    const char* name;
    std::string file;
  };
  // The two length cases drop the six-byte header of the main chunk and put one with a wrong
  // length in its place: far more than the data, or 2, which is less than the header itself. The
  // last case has one vertex, so index 1 is already out of range.
  const Case cases[] = {
      {"empty", ""},
      {"cut in the header", good.substr(0, 4)},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut one byte short", good.substr(0, good.size() - 1)},
      {"vertex count beyond the data", bigCount},
      {"length field too large", ChunkWithLength(0x4D4D, 0xFFFFFFFF, good.substr(6))},
      {"length field too small", ChunkWithLength(0x4D4D, 2, good.substr(6))},
      {"face before vertices of no mesh", Main(Editor(Object("o", Faces({{0, 1, 2}}))))},
      {"face index out of range", Main(Editor(Object("o", TriMesh(Vertices({{0, 0, 0}}) + Faces({{0, 0, 1}})))))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Put("bad.3ds", c.file);
    Outcome outcome = RunGenerator({input});
    EXPECT_EQ(outcome.exitCode, 1);
    // "could not load model\n" is 21 characters long. Shorter output must stop the test here,
    // since size() - 21 would wrap around and substr would throw.
    ASSERT_GE(outcome.output.size(), 21u);
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - 21), "could not load model\n");
    EXPECT_GT(outcome.output.size(), 21u) << "no reason given";
  }
}

TEST_F(ZMGeneratorProgram, AnOutputThatCannotBeOpenedFails) {
  const std::string input = Put("tri.3ds", OneTriangleFile());
  // A folder in the output's place makes opening it for writing fail, whatever rights the user
  // has.
  fs::create_directory(input + ".ZM");
  Outcome outcome = RunGenerator({input});
  EXPECT_EQ(outcome.output, "Could not open file\n");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"tri.3ds", "tri.3ds.ZM"}));
}

// A tail of one byte after the main chunk: the same ZM file as without it.
TEST_F(ZMGeneratorProgram, AStrayTailAfterTheLastChunkIsDropped) {
  const std::string input = Put("tri.3ds", OneTriangleFile() + "\x01");
  Outcome outcome = RunGenerator({input});
  EXPECT_EQ(outcome.output, "writing distance map\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(Slurp(input + ".ZM"), OneTriangleFile() + Order({0, 2, 1}));
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"tri.3ds", "tri.3ds.ZM"}));
}

// A failed copy leaves no file behind, and an earlier ZM file as it was.
TEST_F(ZMGeneratorProgram, ATrailingCutChunkFailsTheCopyAndWritesNothing) {
  // The added chunk claims 50 bytes but carries only "short". The model itself still loads, so the
  // failure comes after the "writing distance map" line, during the copy.
  const std::string input =
      Put("tri.3ds", OneTriangleFile() + ChunkWithLength(0x1234, 50, "short"));
  // The round without an earlier file must come first, because both rounds share one folder.
  for (bool earlierFile : {false, true}) {
    SCOPED_TRACE(earlierFile ? "with an earlier ZM file" : "without one");
    if (earlierFile) Put("tri.3ds.ZM", "earlier");
    Outcome outcome = RunGenerator({input});
    EXPECT_EQ(outcome.output,
              "writing distance map\nthe input ends inside a chunk: " + input + "\n");
    EXPECT_EQ(outcome.exitCode, 1);
    if (earlierFile) {
      EXPECT_EQ(Slurp(input + ".ZM"), "earlier");
      // The exact listing also proves that no temporary file stays behind.
      EXPECT_EQ(FolderEntries(), (std::set<std::string>{"tri.3ds", "tri.3ds.ZM"}));
    } else {
      EXPECT_EQ(FolderEntries(), std::set<std::string>{"tri.3ds"});
    }
  }
}

}  // namespace
