#pragma once
// Image files as shared textures (one Texture asset per file name, kept by
// the graphics module's texture manager), and TextureRef, the value the
// rest of the engine holds them by.

#include <cstdint>
#include <string>

#include "graphics/AssetManager.h"
#include "platform/d3dx9/D3DX9.h"

class BinaryStream;
class XMLWriter;
class XMLReader;

class Texture : public Asset {
 public:
  Texture() = default;
  ~Texture() override;

  uint32_t GetByteSize() const override { return mByteEstimate; }
  // Creates the device texture from the file; a file that cannot be
  // loaded is fatal ("Failed to Load Texture " + name).
  void Load(std::string fileName) override;
  // Loads the file again in place (it changed on disk); every holder of
  // the texture sees the new image.
  void Replace(const std::string& fileName);

  // Sum over the levels of h x h x 4, h halving from the height.
  static uint32_t EstimateBytes(uint32_t height, uint32_t mipLevels);

  d3d9::IDirect3DTexture9* GetD3DTexture() const { return mTexture; }
  // Takes one reference on a texture made elsewhere (the GUI's mini-map).
  void Adopt(d3d9::IDirect3DTexture9* texture, uint32_t width, uint32_t height);

  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t MipLevels = 0;

 private:
  uint32_t mByteEstimate = 0;
  d3d9::IDirect3DTexture9* mTexture = nullptr;
};

// What the texture manager calls on a miss: "Loading Texture " + name on
// the console, a new Texture, its Load.
class TextureLoader : public AssetLoader<Texture> {
 public:
  void LoadFile(Texture*& place, const std::string& fileName) override;
};

// A texture by the name it was asked for; holds one reference.
class TextureRef {
 public:
  TextureRef() = default;
  TextureRef(const TextureRef& other);
  // Takes the other's texture; keeps its own file name.
  TextureRef& operator=(const TextureRef& other);
  ~TextureRef();

  // Releases the old texture, stores the name and (unless it is empty)
  // acquires that texture.
  void Load(const std::string& fileName);
  // Acquires the texture of the stored name again.
  void Reload();
  // Releases the texture; the name stays.
  void Release();

  bool IsSet() const { return mTexture != nullptr; }
  explicit operator bool() const { return IsSet(); }
  Texture* GetTexture() const { return mTexture; }
  d3d9::IDirect3DTexture9* GetD3DTexture() const;
  // 1 when empty.
  uint32_t GetWidth() const;
  uint32_t GetHeight() const;
  // Sets the texture (or none) on the stage.
  d3d9::HRESULT Apply(uint32_t stage, d3d9::IDirect3DDevice9* device) const;

  const std::string& GetFileName() const { return mFileName; }
  void SetFileName(const std::string& fileName) { mFileName = fileName; }

 private:
  Texture* mTexture = nullptr;
  std::string mFileName;
};

// The "texture" value of XML streams: its text is the file name; reading
// sets the name only (owners Reload afterwards). The binary form is the
// file name as a string.
void WriteValue(XMLWriter& writer, const char* name, const TextureRef& value);
void ReadValue(XMLReader& reader, const char* name, TextureRef& value);
void WriteValue(BinaryStream& stream, const char* name, const TextureRef& value);
void ReadValue(BinaryStream& stream, const char* name, TextureRef& value);
