/*
 * Sets up the world the physics tests run in. Test cog types are registered with their members
 * bound as components, settings are composed as XML, and an engine host is started with the real
 * physics factory. A world writes Config/Physics.xml before its host starts. During steps,
 * contacts come back through a body's Collide and CollideObj functions, which append to hit lists
 * that the tests read afterwards.
 */
#include "PhysicsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "physics/HeightMap.h"

namespace physics_test {

namespace {

// The registrars run during static initialisation, before any test body. Tests load a Body through
// the string "TestBody", so the names must stay in step with them.
CogTypeRegistrar<Body> sBody("TestBody");
CogTypeRegistrar<StaticBody> sStatic("TestStaticBody");
CogTypeRegistrar<PointMass> sPoint("TestPointMass");
CogTypeRegistrar<FlockOwner> sFlock("TestFlockOwner");
CogTypeRegistrar<LoneDeadBoid> sLone("TestLoneDeadBoid");


// Starts from the stub set and replaces only the physics entry.
ModuleFactories PhysicsFactories() {
  ModuleFactories factories = test::StubModules();
  factories.physics = &CreatePhysicsZaxel;
  return factories;
}

}  // namespace

std::string SettingsDocument(const std::string& values) {
  // The values are inserted without escaping, so they must already be well-formed XML.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Stream xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:noNamespaceSchemaLocation=\"MetaData\\XMLStream.xsd\">\n"
         "<serializable>" +
         values + "</serializable>\n</Stream>\n";
}

// Tests compute with these numbers: a Kinetic of 0.5 under gravity 10, for example, is expected to
// slow a boid by 5 units per second per second.
std::string StandardSettings() {
  return SettingsDocument(
      "<vector name=\"wind\"><real name=\"x\">0</real><real name=\"y\">0</real><real name=\"z\">0</real></vector>"
      "<bool name=\"Process\">true</bool>"
      "<real name=\"CollisionEp\">0.01</real>"
      "<vector name=\"Gravity\"><real name=\"x\">0</real><real name=\"y\">-10</real><real name=\"z\">0</real></vector>"
      "<int name=\"QuadTreeDepth\">5</int>"
      "<bool name=\"UseQuadTree\">true</bool>"
      "<real name=\"MinSpeed\">0.25</real>");
}

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ScopedGameDir::ScopedGameDir(const std::string& settings) {
  std::filesystem::create_directories("Config");
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // host can start.
  std::ofstream("Config/Physics.xml", std::ios::binary) << settings;
}

void Body::Register(CogClass& type) {
  type.AddComponent<&Body::mobile>(MobileComponent::kCompID);
  type.AddComponent<&Body::collider>(Collider::kCompID);
  type.AddComponent<&Body::mass>(MassComponent::kCompID);
  type.AddComponent<&Body::accelerate>(AccelerateComponent::kCompID);
  type.AddComponent<&Body::bounds>(BoundingVolume::kCompID);
  type.AddComponent<&Body::friction>(FrictionComponent::kCompID);
  type.AddComponent<&Body::air>(AirResistanceComponent::kCompID);
  type.AddComponent<&Body::rotate>(RotateComponent::kCompID);
  type.AddComponent<&Body::quad>(QuadTreeComp::kCompID);
  type.AddFunction("Collide", &Body::Collide);
  type.AddFunction("CollideObj", &Body::CollideObj);
}

// The element names must match those in ReadXML, since a test writes a body out and loads it
// again.
void Body::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("Mobile", mobile);
  writer.Write("Collider", collider);
  writer.Write("Mass", mass);
  writer.Write("Accelerate", accelerate);
  writer.Write("Bounds", bounds);
  writer.Write("Friction", friction);
  writer.Write("Air", air);
  writer.Write("Rotate", rotate);
  writer.Write("Quad", quad);
}

void Body::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("Mobile", mobile);
  reader.Read("Collider", collider);
  reader.Read("Mass", mass);
  reader.Read("Accelerate", accelerate);
  reader.Read("Bounds", bounds);
  reader.Read("Friction", friction);
  reader.Read("Air", air);
  reader.Read("Rotate", rotate);
  reader.Read("Quad", quad);
}

void Body::Collide(Vector3 normal, Vector3 corrected, Vector3 point) {
  // Terrain is no cog, so the hit carries id 0.
  terrainHits.push_back({0, normal, corrected, point});
}

void Body::CollideObj(uint32_t otherId, Vector3 normal, Vector3 corrected, Vector3 point) {
  objectHits.push_back({otherId, normal, corrected, point});
}

// No MobileComponent is bound here, unlike in Body.
void StaticBody::Register(CogClass& type) {
  type.AddComponent<&StaticBody::collider>(Collider::kCompID);
  type.AddComponent<&StaticBody::mass>(MassComponent::kCompID);
  type.AddComponent<&StaticBody::bounds>(BoundingVolume::kCompID);
  type.AddComponent<&StaticBody::quad>(QuadTreeComp::kCompID);
}

void PointMass::Register(CogClass& type) {
  type.AddComponent<&PointMass::mobile>(MobileComponent::kCompID);
  type.AddComponent<&PointMass::mass>(MassComponent::kCompID);
}

void FlockOwner::Register(CogClass& type) {
  type.AddComponent<&FlockOwner::flock>(FlockController::kCompID);
  type.AddComponent<&FlockOwner::deadBoids>(DeadBoidComp::kCompID);
}

void LoneDeadBoid::Register(CogClass& type) {
  type.AddComponent<&LoneDeadBoid::deadBoids>(DeadBoidComp::kCompID);
}

// Members are built in declaration order, so the settings file exists before the host; on
// destruction the host goes before the folder.
PhysicsWorld::PhysicsWorld(const std::string& settings) : dir(settings), host(PhysicsFactories()) {
  host.Start();
}

bool PhysicsWorld::ConsoleHas(const std::string& line) const {
  // Matches whole lines, not parts of them.
  for (const std::string& shown : host.core->GetConsole().GetLines())
    if (shown == line) return true;
  return false;
}

void PhysicsWorld::Step(int n) {
  // Calls the module's Step directly, so exactly n fixed steps are requested.
  for (int i = 0; i < n; ++i) physics().Step(PhysicsZaxel::kStep);
}

void FlatGround(int32_t width, float height) {
  // Widened before multiplying so that the product is not computed in 32 bits. A width of 20 gives
  // 400 heights.
  std::vector<float> heights(static_cast<size_t>(width) * width, height);
  HeightMap::InitFromHeights(width, width, 2.5f, heights.data());
}

}  // namespace physics_test
