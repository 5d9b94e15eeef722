// Fonts: the face name resolved through fontconfig to the nearest installed
// face, the characters 32..255 rendered with FreeType into one atlas, text
// drawn as screen quads clipped to the rectangle.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/Internal.h"
#include "platform/d3dx9/D3DX9.h"
#include "platform/d3dx9/ScreenStates.h"

namespace d3dx9 {
namespace {

// Turns a face name and height into an atlas texture with a glyph table, and later turns strings
// into textured triangles. D3DXCreateFontA runs the set-up in order: ResolveFace finds the file,
// FreeTypeFace renders the characters, Pack places them, and their coverage is copied into the
// texture. DrawTextA gets its lines from LayOut, builds six vertices per visible glyph, cut by
// ClipQuad, and draws them in one call. MeasureLine and the drawing loop skip the same characters
// and add the same advances, so measured and drawn widths agree.
constexpr int kFirstChar = 32;
constexpr int kCharCount = 224;
constexpr uint32_t kBoldWeight = 700;
constexpr int kMinAtlasSide = 256;
constexpr int kMaxAtlasSide = 4096;
constexpr int kGlyphPadding = 1;

struct FontFile {
  std::string path;
  int index = 0;
  bool bold = false;
};

// An empty path in the result means failure. fontconfig picks the closest installed face, so bold
// reports the weight that was found, not the one asked for.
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
      // The string belongs to the found pattern, so it is copied before FcPatternDestroy.
      result.path = reinterpret_cast<const char*>(file);
    }
    FcPatternGetInteger(found, FC_INDEX, 0, &result.index);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    result.bold = weight >= FC_WEIGHT_BOLD;
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return result;
}

// One rendered glyph before it is packed.
struct RenderedGlyph {
  int width = 0, height = 0;
  int left = 0, top = 0;  // bitmap origin from the pen, y up
  float advance = 0.0f;
  std::vector<uint8_t> coverage;
};

class FreeTypeFace {
 public:
  FreeTypeFace() = default;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  // A face belongs to its library, so it goes first. The null tests cover an Open that stopped
  // halfway.
  ~FreeTypeFace() {
    if (mFace) FT_Done_Face(mFace);
    if (mLibrary) FT_Done_FreeType(mLibrary);
  }

  // A positive height is the cell height (ascender to descender), a
  // negative one the em height, as for Windows fonts.
  bool Open(const FontFile& file, int height) {
    if (FT_Init_FreeType(&mLibrary) != 0) return false;
    if (FT_New_Face(mLibrary, file.path.c_str(), file.index, &mFace) != 0) return false;
    FT_Size_RequestRec request{};
    request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // The size is in 1/64 pixel: a height of -20 asks for an em of 20 * 64 = 1280.
    request.height = FT_Long(std::abs(height)) * 64;
    return FT_Request_Size(mFace, &request) == 0;
  }

  // A character that fails to load or render comes back with no size and no advance, so it takes
  // no room in a line. The bitmap is copied because the next load reuses the slot.
  RenderedGlyph Render(uint32_t codePoint, bool embolden) {
    RenderedGlyph glyph;
    if (FT_Load_Char(mFace, codePoint, FT_LOAD_DEFAULT) != 0) return glyph;
    FT_GlyphSlot slot = mFace->glyph;
    if (embolden) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = float(slot->advance.x) / 64.0f;
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    for (int y = 0; y < glyph.height; ++y) {
      const uint8_t* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      std::memcpy(&glyph.coverage[size_t(y) * size_t(glyph.width)], row, size_t(glyph.width));
    }
    return glyph;
  }

  float Ascender() const { return std::round(float(mFace->size->metrics.ascender) / 64.0f); }
  int LineHeight() const { return int(std::lround(float(mFace->size->metrics.height) / 64.0f)); }

 private:
  FT_Library mLibrary = nullptr;
  FT_Face mFace = nullptr;
};

struct Placement {
  int x = 0, y = 0;
};

// Shelf packing into a square; false when the glyphs do not fit.
bool Pack(const std::vector<RenderedGlyph>& glyphs, int side, std::vector<Placement>& places) {
  places.assign(glyphs.size(), {});
  int x = kGlyphPadding, y = kGlyphPadding, shelf = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // The padding keeps an empty texel between neighbours, so filtering does not pick up the next
    // glyph: one 10 wide at x = 1 covers 1 to 10, and the next starts at 12.
    int w = glyphs[i].width + kGlyphPadding, h = glyphs[i].height + kGlyphPadding;
    if (x + w > side) {
      x = kGlyphPadding;
      y += shelf;
      shelf = 0;
    }
    if (y + h > side) return false;
    places[i] = {x, y};
    x += w;
    shelf = std::max(shelf, h);
  }
  return true;
}

