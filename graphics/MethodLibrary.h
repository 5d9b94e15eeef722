#pragma once
// Every render method: the list read from Config/Methods.xml, compiled into
// one effect pool (shared parameters reach every effect), found by name or
// by pass slot.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/RenderMethod.h"

class MethodLibrary {
 public:
  static constexpr int32_t kPassSlots = 20;

  // Reads the method list (nothing is compiled yet). PassIDs outside 0 to
  // 19 other than -1 are refused with a console line: that method gets no
  // slot.
  explicit MethodLibrary(const std::string& file = "Config/Methods.xml");
  ~MethodLibrary();
  MethodLibrary(const MethodLibrary&) = delete;
  MethodLibrary& operator=(const MethodLibrary&) = delete;

  // Compiles every method whose file exists. A compile failure shows the
  // "Fx Compile Error" box with the compiler's text and asks the core to
  // quit after the frame.
  void Compile(d3d9::IDirect3DDevice9* device);
  // Compiles again, keeping the RenderMethod objects models point to: each
  // gets its new effect (or keeps the old one when the new fails).
  void Reload(d3d9::IDirect3DDevice9* device);
  // Deletes every method and the pool.
  void Release();

  // The method of that name, or null (an unknown name is remembered as
  // null).
  RenderMethod* GetMethod(const std::string& name);
  // The method in the slot, or null for an empty slot or a PassID outside
  // the table.
  RenderMethod* GetPassMethod(uint32_t passID) const;

  void OnLostDevice();
  void OnResetDevice();

  void SetPixelShader2Support(bool supported) { mPixelShader2 = supported; }
  const std::vector<MethodInfo>& GetInfos() const { return mInfos; }
  d3dx9::ID3DXEffectPool* GetPool() const { return mPool; }

 private:
  // The compiled effect of an entry, or null (reported) when it fails.
  d3dx9::ID3DXEffect* CompileEffect(d3d9::IDirect3DDevice9* device, const MethodInfo& info);
  void Place(size_t index, RenderMethod* method);

  std::vector<RenderMethod*> mPassTable;
  std::map<std::string, RenderMethod*> mNames;
  std::vector<MethodInfo> mInfos;
  // The method of each entry (null where it did not compile); owned.
  std::vector<std::unique_ptr<RenderMethod>> mMethods;
  d3dx9::ID3DXEffectPool* mPool = nullptr;
  bool mPixelShader2 = false;
};
