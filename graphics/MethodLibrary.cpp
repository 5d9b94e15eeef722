/*
 * Turns the method list into compiled effects and hands them out by name or pass slot. The
 * constructor only parses the list, so lookups find no method until Compile has run. mMethods runs
 * parallel to mInfos and owns the methods, while mNames and mPassTable hold plain pointers to
 * them. Reload swaps the effects inside the existing methods, so pointers held elsewhere stay
 * valid.
 */
#include "graphics/MethodLibrary.h"

#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Text.h"

using namespace d3dx9;

namespace {

const char kCompileErrorCaption[] = "Fx Compile Error";

void ReportCompileError(const MethodInfo& info, ID3DXBuffer* errors) {
  std::string text;
  // The size counts the terminating zero, so a size of 1 is an empty message and the fallback text
  // is shown instead.
  if (errors && errors->GetBufferSize() > 1) {
    text = static_cast<const char*>(errors->GetBufferPointer());
  } else {
    text = "The effect " + info.FileName + " of the method " + info.Name + " did not compile.";
  }
  win32::MessageBoxA(nullptr, text.c_str(), kCompileErrorCaption,
                     win32::MB_OK | win32::MB_ICONEXCLAMATION);
  if (CoreEngine* core = CoreEngine::Instance()) core->QuitWithError();
}

// The method stays out and its objects are not drawn; the game goes on.
void ReportMissingEffect(const MethodInfo& info) {
  GetConsole().AddLine("Methods: the effect " + info.FileName + " of the method " + info.Name +
                       " cannot be opened; the method is left out");
}

}  // namespace

MethodLibrary::MethodLibrary(const std::string& file) {
  XMLReader reader;
  reader.Open(file);
  if (reader.BeginElement("list")) {
    uint32_t count = reader.ReadAttribute("size");
    for (uint32_t i = 0; i < count; ++i) {
      MethodInfo info;
      reader.Serialize(info);
      // A PassID of 20 or -2 is reported and becomes -1, while -1 itself passes silently. The
      // method stays in the list and can still be found by name.
      if (info.PassID != -1 && (info.PassID < 0 || info.PassID >= kPassSlots)) {
        GetConsole().AddLine("Methods: PassID " + std::to_string(info.PassID) + " of " +
                             info.Name + " is not a pass slot (0 to 19); it gets none");
        info.PassID = -1;
      }
      mInfos.push_back(std::move(info));
    }
    reader.EndElement("list");
  }
  reader.Close();
}

MethodLibrary::~MethodLibrary() { Release(); }

ID3DXEffect* MethodLibrary::CompileEffect(IDirect3DDevice9* device, const MethodInfo& info) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device, info.FileName.c_str(), nullptr, nullptr, 0,
                                         mPool, &effect, &errors);
  if (FAILED(hr)) {
    ReportCompileError(info, errors);
    effect = nullptr;
  }
  // The compiler can also return warnings with a successful effect, so the buffer is released on
  // both paths.
  if (errors) errors->Release();
  return effect;
}

void MethodLibrary::Place(size_t index, RenderMethod* method) {
  const MethodInfo& info = mInfos[index];
  // When two entries share a name or a slot, the later one takes it.
  mNames[info.Name] = method;
  if (info.PassID >= 0 && info.PassID < kPassSlots) mPassTable[size_t(info.PassID)] = method;
}

void MethodLibrary::Compile(IDirect3DDevice9* device) {
  if (!mPool) D3DXCreateEffectPool(&mPool);
  mPassTable.resize(kPassSlots, nullptr);
  // One element per entry keeps the indices equal to those of mInfos; an entry that is skipped
  // below stays null.
  mMethods.resize(mInfos.size());
  for (size_t i = 0; i < mInfos.size(); ++i) {
    const MethodInfo& info = mInfos[i];
    if (!FileExists(info.FileName.c_str())) {
      ReportMissingEffect(info);
      continue;
    }
    ID3DXEffect* effect = CompileEffect(device, info);
    if (!effect) continue;
    mMethods[i] = std::make_unique<RenderMethod>(info, effect);
    mMethods[i]->Init(mPixelShader2);
    Place(i, mMethods[i].get());
  }
}

void MethodLibrary::Reload(IDirect3DDevice9* device) {
  ID3DXEffectPool* oldPool = mPool;
  // CompileEffect uses mPool, so the new pool must be in place before the loop. The old one is
  // held until every entry has been handled.
  mPool = nullptr;
  D3DXCreateEffectPool(&mPool);
  mPassTable.assign(kPassSlots, nullptr);
  mMethods.resize(mInfos.size());
  for (size_t i = 0; i < mInfos.size(); ++i) {
    const MethodInfo& info = mInfos[i];
    ID3DXEffect* effect = nullptr;
    if (FileExists(info.FileName.c_str())) {
      effect = CompileEffect(device, info);
    } else {
      ReportMissingEffect(info);
    }
    if (effect && mMethods[i]) {
      mMethods[i]->ReplaceEffect(effect, mPixelShader2);
    } else if (effect) {
      mMethods[i] = std::make_unique<RenderMethod>(info, effect);
      mMethods[i]->Init(mPixelShader2);
    }
    // The slot table was emptied above, so a method that kept its old effect must be placed again
    // too.
    if (mMethods[i]) Place(i, mMethods[i].get());
  }
  // Effects that kept their old pool hold their own reference on it.
  if (oldPool) oldPool->Release();
}

void MethodLibrary::Release() {
  mMethods.clear();
  mNames.clear();
  std::fill(mPassTable.begin(), mPassTable.end(), nullptr);
  if (mPool) mPool->Release();
  mPool = nullptr;
}

RenderMethod* MethodLibrary::GetMethod(const std::string& name) { return mNames[name]; }

RenderMethod* MethodLibrary::GetPassMethod(uint32_t passID) const {
  // The table is empty before Compile, so every ID gives null then. A PassID of -1 passed as
  // unsigned is 4294967295 and also falls outside.
  return passID < mPassTable.size() ? mPassTable[passID] : nullptr;
}

void MethodLibrary::OnLostDevice() {
  for (auto& [name, method] : mNames) {
    // GetMethod leaves null entries behind for unknown names, hence the check here and in
    // OnResetDevice.
    if (method) method->GetEffect()->OnLostDevice();
  }
}

void MethodLibrary::OnResetDevice() {
  for (auto& [name, method] : mNames) {
    if (method) method->GetEffect()->OnResetDevice();
  }
}
