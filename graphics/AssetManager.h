#pragma once
// Reference-counted assets (textures, models, skeletons, animations,
// materials, the AI's attach meshes) kept by one manager per type under the
// file name they were made from.
//
// An asset starts with one reference for its creator; Acquire hands the
// caller one reference, given back with Release; the manager holds one
// more until FreeUnused or LeakCheck. An asset deletes itself at count 0.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "zaxel/Assert.h"

class Asset {
 public:
  Asset() = default;
  virtual ~Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  // The memory the asset accounts for.
  virtual uint32_t GetByteSize() const { return 0; }
  virtual std::string GetDescription() const { return {}; }
  // Graphics assets that read their own file do it here.
  virtual void Load(std::string fileName) {}

  void AddRef() { ++Refcount; }
  // The count left; at 0 the asset has deleted itself.
  int32_t Release() {
    int32_t left = --Refcount;
    if (left == 0) delete this;
    return left;
  }
  uint16_t GetID() const { return mID; }
  uint16_t GetManagerID() const { return mManagerID; }

  int32_t Refcount = 1;

 private:
  template <class T>
  friend class AssetManager;
  uint16_t mID = 0;
  uint16_t mManagerID = 0;
};

// Makes a missing asset: stores a new asset (one reference) in the place,
// or leaves it null when the file gives none.
template <class T>
class AssetLoader {
 public:
  virtual ~AssetLoader() = default;
  virtual void LoadFile(T*& place, const std::string& fileName) = 0;
};

// Counts managers so each asset also knows which one stamped it.
uint16_t NextAssetManagerID();

template <class T>
class AssetManager {
 public:
  AssetManager() : mManagerID(NextAssetManagerID()) {}
  // Runs the leak check.
  virtual ~AssetManager() { LeakCheck(); }
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  // The asset of that name with one more reference, made by the loader on
  // a miss. Null when the loader makes none (nothing is stored then).
  T* Acquire(const std::string& fileName, AssetLoader<T>& loader) {
    if (T* found = Hit(fileName)) return found;
    T* asset = nullptr;
    loader.LoadFile(asset, fileName);
    if (!asset) return nullptr;
    Insert(fileName, asset);
    return asset;
  }

  // Without a loader: a new asset of the type, then its Load.
  T* Acquire(const std::string& fileName) {
    if (T* found = Hit(fileName)) return found;
    T* asset = new T();
    asset->Load(fileName);
    Insert(fileName, asset);
    return asset;
  }

  // The asset under that name without adding a reference, or null.
  T* Find(const std::string& fileName) const {
    auto found = mFiles.find(fileName);
    return found == mFiles.end() ? nullptr : found->second;
  }

  // Enters an asset made elsewhere under the name (the map takes its own
  // reference; the caller keeps the one it has).
  void Insert(const std::string& fileName, T* asset) {
    mFiles[fileName] = asset;
    Register(asset);
  }

  void Register(T* asset) {
    asset->AddRef();
    asset->mID = ++mNextID;
    asset->mManagerID = mManagerID;
  }

  // Frees the assets only the manager still holds.
  virtual void FreeUnused() {
    for (auto it = mFiles.begin(); it != mFiles.end();) {
      T* asset = it->second;
      if (asset->Release() != 0) {
        asset->AddRef();
        ++it;
      } else {
        it = mFiles.erase(it);
      }
    }
  }

  // Gives back the manager's references and empties the map; an asset
  // still referenced elsewhere is a fatal error naming its file.
  virtual void LeakCheck() {
    std::map<std::string, T*> files;
    files.swap(mFiles);
    for (auto& [name, asset] : files) {
      if (asset->Release() != 0) {
        Assert("Refcount==0", "AssetManager", 107,
               "Resource leak not all references released.\nFileName: " + name);
      }
    }
  }

  size_t Size() const { return mFiles.size(); }

 private:
  T* Hit(const std::string& fileName) {
    auto found = mFiles.find(fileName);
    if (found == mFiles.end()) return nullptr;
    found->second->AddRef();
    return found->second;
  }

  std::map<std::string, T*> mFiles;
  uint16_t mNextID = 0;
  uint16_t mManagerID;
};
