#pragma once
// The method and material of each sub-mesh of a model: loaded as (effect
// name, material file) pairs, resolved to the method library's methods and
// the material manager's materials when the model is attached.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zaxel/StreamFields.h"

class Material;
class RenderMethod;

class RenderMethods {
 public:
  struct FilePair {
    std::string effect;
    std::string material;

    template <class A>
    void Fields(A& a) {
      a("Effect", effect);
      a("Material", material);
    }
  };
  using Entry = std::pair<RenderMethod*, Material*>;

  RenderMethods() = default;
  // Releases the materials.
  ~RenderMethods();
  RenderMethods(const RenderMethods&) = delete;
  RenderMethods& operator=(const RenderMethods&) = delete;

  // n entries: pair i, or the last pair again past the list's end. An empty
  // list is fatal ("No Materials"). The names are dropped afterwards.
  void Resolve(uint32_t n);
  // One entry per pair.
  void ResolveAll();
  // To n entries after the model changed: new entries repeat the last one
  // (taking their own material reference), surplus ones are released.
  void Resize(uint32_t n);
  // Fatal past the end ("Bad Index on Shader" / "Bad Index on Material").
  void SetMethod(uint32_t index, const std::string& effectName);
  void SetMaterial(uint32_t index, const std::string& materialFile);
  const Entry& GetEntry(uint32_t index) const { return Methods[index]; }
  uint32_t Size() const { return static_cast<uint32_t>(Methods.size()); }
  // Releases every material and empties both lists.
  void Clear();

  // The models stream the pairs as a group of this element:
  // a("Methods", Group(RenderMethods::kElement, mMethods)), a list of
  // "rendermethod" items in XML, a count and the pairs in binary.
  static constexpr char kElement[] = "RenderMethods";
  template <class A>
  void Fields(A& a) {
    a("FileData", Records("rendermethod", FileData));
  }

  std::vector<FilePair> FileData;
  std::vector<Entry> Methods;
};
