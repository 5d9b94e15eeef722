#pragma once
// The six vertex layouts of the graphics module, by index: 0 static mesh,
// 1 skinned mesh, 2 shadow edge quads, 3 coloured and textured, 4 terrain,
// 5 pre-transformed full-screen quads.

#include <vector>

#include "platform/d3d9/D3D9.h"

constexpr int kVertexDeclarationCount = 6;

// The element list of a layout (ending with D3DDECL_END).
const d3d9::D3DVERTEXELEMENT9* VertexDeclarationElements(int index);

// Creates the six on the device (the list is made six long first).
void MakeVertexDeclarations(d3d9::IDirect3DDevice9* device,
                            std::vector<d3d9::IDirect3DVertexDeclaration9*>& declarations);
// Releases them and clears the entries.
void FreeVertexDeclarations(std::vector<d3d9::IDirect3DVertexDeclaration9*>& declarations);
