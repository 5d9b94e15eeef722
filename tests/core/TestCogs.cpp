/*
 * Gives the core tests cogs and a component whose behaviour can be observed from outside.
 * Registrars make the cog types known by name, Register binds command names to methods, and many
 * of those methods append a line to the shared gTestLog, so a test can check both what happened
 * and in which order. TestCog joins the "Test" channel in Init and leaves all channels in its
 * destructor. Stream methods must read values in the order they were written.
 */
#include "TestCogs.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZException.h"

// Nothing in this code empties the log, so a test that compares its whole content has to clear it
// first.
std::vector<std::string> gTestLog;

namespace {

// These static objects register the types during static initialisation. The name is what a cog
// element's CogID refers to, as in TestCogXML.
CogTypeRegistrar<TestCog> sTestCog("TestCog");
CogTypeRegistrar<TestUnit> sTestUnit("TestUnit");
CogTypeRegistrar<ThrowingCog> sThrowingCog("ThrowingCog");

}  // namespace

void TestComponent::WriteXML(XMLWriter& writer) {
  // The scope object puts the component id and version ahead of the fields and lives until the
  // method returns, so the fields fall inside it.
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("Count", mCount);
  writer.Write("Label", mLabel);
}

void TestComponent::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("Count", mCount);
  reader.Read("Label", mLabel);
}

void TestComponent::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(mCount);
  stream.WriteString(mLabel);
}

void TestComponent::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(mCount);
  stream.ReadString(mLabel);
}

// The owner must not be null, as its id is read for the log.
void TestComponent::SetOwner(Cog* owner) {
  Component::SetOwner(owner);
  gTestLog.push_back("owner " + std::to_string(owner->GetID()));
}

void TestCog::Register(CogClass& type) {
  type.AddComponent<&TestCog::mPart>(TestComponent::kCompID);
  type.AddFunction("Ping", &TestCog::Ping);
  type.AddFunction("Say", &TestCog::Say);
  type.AddFunction("Number", &TestCog::Number);
  type.AddFunction("Texts", &TestCog::Texts);
  type.AddFunction("Record", &TestCog::Record);
  type.AddFunction("Move", &TestCog::Move);
  type.AddFunction("DestroySelf", &TestCog::DestroySelf);
  type.AddFunction("ClearAll", &TestCog::ClearAll);
  type.AddFunction("Kick", &TestCog::Kick);
  // The command name need not match the method: "restart" runs Restart and "exit" runs Quit.
  type.AddFunction("restart", &TestCog::Restart);
  type.AddFunction("exit", &TestCog::Quit);
}

TestCog::~TestCog() {
  gTestLog.push_back("deleted " + std::to_string(mID));
  // The engine may already be gone when a cog is deleted, hence the check on the instance. A
  // partner id of 0 means there is no partner.
  if (CoreEngine* core = CoreEngine::Instance(); core && mPartner) {
    core->GetCogControl().DestroyCog(core->GetCogControl().AccessCog(mPartner));
  }
  // Without this the channels would keep a pointer to a deleted cog.
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
}

void TestCog::Init(uint32_t) {
  gTestLog.push_back("init " + std::to_string(mID));
  CoreEngine::Instance()->Subscribe("Test", this);
}

void TestCog::WriteXML(XMLWriter& writer) {
  PlainCog::WriteXML(writer);
  // Value, Text, Part is also the order in ReadXML and in TestCogXML; change all three together.
  writer.Write("Value", mValue);
  writer.Write("Text", mText);
  writer.Write("Part", mPart);
}

void TestCog::ReadXML(XMLReader& reader) {
  reader.Read("Value", mValue);
  reader.Read("Text", mText);
  reader.Read("Part", mPart);
}

void TestCog::Ping() {
  gTestLog.push_back("ping " + std::to_string(mID));
  GetConsole().AddLine("pong");
}
void TestCog::Say(std::string text) {
  gTestLog.push_back("say " + text);
  GetConsole().AddLine("said " + text);
}
void TestCog::Number(int32_t value) { gTestLog.push_back("number " + std::to_string(value)); }
void TestCog::Texts(bool flag, std::string text) {
  gTestLog.push_back(std::string("texts ") + (flag ? "true " : "false ") + text);
}
void TestCog::Record(TestRecord record, std::string text) {
  // Field b is not logged. The tag is read up to its first zero byte, so it must end within its
  // eight characters: a=1, c=2, tag "x" and text "y" give "record 1 2 x y".
  gTestLog.push_back("record " + std::to_string(record.a) + " " + std::to_string(record.c) + " " +
                     std::string(record.tag) + " " + text);
}
void TestCog::Move(Vector3 point) {
  // The casts drop the fraction towards zero, so 1.9 is logged as 1 and -0.5 as 0.
  gTestLog.push_back("move " + std::to_string(static_cast<int>(point.x)) + "," +
                     std::to_string(static_cast<int>(point.y)) + "," +
                     std::to_string(static_cast<int>(point.z)));
}
void TestCog::DestroySelf() { CoreEngine::Instance()->GetCogControl().DestroyCog(this); }
void TestCog::Kick() {
  gTestLog.push_back("kick " + std::to_string(mID));
  CoreEngine* core = CoreEngine::Instance();
  // Copies the subscribers, because Unsubscribe changes the channel while the loop is running. The
  // channel must exist, which holds once a TestCog has been through Init.
  auto subscribers = *core->GetChannel("Test");
  for (auto& [id, cog] : subscribers)
    if (cog != this) core->Unsubscribe("Test", cog);
}
void TestCog::ClearAll() { CoreEngine::Instance()->GetCogControl().DestroyAllCogs(); }
void TestCog::Restart() {
  // Logged before the call, so the request precedes anything the restart itself logs.
  gTestLog.push_back("restart requested");
  CoreEngine::Instance()->Restart();
}
void TestCog::Quit() { CoreEngine::Instance()->Quit(); }

void TestUnit::Register(CogClass& type) { type.AddComponent<&TestUnit::mPart>(TestComponent::kCompID); }

void TestUnit::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("Speed", mSpeed);
  writer.Write("Part", mPart);
}

void TestUnit::ReadXML(XMLReader& reader) {
  // The base part comes first, as in WriteXML.
  PositionalCog::ReadXML(reader);
  reader.Read("Speed", mSpeed);
  reader.Read("Part", mPart);
}

void TestUnit::Init(uint32_t) { gTestLog.push_back("unit init " + std::to_string(mID)); }

// CompID 9001 and Version 0 match what TestComponent writes. Only the value and the CogID vary, so
// another cogId puts the same body under a different type name.
std::string TestCogXML(int value, const std::string& cogId) {
  return "  <cog CogID=\"" + cogId + "\">\n    <int name=\"Value\">" + std::to_string(value) +
         "</int>\n    <string name=\"Text\">t</string>\n"
         "    <comp name=\"Part\" CompID=\"9001\" Version=\"0\"><int name=\"Count\">1</int>"
         "<string name=\"Label\">l</string></comp>\n  </cog>\n";
}

void ThrowingCog::Init(uint32_t) { throw ZException("Level data is broken", "LevelData"); }
