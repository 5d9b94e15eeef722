// The shape meshes the flocks form: "DmMeshes/geosphere.3ds" (the default
// mesh of an attachable, a plain 3DS file) and the sources of the ZM meshes,
// which the build orders with ZMGenerator: the sphere a folding queen's
// flock forms, the hat over a base that builds a queen, and the two logos of
// the intro.

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/ShapeBuilders.h"
#include "tools/assetgen/Write3DS.h"

namespace {

// The intro's flock forms each logo with this many boids; a logo needs at
// least one vertex per boid.
constexpr std::size_t kIntroBoids = 900;
constexpr uint32_t kNumberingSeed = 20240611;

bool WriteShape(const std::string& path, const std::string& objectName, ShapeMesh mesh,
                std::size_t minVertices) {
  ShuffleVertexNumbers(mesh, kNumberingSeed);
  std::string file;
  if (mesh.vertices.size() < minVertices || !Encode3DS(mesh, objectName, file)) return false;
  return WriteFile(path, file);
}

// Points along a polyline, step apart, from its first point to its last.
std::vector<std::array<float, 2>> Resample(const std::vector<std::array<float, 2>>& line, float step) {
  std::vector<std::array<float, 2>> points{line.front()};
  float carried = 0.0f;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const float dx = line[i][0] - line[i - 1][0], dy = line[i][1] - line[i - 1][1];
    const float length = std::sqrt(dx * dx + dy * dy);
    for (float at = step - carried; at < length; at += step) {
      points.push_back({line[i - 1][0] + dx * at / length, line[i - 1][1] + dy * at / length});
    }
    carried = std::fmod(carried + length, step);
  }
  if (carried > step * 0.5f) {
    points.push_back(line.back());
  } else {
    points.back() = line.back();
  }
  return points;
}

// A brimmed hat sitting above its owner: the brim curls up at its rim.
ShapeMesh Hat() {
  std::vector<std::array<float, 2>> outline;
  for (int i = 0; i <= 40; ++i) {  // brim, from the rim inward
    const float r = 16.0f - 8.0f * i / 40.0f;
    const float curl = (r - 8.0f) / 8.0f;
    outline.push_back({r, 8.0f + 1.2f * curl * curl});
  }
  outline.push_back({7.3f, 17.0f});  // the crown, narrowing a little
  for (int i = 1; i <= 20; ++i) {    // a low dome on top
    const float r = 7.3f * (1.0f - i / 20.0f);
    outline.push_back({r, 17.0f + 0.8f * (1.0f - (r / 7.3f) * (r / 7.3f))});
  }
  return Revolve(Resample(outline, 1.0f), 32);
}

// A ring around a bold F whose stem runs into the ring.
bool InFerolanLogo(float x, float y) {
  const float r = std::hypot(x, y);
  const bool ring = r >= 82.0f && r <= 100.0f;
  const bool stem = x >= -40.0f && x <= -18.0f && y >= -90.0f && y <= 62.0f;
  const bool top = x >= -40.0f && x <= 48.0f && y >= 40.0f && y <= 62.0f;
  const bool middle = x >= -40.0f && x <= 30.0f && y >= -8.0f && y <= 12.0f;
  return ring || stem || top || middle;
}

// An eight-pointed star with a round window, crossed by four spokes that
// hold a hub.
bool InOktavelLogo(float x, float y) {
  const float r = std::hypot(x, y);
  const bool star = (std::abs(x) <= 70.7f && std::abs(y) <= 70.7f) || std::abs(x) + std::abs(y) <= 100.0f;
  const bool window = r > 22.0f && r < 40.0f;
  const bool spoke = std::abs(x) <= 5.0f || std::abs(y) <= 5.0f;
  return star && (!window || spoke);
}

bool WriteGeosphere(const std::string& output) {
  return WriteShape(output + "/DmMeshes/geosphere.3ds", "geosphere", Geosphere(2, 10.0f), 1);
}

bool WriteZMSources(const std::string& output) {
  return WriteShape(output + "/SmallGeosphere.3ds", "SmallGeosphere", Geosphere(3, 8.0f), 1) &&
         WriteShape(output + "/hat.3ds", "hat", Hat(), 1) &&
         WriteShape(output + "/FerolanLogo.3ds", "FerolanLogo", FlatShape(&InFerolanLogo, 101, 101, 4.3f),
                    kIntroBoids) &&
         WriteShape(output + "/Oktavel.3ds", "Oktavel", FlatShape(&InOktavelLogo, 101, 101, 4.9f),
                    kIntroBoids);
}

GeneratorRegistrar sShapes("shapes", &WriteGeosphere);
// Run on its own by the build, into a folder of its own (not the game's).
GeneratorRegistrar sZMSources("zmsources", &WriteZMSources, false);

}  // namespace
