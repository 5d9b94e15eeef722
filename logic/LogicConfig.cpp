/*
 * Steps through and searches the map list; an index past its end restarts at 0 when stepping but
 * gives an empty name in CurrentMap.
 */
#include "logic/LogicConfig.h"

#include <algorithm>

std::string LogicConfig::StepMap(bool forward) {
  if (mapXMLFiles.empty()) return {};
  const size_t count = mapXMLFiles.size();
  if (mCurrentMap >= count) mCurrentMap = 0;
  // Adding count before taking 1 keeps the unsigned index from underflowing: with 3 maps, back
  // from 0 gives (0 + 3 - 1) % 3 = 2.
  mCurrentMap = forward ? (mCurrentMap + 1) % count : (mCurrentMap + count - 1) % count;
  return mapXMLFiles[mCurrentMap];
}

std::string LogicConfig::CurrentMap() const {
  return mCurrentMap < mapXMLFiles.size() ? mapXMLFiles[mCurrentMap] : std::string();
}

bool LogicConfig::IsListedMap(const std::string& file) const {
  return std::find(mapXMLFiles.begin(), mapXMLFiles.end(), file) != mapXMLFiles.end();
}
