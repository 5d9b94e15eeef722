// zm_bench [--smoke]: times the farthest-point vertex order on generated
// spheres of 1,000, 5,000 and 20,000 vertices, with the fast search and (for
// the two smaller ones) the direct algorithm, and checks that both agree.
// --smoke times each once and runs the direct algorithm on 1,000 vertices only.
// The last line holds the figures as name=value pairs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceDistanceMapper.h"
#include "TestMeshes.h"
#include "tools/zmgenerator/DistanceMapper.h"

namespace {

struct Size {
  int vertices;
  int rings;  // rings x segments = vertices
  int segments;
};

constexpr Size kSizes[] = {{1000, 25, 40}, {5000, 50, 100}, {20000, 100, 200}};
constexpr float kRadius = 10.0f;

std::vector<int> FastOrder(const graphics::Mesh& mesh) {
  std::ostringstream progress;
  DistanceMapper mapper;
  mapper.SetProgressStream(progress);
  std::vector<int> order;
  mapper.Map(mesh, order);
  return order;
}

std::vector<int> ReferenceOrder(const graphics::Mesh& mesh) {
  std::vector<int> order;
  ReferenceDistanceMapper().Map(mesh, order);
  return order;
}

// The median of runs timings of compute; result keeps the last order.
double MedianSeconds(int runs, const std::function<std::vector<int>()>& compute, std::vector<int>& result) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    result = compute();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.6f", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const int fastRuns = smoke ? 1 : 5;
  double fast5000 = 0, ref5000 = -1, fast20000 = 0;
  bool identical = true;
  for (const Size& size : kSizes) {
    const graphics::Mesh mesh = testmesh::Sphere(size.rings, size.segments, kRadius);
    std::vector<int> fast, reference;
    const double fastSeconds = MedianSeconds(fastRuns, [&] { return FastOrder(mesh); }, fast);
    std::printf("sphere of %zu vertices, %zu faces: fast %.6f s", mesh.vertices.size(), mesh.faces.size(),
                fastSeconds);
    const bool runReference = size.vertices == 1000 || (size.vertices == 5000 && !smoke);
    if (runReference) {
      // The direct algorithm takes minutes on 5,000 vertices: once is enough there.
      const int referenceRuns = smoke || size.vertices == 5000 ? 1 : 3;
      const double refSeconds = MedianSeconds(referenceRuns, [&] { return ReferenceOrder(mesh); }, reference);
      const bool same = fast == reference;
      identical = identical && same;
      std::printf(", direct %.6f s, speedup %.1f, identical %s", refSeconds, refSeconds / fastSeconds,
                  same ? "yes" : "no");
      if (size.vertices == 5000) ref5000 = refSeconds;
    }
    std::printf("\n");
    if (size.vertices == 5000) fast5000 = fastSeconds;
    if (size.vertices == 20000) fast20000 = fastSeconds;
  }
  const std::string refFigure = ref5000 < 0 ? "skipped" : Figure(ref5000);
  const std::string speedup = ref5000 < 0 ? "skipped" : Figure(ref5000 / fast5000);
  std::printf("v5000_fast_s=%s v5000_ref_s=%s speedup_5000=%s v20000_fast_s=%s identical=%s\n",
              Figure(fast5000).c_str(), refFigure.c_str(), speedup.c_str(), Figure(fast20000).c_str(),
              identical ? "yes" : "no");
  return 0;
}
