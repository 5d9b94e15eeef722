#pragma once
// Cog stream files: a sequence of "cog" elements to create and "arcfile"
// elements that name further stream files, read in place. The core reads
// the genesis stream "Config/genesis.xml" with it at start-up.

#include <string>
#include <vector>

class Cog;
class XMLReader;

class CogStreamLoader {
 public:
  void Load(const std::string& file);
  // Reads one element; returns the cog it created, or null.
  Cog* ReadElement(XMLReader& reader);

 private:
  bool mDone = false;
  // The files being read, so an arcfile that leads back to one is refused.
  std::vector<std::string> mOpenFiles;
};
