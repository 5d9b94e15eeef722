/*
 * Holds pairs of render method and material, first as names in FileData, then as pointers in
 * Methods once Resolve has looked them up. Each material pointer in Methods stands for one
 * reference, released when its entry is replaced or removed; method pointers are not counted.
 * Resolve uses up FileData, so the names must be filled in again before another call.
 */
#include "graphics/RenderMethods.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/Material.h"
#include "zaxel/Assert.h"

namespace {

RenderMethod* FindMethod(const std::string& name) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics ? graphics->GetMethodLibrary().GetMethod(name) : nullptr;
}

Material* AcquireMaterial(const std::string& file) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics ? graphics->mMaterialManager.Acquire(file) : nullptr;
}

}  // namespace

RenderMethods::~RenderMethods() { Clear(); }

void RenderMethods::Clear() {
  for (Entry& entry : Methods) {
    if (entry.second) entry.second->Release();
  }
  Methods.clear();
  FileData.clear();
}

void RenderMethods::Resolve(uint32_t n) {
  if (FileData.empty()) Assert("FileData.size() != 0", "RenderMethod", __LINE__, "No Materials");
  for (Entry& entry : Methods) {
    if (entry.second) entry.second->Release();
  }
  Methods.assign(n, Entry(nullptr, nullptr));
  for (uint32_t i = 0; i < n; ++i) {
    // The last pair serves all further entries: with 2 pairs and n = 4 they use pairs 0, 1, 1, 1.
    const FilePair& pair = i < FileData.size() ? FileData[i] : FileData.back();
    Methods[i] = Entry(FindMethod(pair.effect), AcquireMaterial(pair.material));
  }
  // Swapping with an empty vector also frees the storage, which clear would keep.
  std::vector<FilePair>().swap(FileData);
}

void RenderMethods::ResolveAll() {
  if (FileData.empty()) Assert("FileData.size() != 0", "RenderMethod", __LINE__, "No Materials");
  Resolve(static_cast<uint32_t>(FileData.size()));
}

void RenderMethods::Resize(uint32_t n) {
  while (Methods.size() > n) {
    if (Methods.back().second) Methods.back().second->Release();
    Methods.pop_back();
  }
  // Growing repeats the last entry, each copy with its own material reference. An empty list has
  // nothing to repeat and stays empty.
  while (!Methods.empty() && Methods.size() < n) {
    Entry copy = Methods.back();
    if (copy.second) copy.second->AddRef();
    Methods.push_back(copy);
  }
}

void RenderMethods::SetMethod(uint32_t index, const std::string& effectName) {
  if (index >= Methods.size()) {
    Assert("method != Methods.size()", "RenderMethod", __LINE__, "Bad Index on Shader");
  }
  Methods[index].first = FindMethod(effectName);
}

void RenderMethods::SetMaterial(uint32_t index, const std::string& materialFile) {
  if (index >= Methods.size()) {
    Assert("method != Methods.size()", "RenderMethod", __LINE__, "Bad Index on Material");
  }
  // Acquired before the old one is released, so setting the same material again cannot drop its
  // last reference in between.
  Material* material = AcquireMaterial(materialFile);
  if (Methods[index].second) Methods[index].second->Release();
  Methods[index].second = material;
}
