/*
 * Loads image files into Direct3D textures and shares them through the graphics module's texture
 * manager. A TextureRef pairs a file name with a counted reference to a Texture; Reload asks the
 * manager for that name and passes the loader that can create the object. The streams carry only
 * the file name, so a reference that was just read needs a Reload before it has an image. Without
 * a graphics module references stay empty, and their accessors cope with that.
 */
#include "graphics/Texture.h"

#include <memory>

#include "graphics/GraphicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Console.h"
#include "zaxel/XMLLoader.h"

using namespace d3dx9;

namespace {

TextureLoader gTextureLoader;

AssetManager<Texture>* Manager() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics ? &graphics->mTextureManager : nullptr;
}

}  // namespace

// ---- Texture ----

Texture::~Texture() {
  if (mTexture) mTexture->Release();
}

// Treats each level as a square of its height at four bytes a texel. Height 256 with 3 levels
// gives 262144 + 65536 + 16384 = 344064.
uint32_t Texture::EstimateBytes(uint32_t height, uint32_t mipLevels) {
  uint32_t bytes = 0;
  uint32_t h = height;
  for (uint32_t level = 0; level < mipLevels; ++level) {
    bytes += h * h * 4;
    h /= 2;
  }
  return bytes;
}

// Overwrites mTexture without releasing it, so Replace drops the old texture before calling here.
void Texture::Load(std::string fileName) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  IDirect3DDevice9* device = graphics ? graphics->GetDevice() : nullptr;
  D3DXIMAGE_INFO info{};
  HRESULT hr = device ? D3DXCreateTextureFromFileExA(device, fileName.c_str(), D3DX_DEFAULT,
                                                     D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                                     nullptr, &mTexture)
                      : D3DERR_INVALIDCALL;
  // info starts zeroed, so without a device the sizes and the estimate become 0.
  Width = info.Width;
  Height = info.Height;
  MipLevels = info.MipLevels;
  mByteEstimate = EstimateBytes(Height, MipLevels);
  if (FAILED(hr)) {
    if (!D3DXGetLastLoadError().empty()) GetConsole().AddLine(D3DXGetLastLoadError());
    Assert("!FAILED( HR )", "Texture", 40, "Failed to Load Texture " + fileName);
  }
}

// The Texture object itself stays, so each TextureRef holding it sees the new image. A raw pointer
// fetched earlier must be fetched again.
void Texture::Replace(const std::string& fileName) {
  if (mTexture) {
    mTexture->Release();
    mTexture = nullptr;
  }
  Load(fileName);
}

// The new texture is counted before the old one is released; otherwise adopting the texture
// already held could destroy it. The caller keeps its own reference.
void Texture::Adopt(IDirect3DTexture9* texture, uint32_t width, uint32_t height) {
  if (texture) texture->AddRef();
  if (mTexture) mTexture->Release();
  mTexture = texture;
  Width = width;
  Height = height;
  MipLevels = 1;
  mByteEstimate = EstimateBytes(height, 1);
}

void TextureLoader::LoadFile(Texture*& place, const std::string& fileName) {
  GetConsole().AddLine("Loading Texture " + fileName);
  // Held until loaded, so a failed load that unwinds (tests) frees it.
  auto texture = std::make_unique<Texture>();
  texture->Load(fileName);
  // Set only after Load returns, so an unwinding load leaves place untouched.
  place = texture.release();
}

// ---- TextureRef ----

TextureRef::TextureRef(const TextureRef& other)
    : mTexture(other.mTexture), mFileName(other.mFileName) {
  if (mTexture) mTexture->AddRef();
}

TextureRef& TextureRef::operator=(const TextureRef& other) {
  if (this == &other) return *this;
  if (other.mTexture) other.mTexture->AddRef();
  Release();
  mTexture = other.mTexture;
  return *this;
}

TextureRef::~TextureRef() { Release(); }

// The name is kept even when nothing can be loaded yet, so a later Reload can still use it.
void TextureRef::Load(const std::string& fileName) {
  Release();
  mFileName = fileName;
  Reload();
}

void TextureRef::Reload() {
  Release();
  if (mFileName.empty()) return;
  if (AssetManager<Texture>* manager = Manager()) {
    mTexture = manager->Acquire(mFileName, gTextureLoader);
  }
}

// Keeps the file name for Reload. Nulling the pointer lets the destructor follow an explicit
// Release without dropping the reference twice.
void TextureRef::Release() {
  if (mTexture) mTexture->Release();
  mTexture = nullptr;
}

IDirect3DTexture9* TextureRef::GetD3DTexture() const {
  return mTexture ? mTexture->GetD3DTexture() : nullptr;
}

// An empty reference reports 1 rather than 0, so dividing by the size stays defined.
uint32_t TextureRef::GetWidth() const { return mTexture ? mTexture->Width : 1; }
uint32_t TextureRef::GetHeight() const { return mTexture ? mTexture->Height : 1; }

HRESULT TextureRef::Apply(uint32_t stage, IDirect3DDevice9* device) const {
  // An empty reference passes null, which unbinds the stage.
  return device->SetTexture(stage, GetD3DTexture());
}

// ---- streams ----

void WriteValue(XMLWriter& writer, const char* name, const TextureRef& value) {
  writer.BeginElement("texture");
  writer.WriteAttribute("name", name);
  writer.WriteText(value.GetFileName());
  writer.EndElement("texture");
}

void ReadValue(XMLReader& reader, const char* name, TextureRef& value) {
  // A missing element leaves the reference with the name it had.
  if (!reader.BeginElement("texture")) return;
  std::string file = value.GetFileName();
  reader.ReadText(file);
  value.SetFileName(file);
  reader.EndElement("texture");
}

void WriteValue(BinaryStream& stream, const char*, const TextureRef& value) {
  stream.WriteString(value.GetFileName());
}

// Nothing in the stream marks the field, so reads must follow the order of the writes.
void ReadValue(BinaryStream& stream, const char*, TextureRef& value) {
  std::string file = value.GetFileName();
  stream.ReadString(file);
  value.SetFileName(file);
}
