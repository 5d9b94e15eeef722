#pragma once
// The ZM model asset: the sub-meshes of one ZMF mesh file.

#include "graphics/AssetManager.h"

class ZMModel : public Asset {};
