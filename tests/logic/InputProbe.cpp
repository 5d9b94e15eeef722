/*
 * Registers the probe's components and order handlers with its cog type, and keeps the log those
 * handlers write to. The handlers go through Record, which adds the probe's tag and the witness
 * text. The log and the witness are shared by all probes and outlive each of them, so a test must
 * clear what it does not want to see from an earlier one.
 */
#include "logic/InputProbe.h"

#include <cstdio>

namespace logictest {

CogTypeRegistrar<InputProbe> sInputProbe("InputProbe");

void InputProbe::Register(CogClass& type) {
  type.AddComponent<&InputProbe::mGraphic>(BasicGraphicInfo::kCompID);
  type.AddComponent<&InputProbe::mSelect>(SelectComp::kCompID);
  type.AddComponent<&InputProbe::mUnit>(UnitComp::kCompID);
  type.AddComponent<&InputProbe::mFlock>(FlockController::kCompID);
  type.AddComponent<&InputProbe::mText>(TextStreamComp::kCompID);
  type.AddFunction("Move", &InputProbe::Move);
  type.AddFunction("Fold", &InputProbe::Fold);
  type.AddFunction("Attack", &InputProbe::Attack);
  type.AddFunction("Gather", &InputProbe::Gather);
  type.AddFunction("Consume", &InputProbe::Consume);
  type.AddFunction("Suicide", &InputProbe::Suicide);
  type.AddFunction("Ability", &InputProbe::Ability);
  type.AddFunction("Stop", &InputProbe::Stop);
  type.AddFunction("UseDefOrb", &InputProbe::UseDefOrb);
  type.AddFunction("Upgrade", &InputProbe::Upgrade);
  type.AddFunction("OnSelect", &InputProbe::OnSelect);
  type.AddFunction("OnDeselect", &InputProbe::OnDeselect);
}

std::vector<std::string>& InputProbe::Log() {
  static std::vector<std::string> log;
  return log;
}

std::vector<std::string> InputProbe::Calls(const std::string& prefix) {
  std::vector<std::string> calls;
  for (const std::string& call : Log()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (call.rfind(prefix, 0) == 0) calls.push_back(call);
  }
  return calls;
}

std::function<std::string()>& InputProbe::Witness() {
  static std::function<std::string()> witness;
  return witness;
}

void InputProbe::Record(const std::string& call) {
  // The witness runs at the moment of the call. A Stop on the default tag logs "probe:Stop", or
  // "probe:Stop |x" while the witness returns "x".
  Log().push_back(mTag + ":" + call + (Witness() ? " |" + Witness()() : std::string()));
}

void InputProbe::Record(const char* name, const Vector3& point) {
  char text[96];
  // Two decimals keep tiny float differences out of comparisons: Move to (1, 0, 2.5) logs "Move
  // 1.00 0.00 2.50".
  std::snprintf(text, sizeof(text), "%s %.2f %.2f %.2f", name, point.x, point.y, point.z);
  Record(text);
}

}  // namespace logictest
