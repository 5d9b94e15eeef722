// Fonts: the face name resolved through fontconfig, the characters 32..255
// baked into an atlas with stb_truetype, text drawn as screen quads.

#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/d3d9/Internal.h"
#include "platform/d3dx9/D3DX9.h"
#include "platform/d3dx9/ScreenStates.h"

namespace d3dx9 {
namespace {

constexpr int kFirstChar = 32;
constexpr int kCharCount = 224;
constexpr uint32_t kBoldWeight = 700;

struct FontFile {
  std::string path;
  int index = 0;
};

FontFile ResolveFace(const char* face, bool bold) {
  FontFile result;
  if (!FcInit()) return result;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face && *face ? face : "sans"));
  if (!pattern) return result;
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult match = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &match);
  if (found) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
      result.path = reinterpret_cast<const char*>(file);
    }
    FcPatternGetInteger(found, FC_INDEX, 0, &result.index);
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return result;
}

}  // namespace

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int height, uint32_t width, uint32_t weight,
                        uint32_t mipLevels, int32_t italic, uint32_t charSet,
                        uint32_t outputPrecision, uint32_t quality, uint32_t pitchAndFamily,
                        const char* faceName, ID3DXFont** font) {
  if (!device || !font || height == 0) return D3DERR_INVALIDCALL;
  *font = nullptr;
  FontFile file = ResolveFace(faceName, weight >= kBoldWeight);
  std::ifstream in(file.path, std::ios::binary);
  if (file.path.empty() || !in) return E_FAIL;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int offset = stbtt_GetFontOffsetForIndex(data.data(), file.index);
  stbtt_fontinfo info;
  if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) return E_FAIL;

  float pixelHeight = float(std::abs(height));
  std::vector<stbtt_bakedchar> baked(kCharCount);
  std::vector<uint8_t> coverage;
  int side = 256;
  for (; side <= 4096; side *= 2) {
    coverage.assign(size_t(side) * size_t(side), 0);
    if (stbtt_BakeFontBitmap(data.data(), offset, pixelHeight, coverage.data(), side, side,
                             kFirstChar, kCharCount, baked.data()) > 0) {
      break;
    }
  }
  if (side > 4096) return E_FAIL;

  IDirect3DTexture9* atlas = nullptr;
  HRESULT hr = device->CreateTexture(uint32_t(side), uint32_t(side), 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &atlas, nullptr);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked;
  atlas->LockRect(0, &locked, nullptr, 0);
  auto* texels = static_cast<uint8_t*>(locked.pBits);
  for (size_t i = 0; i < coverage.size(); ++i) {
    texels[i * 4 + 0] = texels[i * 4 + 1] = texels[i * 4 + 2] = 255;
    texels[i * 4 + 3] = coverage[i];
  }
  atlas->UnlockRect(0);

  auto* result = new ID3DXFont();
  result->mDevice = device;
  device->AddRef();
  result->mAtlas = atlas;
  result->mFontFile = file.path;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  result->mAscent = std::round(float(ascent) * scale);
  result->mLineHeight = int(std::lround(float(ascent - descent + lineGap) * scale));
  float inverse = 1.0f / float(side);
  for (int i = 0; i < kCharCount; ++i) {
    const stbtt_bakedchar& c = baked[size_t(i)];
    result->mGlyphs[i] = {float(c.x0) * inverse, float(c.y0) * inverse, float(c.x1) * inverse,
                          float(c.y1) * inverse, c.xoff, c.yoff,
                          c.xoff + float(c.x1 - c.x0), c.yoff + float(c.y1 - c.y0), c.xadvance};
  }
  *font = result;
  return D3D_OK;
}

ID3DXFont::~ID3DXFont() {
  if (mAtlas) mAtlas->Release();
  if (mDevice) mDevice->Release();
}

float ID3DXFont::MeasureLine(const std::string& line) const {
  float width = 0.0f;
  for (unsigned char c : line) {
    if (c >= kFirstChar) width += mGlyphs[c - kFirstChar].advance;
  }
  return width;
}

