/*
 * Numbers the asset managers from one shared counter, starting at 1.
 */
#include "graphics/AssetManager.h"

uint16_t NextAssetManagerID() {
  static uint16_t sNext = 0;
  return ++sNext;
}
