#pragma once
// Cog control: creates cogs by type name, keeps them by id, destroys them at
// the end of the frame and writes default cogs to files.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class Cog;
class CogCreator;

class CogControl {
 public:
  static constexpr uint32_t kFirstID = 128;
  // Where the ids of a network client's own cogs start, so that the ids the
  // server announces (counted from kFirstID) never meet them.
  static constexpr uint32_t kFirstReservedID = 0x40000000;

  CogControl() = default;
  ~CogControl();
  CogControl(const CogControl&) = delete;
  CogControl& operator=(const CogControl&) = delete;

  // A name registered twice is a fatal assertion (before the core exists it
  // is printed on stderr and the process exits with code 1).
  static void RegisterCogType(const std::string& name, CogCreator* creator);

  // Creates (not set up) a cog of the type under the id; a used id or an
  // unknown type is a fatal assertion.
  Cog* CreateCog(uint32_t id, const std::string& typeName, uint32_t value);
  Cog* CreateCog(const std::string& typeName, uint32_t value = 0);
  Cog* CreateAndSetup(const std::string& typeName, uint32_t value = 0);
  uint32_t NewID() { return mUseReserved ? mNextReservedID++ : mNextID++; }
  // New ids from the reserved range (a network client) or the usual one.
  void UseReservedIDs(bool reserved) { mUseReserved = reserved; }
  bool UsesReservedIDs() const { return mUseReserved; }
  // The usual range goes on above the id (one another machine announced).
  void KeepIDsAbove(uint32_t id);

  Cog* AccessCog(uint32_t id) const;
  size_t CogCount() const { return mCogs.size(); }
  const std::map<uint32_t, Cog*>& GetCogs() const { return mCogs; }

  // Queues the cog; it stays usable until the end of the frame. Queuing it
  // again before then changes nothing, and so does queuing a cog that cog
  // control does not hold (already deleted, or made only for export).
  void DestroyCog(Cog* cog);
  // Queues the cog and frees its id at once, so a new cog can take it in
  // this frame; the old one is still deleted at the end of the frame.
  void DestroyCogAndFreeID(Cog* cog);
  // Removes and deletes the queued cogs, again until none is queued (a
  // destructor may queue more).
  void FlushDestroyed();
  // Queues every cog.
  void DestroyAllCogs();
  // Deletes every cog at once and starts the ids again at 128.
  void DestroyAll();
  bool IsPendingDestroy(const Cog* cog) const { return mPendingSet.count(cog) != 0; }

  // One console line per cog: "cog: <id> <name>".
  void ListCogs() const;
  Cog* LoadCog(const std::string& typeName, const std::string& file);
  // Writes folder/<Type>.xml for every registered type; each file that
  // cannot be written is a console line. Returns the number written.
  size_t SaveCogDefs(const std::string& folder);
  bool SaveCog(const std::string& folderWithSlash, const std::string& typeName, CogCreator* creator);

 private:
  void Forget(Cog* cog);

  std::vector<Cog*> mPending;
  std::unordered_set<const Cog*> mPendingSet;
  std::map<uint32_t, Cog*> mCogs;
  // The same cogs by address, so a pointer can be checked without touching it.
  std::unordered_set<const Cog*> mLive;
  uint32_t mNextID = kFirstID;
  uint32_t mNextReservedID = kFirstReservedID;
  bool mUseReserved = false;
};
