#pragma once
// The resource spawner: a fixed cog that throws new resources into the
// air while fewer than its maximum of them exist. The game controller makes
// it from Data/ResSpawner.xml and tells it of its resources.

#include <cstdint>
#include <set>
#include <string>

#include "logic/SpawnInfo.h"
#include "logic/units/SelectComp.h"
#include "zaxel/Cog.h"

class ResSpawner : public CogOf<ResSpawner, PositionalCog> {
 public:
  static void Register(CogClass& type);
  std::string GetName() const override { return "Resource Spawner"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("select", mSelect);
  }
  void Init(uint32_t value) override;

  // ---- named functions ----
  void Create(SpawnInfo record);
  // A resource of this spawner was made, or any resource was removed.
  void AddRes(uint32_t id) { mResources.insert(id); }
  void RemoveRes(uint32_t id) { mResources.erase(id); }
  // The spawn step, once per frame of a match.
  void SpawnUpdate() {}

  SelectComp mSelect;
  std::set<uint32_t> mResources;
};