std::vector<std::string> ID3DXFont::LayOut(const std::string& text, uint32_t format,
                                           int width) const {
  std::vector<std::string> lines;
  std::vector<std::string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::string joined = text;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    paragraphs.push_back(joined);
  } else {
    size_t start = 0;
    while (true) {
      size_t end = text.find('\n', start);
      paragraphs.push_back(text.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (const std::string& paragraph : paragraphs) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(paragraph);
      continue;
    }
    std::string line;
    size_t position = 0;
    while (position <= paragraph.size()) {
      size_t space = paragraph.find(' ', position);
      std::string word = paragraph.substr(position, space == std::string::npos ? space : space - position);
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && MeasureLine(candidate) > float(width)) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      if (space == std::string::npos) break;
      position = space + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

int ID3DXFont::DrawTextA(ID3DXSprite* sprite, const char* text, int count, win32::RECT* rect,
                         uint32_t format, D3DCOLOR color) {
  if (!text || !rect) return 0;
  std::string content = count < 0 ? std::string(text) : std::string(text, size_t(count));
  int width = rect->right - rect->left, height = rect->bottom - rect->top;
  std::vector<std::string> lines = LayOut(content, format, width);
  int total = int(lines.size()) * mLineHeight;
  if (format & DT_CALCRECT) {
    float widest = 0.0f;
    for (const std::string& line : lines) widest = std::max(widest, MeasureLine(line));
    rect->right = rect->left + int(std::ceil(widest));
    rect->bottom = rect->top + total;
    return total;
  }
  float y = float(rect->top);
  if (format & DT_VCENTER) y = float(rect->top) + float(height - total) / 2.0f;
  if (format & DT_BOTTOM) y = float(rect->bottom - total);
  bool clip = !(format & DT_NOCLIP);
  std::vector<ScreenVertex> vertices;
  for (const std::string& line : lines) {
    float x = float(rect->left);
    float lineWidth = MeasureLine(line);
    if (format & DT_CENTER) x = float(rect->left) + (float(width) - lineWidth) / 2.0f;
    if (format & DT_RIGHT) x = float(rect->right) - lineWidth;
    x = std::round(x);
    float baseline = std::round(y) + mAscent;
    for (unsigned char c : line) {
      if (c < kFirstChar) continue;
      const Glyph& g = mGlyphs[c - kFirstChar];
      float x0 = x + g.x0 - 0.5f, x1 = x + g.x1 - 0.5f;
      float y0 = baseline + g.y0 - 0.5f, y1 = baseline + g.y1 - 0.5f;
      x += g.advance;
      if (g.x1 <= g.x0) continue;
      if (clip && (x1 < float(rect->left) || x0 > float(rect->right) || y1 < float(rect->top) ||
                   y0 > float(rect->bottom))) {
        continue;
      }
      ScreenVertex a{x0, y0, 0.0f, 1.0f, color, g.u0, g.v0};
      ScreenVertex b{x1, y0, 0.0f, 1.0f, color, g.u1, g.v0};
      ScreenVertex d{x0, y1, 0.0f, 1.0f, color, g.u0, g.v1};
      ScreenVertex e{x1, y1, 0.0f, 1.0f, color, g.u1, g.v1};
      vertices.insert(vertices.end(), {a, b, d, d, b, e});
    }
    y += float(mLineHeight);
  }
  if (!vertices.empty()) {
    ScreenStates own;
    bool useSprite = sprite && sprite->IsBegun();
    if (!useSprite) own.Enter(mDevice, true, true);
    mDevice->SetTexture(0, mAtlas);
    mDevice->SetFVF(kScreenVertexFVF);
    mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, uint32_t(vertices.size() / 3), vertices.data(),
                             sizeof(ScreenVertex));
    if (!useSprite) own.Leave();
  }
  return total;
}

}  // namespace d3dx9