// A quad of the atlas cut to the clip rectangle, texture coordinates along.
struct ClippedQuad {
  float x0, y0, x1, y1, u0, v0, u1, v1;
};

// False when nothing is left to draw. The quad must have a width and height above zero, because
// both are divisors below.
bool ClipQuad(ClippedQuad& q, const win32::RECT& clip) {
  // The edges shift by half a pixel, as the quad's corners do in DrawTextA, so a cut falls on a
  // pixel border.
  float left = float(clip.left) - 0.5f, right = float(clip.right) - 0.5f;
  float top = float(clip.top) - 0.5f, bottom = float(clip.bottom) - 0.5f;
  if (q.x1 <= left || q.x0 >= right || q.y1 <= top || q.y0 >= bottom) return false;
  float du = (q.u1 - q.u0) / (q.x1 - q.x0), dv = (q.v1 - q.v0) / (q.y1 - q.y0);
  // The texture coordinate moves first, as it needs the old edge. With x0 = 9.5, x1 = 19.5, u from
  // 0 to 0.1 and left = 11.5, du is 0.01, so u0 becomes 0.02 and x0 becomes 11.5.
  if (q.x0 < left) q.u0 += (left - q.x0) * du, q.x0 = left;
  if (q.x1 > right) q.u1 -= (q.x1 - right) * du, q.x1 = right;
  if (q.y0 < top) q.v0 += (top - q.y0) * dv, q.y0 = top;
  if (q.y1 > bottom) q.v1 -= (q.y1 - bottom) * dv, q.y1 = bottom;
  return true;
}

}  // namespace

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int height, uint32_t width, uint32_t weight,
                        uint32_t mipLevels, int32_t italic, uint32_t charSet,
                        uint32_t outputPrecision, uint32_t quality, uint32_t pitchAndFamily,
                        const char* faceName, ID3DXFont** font) {
  if (!device || !font || height == 0) return D3DERR_INVALIDCALL;
  *font = nullptr;
  bool bold = weight >= kBoldWeight;
  FontFile file = ResolveFace(faceName, bold);
  FreeTypeFace face;
  if (file.path.empty() || !face.Open(file, height)) return E_FAIL;

  // Bytes are Latin-1 code points.
  std::vector<RenderedGlyph> glyphs(kCharCount);
  // Emboldening is for a bold request that matched a lighter face; one that is bold already would
  // come out too heavy.
  for (int i = 0; i < kCharCount; ++i) {
    glyphs[size_t(i)] = face.Render(uint32_t(kFirstChar + i), bold && !file.bold);
  }
  std::vector<Placement> places;
  int side = kMinAtlasSide;
  while (side <= kMaxAtlasSide && !Pack(glyphs, side, places)) side *= 2;
  if (side > kMaxAtlasSide) return E_FAIL;

  IDirect3DTexture9* atlas = nullptr;
  HRESULT hr = device->CreateTexture(uint32_t(side), uint32_t(side), 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &atlas, nullptr);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked;
  if (FAILED(atlas->LockRect(0, &locked, nullptr, 0))) {
    atlas->Release();
    return E_FAIL;
  }
  auto* texels = static_cast<uint8_t*>(locked.pBits);
  // Clears the gaps between glyphs too, so that filtering at a glyph's edge finds alpha 0 there.
  std::memset(texels, 0, size_t(locked.Pitch) * size_t(side));
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const RenderedGlyph& g = glyphs[i];
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        uint8_t* texel =
            texels + size_t(places[i].y + y) * size_t(locked.Pitch) + size_t(places[i].x + x) * 4;
        // The bytes of an A8R8G8B8 texel are blue, green, red, alpha. The colour stays white and
        // the shape goes into alpha, so a vertex colour can tint the text.
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = g.coverage[size_t(y) * size_t(g.width) + size_t(x)];
      }
    }
  }
  atlas->UnlockRect(0);

  // The font takes its own device reference and takes over the atlas reference from CreateTexture;
  // its destructor releases both.
  auto* result = new ID3DXFont();
  result->mDevice = device;
  device->AddRef();
  result->mAtlas = atlas;
  result->mFontFile = file.path;
  result->mAscent = face.Ascender();
  result->mLineHeight = face.LineHeight();
  float inverse = 1.0f / float(side);
  for (int i = 0; i < kCharCount; ++i) {
    const RenderedGlyph& g = glyphs[size_t(i)];
    const Placement& p = places[size_t(i)];
    // Screen y grows downwards and FreeType's upwards, hence -top. A glyph with top 9 and height
    // 12 gets y from -9 to 3, so 3 rows hang below the baseline.
    result->mGlyphs[i] = {float(p.x) * inverse,
                          float(p.y) * inverse,
                          float(p.x + g.width) * inverse,
                          float(p.y + g.height) * inverse,
                          float(g.left),
                          float(-g.top),
                          float(g.left + g.width),
                          float(g.height - g.top),
                          g.advance};
  }
  *font = result;
  return D3D_OK;
}

