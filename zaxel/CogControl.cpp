/*
 * Owns the cogs through three records: mCogs finds them by id, mLive knows which addresses are
 * still held, and mPending lists those to delete. DestroyCog only queues a cog and FlushDestroyed
 * deletes it later, so pointers stay good in between. DestroyAll does not wait for the flush and
 * deletes at once. Both have the core drop a cog's subscriptions before deleting it.
 */
#include "zaxel/CogControl.h"

#include <cstdio>

#include "platform/win32/Win32.h"
#include "zaxel/Assert.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

CogControl::~CogControl() { DestroyAll(); }

void CogControl::Forget(Cog* cog) {
  // A cog that forgot to leave its channels must not be called after it is gone.
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(cog);
}

void CogControl::RegisterCogType(const std::string& name, CogCreator* creator) {
  auto& creators = CreatorMap();
  if (creators.find(name) != creators.end()) {
    if (!CoreEngine::Instance()) {
      // Static initialisation: neither the core nor the shell exists yet.
      std::fprintf(stderr, "Cog Type already registered: %s\n", name.c_str());
      win32::ExitProcess(1);
    }
    Assert("creatorMap.find(name)== creatorMap.end()", "CogControl", 161,
           "Cog Type already registered");
  }
  creators[name] = creator;
}

Cog* CogControl::CreateCog(uint32_t id, const std::string& typeName, uint32_t value) {
  auto& creators = CreatorMap();
  auto item = creators.find(typeName);
  if (AccessCog(id) != nullptr) {
    Assert("AccessCog(ID) == 0", "CogControl", 132, "Cog has already been created (Network Problem)");
  }
  if (item == creators.end()) {
    Assert("item != creatorMap.end()", "CogControl", 133, "Cog " + typeName + " not found");
  }
  Cog* cog = item->second->Create(value, typeName);
  cog->SetID(id);
  mCogs[id] = cog;
  mLive.insert(cog);
  GetConsole().AddLine("Creating Cog " + typeName);
  return cog;
}

Cog* CogControl::CreateCog(const std::string& typeName, uint32_t value) {
  uint32_t id = NewID();
  return CreateCog(id, typeName, value);
}

Cog* CogControl::CreateAndSetup(const std::string& typeName, uint32_t value) {
  Cog* cog = CreateCog(typeName, value);
  cog->Setup(value);
  return cog;
}

Cog* CogControl::AccessCog(uint32_t id) const {
  auto found = mCogs.find(id);
  return found == mCogs.end() ? nullptr : found->second;
}

void CogControl::DestroyCog(Cog* cog) {
  if (!cog || !mLive.count(cog)) return;
  // The set lets a cog into the queue once, however often it is destroyed before the flush.
  if (mPendingSet.insert(cog).second) mPending.push_back(cog);
}

void CogControl::DestroyCogAndFreeID(Cog* cog) {
  if (!cog || !mLive.count(cog)) return;
  DestroyCog(cog);
  auto found = mCogs.find(cog->GetID());
  // On a second call the id may already belong to a newer cog, so the entry goes only if it still
  // points at this one.
  if (found != mCogs.end() && found->second == cog) mCogs.erase(found);
}

void CogControl::KeepIDsAbove(uint32_t id) {
  // With the next id at 128, an id of 200 moves it to 201 and a later 150 changes nothing.
  // Reserved ids are ignored, or the usual range would jump into theirs.
  if (id < kFirstReservedID && id >= mNextID) mNextID = id + 1;
}

void CogControl::FlushDestroyed() {
  while (!mPending.empty()) {
    std::vector<Cog*> pending;
    // The batch is moved out first because destructors may queue more cogs while it is walked;
    // those go into the next round.
    pending.swap(mPending);
    mPendingSet.clear();
    for (Cog* cog : pending) {
      // A destructor can queue again a cog still waiting in this batch. The next round then finds
      // its address gone from mLive and skips it without touching the deleted object.
      if (!mLive.erase(cog)) continue;
      auto found = mCogs.find(cog->GetID());
      if (found != mCogs.end() && found->second == cog) mCogs.erase(found);
      Forget(cog);
      delete cog;
    }
  }
  std::vector<Cog*>().swap(mPending);
}

void CogControl::DestroyAllCogs() {
  for (const auto& [id, cog] : mCogs) DestroyCog(cog);
}

void CogControl::DestroyAll() {
  std::map<uint32_t, Cog*> cogs;
  cogs.swap(mCogs);
  // Cogs whose id was freed early are held only by the queue.
  std::vector<Cog*> unlisted;
  for (Cog* cog : mPending) {
    auto found = cogs.find(cog->GetID());
    if (mLive.count(cog) && (found == cogs.end() || found->second != cog)) unlisted.push_back(cog);
  }
  // Emptied before the deletions, so a destructor that calls DestroyCog on another cog of this
  // batch changes nothing and no cog is deleted twice.
  mLive.clear();
  mPending.clear();
  mPendingSet.clear();
  for (auto& [id, cog] : cogs) {
    Forget(cog);
    delete cog;
  }
  for (Cog* cog : unlisted) {
    Forget(cog);
    delete cog;
  }
  // Destructors may have queued or created cogs of their own.
  mPending.clear();
  mPendingSet.clear();
  if (!mCogs.empty()) DestroyAll();
  mNextID = kFirstID;
  mNextReservedID = kFirstReservedID;
  mUseReserved = false;
}

void CogControl::ListCogs() const {
  for (const auto& [id, cog] : mCogs) {
    GetConsole().AddLine("cog: " + std::to_string(id) + " " + cog->GetName());
  }
}

Cog* CogControl::LoadCog(const std::string& typeName, const std::string& file) {
  Cog* cog = CreateCog(typeName, 0);
  XMLReader reader;
  reader.Open(file);
  if (reader.BeginElement(nullptr) && reader.ElementName() == "cog") {
    cog->ReadXML(reader);
    reader.EndElement("cog");
  }
  // Setup follows the reading so that Init sees the loaded values. Without a cog element it runs
  // on the values the cog was created with.
  cog->Setup(0);
  reader.Close();
  return cog;
}

size_t CogControl::SaveCogDefs(const std::string& folder) {
  std::string withSlash = folder + "/";
  size_t written = 0;
  for (const auto& [name, creator] : CreatorMap()) written += SaveCog(withSlash, name, creator);
  return written;
}

bool CogControl::SaveCog(const std::string& folderWithSlash, const std::string& typeName,
                         CogCreator* creator) {
  // Made directly with the creator: not registered, id 0, never set up.
  Cog* cog = creator->Create(0, typeName);
  const std::string file = folderWithSlash + typeName + ".xml";
  XMLWriter writer;
  writer.Open(file);
  WriteCog(writer, *cog);
  writer.Close();
  // Deleted directly, since DestroyCog ignores a cog that is not in mLive.
  delete cog;
  if (writer.Failed()) GetConsole().AddLine("Could not write " + file);
  return !writer.Failed();
}
