#include "zaxel/CogStreamLoader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "zaxel/Assert.h"
#include "zaxel/Cog.h"
#include "zaxel/CogControl.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace {

// One name per file, however it is spelt ("Data/x.xml", "Data//x.xml").
std::string CanonicalName(const std::string& file) {
  char resolved[PATH_MAX];
  if (realpath(file.c_str(), resolved)) return resolved;
  return file;
}

}  // namespace

void CogStreamLoader::Load(const std::string& file) {
  std::string canonical = CanonicalName(file);
  if (std::find(mOpenFiles.begin(), mOpenFiles.end(), canonical) != mOpenFiles.end()) {
    GetConsole().AddLine("Arcfile " + file + " is already being read; not read again");
    mDone = true;
    return;
  }
  mDone = false;
  XMLReader reader;
  reader.Open(file);
  if (!reader.IsOpen()) return;
  mOpenFiles.push_back(canonical);
  // The file stays on the list only while it is read, also when a cog's
  // set-up raises the engine exception.
  struct Leave {
    std::vector<std::string>& files;
    ~Leave() { files.pop_back(); }
  } leave{mOpenFiles};
  while (!mDone) ReadElement(reader);
  reader.Close();
}

Cog* CogStreamLoader::ReadElement(XMLReader& reader) {
  reader.BeginElement(nullptr);
  const std::string element = reader.ElementName();
  if (element == "cog") {
    std::string typeName;
    reader.GetAttribute("CogID") >> typeName;
    Cog* cog = CoreEngine::Instance()->GetCogControl().CreateCog(typeName, 0);
    cog->ReadXML(reader);
    cog->Setup(0);
    reader.EndElement("cog");
    return cog;
  }
  if (element == "Stream") {
    mDone = true;
    return nullptr;
  }
  if (element == "arcfile") {
    std::string path;
    reader.ReadText(path);
    // The open assertion would name no file: name the stream the element stands in.
    if (path.empty()) {
      Assert("isvalid", "XMLLoader", 96, "<- Error Opening XML File\nIn file " + reader.FileName());
    }
    Load(path);
    reader.EndElement("arcfile");
    mDone = false;
    return nullptr;
  }
  return nullptr;
}
