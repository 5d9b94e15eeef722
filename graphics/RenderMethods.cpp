#include "graphics/RenderMethods.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/Material.h"
#include "zaxel/Assert.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/XMLLoader.h"

namespace {

const char kItemElement[] = "rendermethod";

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
    const FilePair& pair = i < FileData.size() ? FileData[i] : FileData.back();
    Methods[i] = Entry(FindMethod(pair.effect), AcquireMaterial(pair.material));
  }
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
  Material* material = AcquireMaterial(materialFile);
  if (Methods[index].second) Methods[index].second->Release();
  Methods[index].second = material;
}

void RenderMethods::WriteXML(XMLWriter& writer) const {
  writer.BeginElement("RenderMethods");
  writer.WriteAttribute("name", "Methods");
  writer.BeginElement("list");
  writer.WriteAttribute("name", "FileData");
  writer.WriteAttribute("size", static_cast<uint32_t>(FileData.size()));
  writer.WriteAttribute("type", kItemElement);
  for (const FilePair& pair : FileData) {
    writer.BeginElement(kItemElement);
    writer.Write("Effect", pair.effect);
    writer.Write("Material", pair.material);
    writer.EndElement(kItemElement);
  }
  writer.EndElement("list");
  writer.EndElement("RenderMethods");
}

// Items are read one by one, so a "size" larger than the file's items ends
// at the reader's element check, never in a huge allocation.
void RenderMethods::ReadXML(XMLReader& reader) {
  if (!reader.BeginElement("RenderMethods")) return;
  if (reader.BeginElement("list")) {
    uint32_t count = reader.ReadAttribute("size");
    std::vector<FilePair> read;
    for (uint32_t i = 0; i < count; ++i) {
      FilePair pair;
      if (reader.BeginElement(kItemElement)) {
        reader.Read("Effect", pair.effect);
        reader.Read("Material", pair.material);
        reader.EndElement(kItemElement);
      }
      read.push_back(std::move(pair));
    }
    reader.EndElement("list");
    FileData = std::move(read);
  }
  reader.EndElement("RenderMethods");
}

void RenderMethods::WriteBinary(BinaryStream& stream) const {
  stream.Write(static_cast<uint32_t>(FileData.size()));
  for (const FilePair& pair : FileData) {
    stream.WriteString(pair.effect);
    stream.WriteString(pair.material);
  }
}

void RenderMethods::ReadBinary(BinaryStream& stream) {
  uint32_t count = 0;
  stream.Read(count);
  std::vector<FilePair> read;
  for (uint32_t i = 0; i < count && !stream.Failed(); ++i) {
    FilePair pair;
    stream.ReadString(pair.effect);
    stream.ReadString(pair.material);
    if (!stream.Failed()) read.push_back(std::move(pair));
  }
  FileData = std::move(read);
}