ID3DXFont::~ID3DXFont() {
  if (mAtlas) mAtlas->Release();
  if (mDevice) mDevice->Release();
}

// Bytes are read as unsigned, so 255 gives index 223, the last glyph, and not a negative one.
// Characters below 32 add no width.
float ID3DXFont::MeasureLine(const std::string& line) const {
  float width = 0.0f;
  for (unsigned char c : line) {
    if (c >= kFirstChar) width += mGlyphs[c - kFirstChar].advance;
  }
  return width;
}

// Splits at line breaks and, with DT_WORDBREAK, at spaces where a line would exceed the width.
// DT_SINGLELINE overrides both. Empty text still gives one empty line.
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
      std::string word =
          paragraph.substr(position, space == std::string::npos ? space : space - position);
      std::string candidate = line.empty() ? word : line + " " + word;
      // With a width of 50, words 20 wide and a space of 5, two words make 45 and fit; a third
      // would make 70 and starts a new line, without the space. A word wider than the rectangle
      // stays whole, and the empty test keeps a blank line from being added before it.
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

// A negative count means that the text ends at its null. Returns the height of all lines, even if
// clipped, or 0 without text or rectangle.
int ID3DXFont::DrawTextA(ID3DXSprite* sprite, const char* text, int count, win32::RECT* rect,
                         uint32_t format, D3DCOLOR color) {
  if (!text || !rect) return 0;
  std::string content = count < 0 ? std::string(text) : std::string(text, size_t(count));
  int width = rect->right - rect->left, height = rect->bottom - rect->top;
  std::vector<std::string> lines = LayOut(content, format, width);
  int total = int(lines.size()) * mLineHeight;
  // Only measures: left and top stay, right and bottom are fitted. A widest line of 40.2 rounds up
  // to 41, so its last column is not cut.
  if (format & DT_CALCRECT) {
    float widest = 0.0f;
    for (const std::string& line : lines) widest = std::max(widest, MeasureLine(line));
    rect->right = rect->left + int(std::ceil(widest));
    rect->bottom = rect->top + total;
    return total;
  }
  float y = float(rect->top);
  // For a rectangle 100 high and three lines of 20, the text starts (100 - 60) / 2 = 20 below the
  // top. DT_BOTTOM wins if both are set.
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
      // Direct3D 9 puts pixel centres at whole coordinates, so half a pixel is taken off to lay
      // each texel on one pixel.
      ClippedQuad q{x + g.x0 - 0.5f,
                    baseline + g.y0 - 0.5f,
                    x + g.x1 - 0.5f,
                    baseline + g.y1 - 0.5f,
                    g.u0,
                    g.v0,
                    g.u1,
                    g.v1};
      // The pen moves before the tests below, so a space or a clipped glyph still takes its width.
      x += g.advance;
      // Also keeps glyphs without an area from ClipQuad, which would divide by zero.
      if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
      if (clip && !ClipQuad(q, *rect)) continue;
      ScreenVertex a{q.x0, q.y0, 0.0f, 1.0f, color, q.u0, q.v0};
      ScreenVertex b{q.x1, q.y0, 0.0f, 1.0f, color, q.u1, q.v0};
      ScreenVertex d{q.x0, q.y1, 0.0f, 1.0f, color, q.u0, q.v1};
      ScreenVertex e{q.x1, q.y1, 0.0f, 1.0f, color, q.u1, q.v1};
      vertices.insert(vertices.end(), {a, b, d, d, b, e});
    }
    y += float(mLineHeight);
  }
  if (!vertices.empty()) {
    ScreenStates own;
    // Inside a begun sprite the current states are left alone; otherwise Enter and Leave must stay
    // paired around the draw. The sprite may be null.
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
