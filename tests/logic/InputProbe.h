#pragma once
// A unit for the input controller's tests: a positional cog with a pick
// sphere, a select component and a unit component, whose order handlers
// (the forms the units take) write what they receive to one log.

#include <functional>
#include <string>
#include <vector>

#include "ai/FlockController.h"
#include "graphics/BasicGraphicInfo.h"
#include "io/TextStreamComp.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Cog.h"

namespace logictest {

class InputProbe : public CogOf<InputProbe, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void WriteXML(XMLWriter&) override {}
  void ReadXML(XMLReader&) override {}
  void WriteBinary(BinaryStream&) override {}
  void ReadBinary(BinaryStream&) override {}
  void Init(uint32_t) override { mUnit.SetFlock(&mFlock); }

  // Every probe's calls in order: "<tag>:<function> <values>".
  static std::vector<std::string>& Log();
  // The calls of the log that start so.
  static std::vector<std::string> Calls(const std::string& prefix);
  // While set, what it returns is added to each entry (" |" and the text):
  // what a call saw of the world when it came.
  static std::function<std::string()>& Witness();

  BasicGraphicInfo mGraphic;
  SelectComp mSelect;
  UnitComp mUnit;
  FlockController mFlock;
  // Another line being typed, as the console's would be.
  TextStreamComp mText;
  std::string mTag = "probe";

  void Move(Vector3 point) { Record("Move", point); }
  void Fold(Vector3 point) { Record("Fold", point); }
  void Attack(uint32_t id) { Record("Attack " + std::to_string(id)); }
  void Gather(uint32_t id) { Record("Gather " + std::to_string(id)); }
  void Consume(uint32_t id) { Record("Consume " + std::to_string(id)); }
  void Suicide(uint32_t id) { Record("Suicide " + std::to_string(id)); }
  void Ability(uint32_t id) { Record("Ability " + std::to_string(id)); }
  void Stop() { Record("Stop"); }
  void UseDefOrb() { Record("UseDefOrb"); }
  void Upgrade(int32_t number) { Record("Upgrade " + std::to_string(number)); }
  void OnSelect(int32_t player) { Record("OnSelect " + std::to_string(player)); }
  void OnDeselect(int32_t player) { Record("OnDeselect " + std::to_string(player)); }

 private:
  void Record(const std::string& call);
  void Record(const char* name, const Vector3& point);
};

}  // namespace logictest
