#pragma once
// Cog and component types the core tests use.

#include <string>
#include <vector>

#include "zaxel/Cog.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

// Records what happened to it, in the order it happened.
extern std::vector<std::string> gTestLog;

struct TestRecord {
  int32_t a;
  float b;
  uint32_t c;
  char tag[8];
};
static_assert(sizeof(TestRecord) == 20);

class TestComponent : public Component {
 public:
  static constexpr uint32_t kCompID = 9001;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Test Component"; }

  int32_t mCount = 7;
  std::string mLabel = "label";
};

// A controller: subscribes to "Test" in Init and logs its named functions.
class TestCog : public CogOf<TestCog, PlainCog> {
 public:
  static void Register(CogClass& type);
  ~TestCog() override;
  void Init(uint32_t value) override;
  std::string GetName() const override { return "Tester"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  void Ping();
  void Say(std::string text);
  void Number(int32_t value);
  void Texts(bool flag, std::string text);
  void Record(TestRecord record, std::string text);
  void Move(Vector3 point);
  void DestroySelf();
  void ClearAll();
  void Kick();
  void Restart();
  void Quit();

  int32_t mValue = 0;
  std::string mText = "none";
  TestComponent mPart;
  uint32_t mPartner = 0;  // destroyed with this cog
};

// Its Init raises the engine exception, as a cog that cannot load its data.
class ThrowingCog : public CogOf<ThrowingCog, PlainCog> {
 public:
  static void Register(CogClass&) {}
  void Init(uint32_t value) override;
};

// A positional cog with a member component.
class TestUnit : public CogOf<TestUnit, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void Init(uint32_t value) override;

  float mSpeed = 1.5f;
  TestComponent mPart;
};

// A complete "TestCog" element: streams are read by position, so every
// value must stand.
std::string TestCogXML(int value, const std::string& cogId = "TestCog");
