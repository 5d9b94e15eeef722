#pragma once
// The skeleton and animation assets of ZMF files.

#include "graphics/AssetManager.h"

class Skeleton : public Asset {};

class Animation : public Asset {};
