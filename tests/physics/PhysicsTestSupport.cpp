#include "PhysicsTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "physics/HeightMap.h"

namespace physics_test {

namespace {

CogTypeRegistrar<TestBody> sBody("TestBody");
CogTypeRegistrar<TestStatic> sStatic("TestStatic");
CogTypeRegistrar<TestPoint> sPoint("TestPoint");
CogTypeRegistrar<TestFlock> sFlock("TestFlock");
CogTypeRegistrar<TestLoneDeadBoid> sLone("TestLoneDeadBoid");


ModuleFactories PhysicsFactories() {
  ModuleFactories factories = test::StubModules();
  factories.physics = &CreatePhysicsZaxel;
  return factories;
}

}  // namespace

std::string SettingsDocument(const std::string& values) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Stream xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:noNamespaceSchemaLocation=\"MetaData\\XMLStream.xsd\">\n"
         "<serializable>" +
         values + "</serializable>\n</Stream>\n";
}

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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ScopedGameDir::ScopedGameDir(const std::string& settings) {
  mPrevious = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "qv-physics-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  mFolder = pattern;
  std::filesystem::create_directories(mFolder + "/Config");
  std::ofstream(mFolder + "/Config/Physics.xml", std::ios::binary) << settings;
  std::filesystem::current_path(mFolder);
}

ScopedGameDir::~ScopedGameDir() {
  std::filesystem::current_path(mPrevious);
  std::error_code ignored;
  std::filesystem::remove_all(mFolder, ignored);
}

void TestBody::Register(CogClass& type) {
  type.AddComponent<&TestBody::mobile>(MobileComponent::kCompID);
  type.AddComponent<&TestBody::collider>(Collider::kCompID);
  type.AddComponent<&TestBody::mass>(MassComponent::kCompID);
  type.AddComponent<&TestBody::accelerate>(AccelerateComponent::kCompID);
  type.AddComponent<&TestBody::bounds>(BoundingVolume::kCompID);
  type.AddComponent<&TestBody::friction>(FrictionComponent::kCompID);
  type.AddComponent<&TestBody::air>(AirResistanceComponent::kCompID);
  type.AddComponent<&TestBody::rotate>(RotateComponent::kCompID);
  type.AddComponent<&TestBody::quad>(QuadTreeComp::kCompID);
  type.AddFunction("Collide", &TestBody::Collide);
  type.AddFunction("CollideObj", &TestBody::CollideObj);
}

void TestBody::WriteXML(XMLWriter& writer) {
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

void TestBody::ReadXML(XMLReader& reader) {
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

void TestBody::Collide(Vector3 normal, Vector3 corrected, Vector3 point) {
  terrainHits.push_back({0, normal, corrected, point});
}

void TestBody::CollideObj(uint32_t otherId, Vector3 normal, Vector3 corrected, Vector3 point) {
  objectHits.push_back({otherId, normal, corrected, point});
}

void TestStatic::Register(CogClass& type) {
  type.AddComponent<&TestStatic::collider>(Collider::kCompID);
  type.AddComponent<&TestStatic::mass>(MassComponent::kCompID);
  type.AddComponent<&TestStatic::bounds>(BoundingVolume::kCompID);
  type.AddComponent<&TestStatic::quad>(QuadTreeComp::kCompID);
}

void TestPoint::Register(CogClass& type) {
  type.AddComponent<&TestPoint::mobile>(MobileComponent::kCompID);
  type.AddComponent<&TestPoint::mass>(MassComponent::kCompID);
}

void TestFlock::Register(CogClass& type) {
  type.AddComponent<&TestFlock::flock>(FlockController::kCompID);
  type.AddComponent<&TestFlock::deadBoids>(DeadBoidComp::kCompID);
}

void TestLoneDeadBoid::Register(CogClass& type) {
  type.AddComponent<&TestLoneDeadBoid::deadBoids>(DeadBoidComp::kCompID);
}

PhysicsWorld::PhysicsWorld(const std::string& settings) : dir(settings), host(PhysicsFactories()) {
  host.Start();
}

bool PhysicsWorld::ConsoleHas(const std::string& line) const {
  for (const std::string& shown : host.core->GetConsole().GetLines())
    if (shown == line) return true;
  return false;
}

void PhysicsWorld::Step(int n) {
  for (int i = 0; i < n; ++i) physics().Step(PhysicsZaxel::kStep);
}

void FlatGround(int32_t width, float height) {
  std::vector<float> heights(static_cast<size_t>(width) * width, height);
  HeightMap::InitFromHeights(width, width, 2.5f, heights.data());
}

}  // namespace physics_test
