// Shader objects: the list, creation from files and text, and the device shaders they own.
#include "engine/scene/shader.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

namespace {

// Keeps the list of shader objects and turns assembler source into device shaders. A creation call
// first drops what the object holds, then assembles into code_, then asks the device for a handle.
// The two kinds share the assembly step in the base class and differ in the device calls.
// Initialize must run before the first shader is created, and Finalize should run while the device
// still exists, because the destructors delete handles through it.
VornObjectList shaderList;

}  // namespace

uint32_t VornShader::Initialize() {
  shaderList.Init();
  return 1;
}

void VornShader::Finalize() { shaderList.ReleaseAll(); }

VornObjectList* VornShader::GetList() { return &shaderList; }

// Only the code is released here; the derived destructor has already dealt with the handle, whose
// delete call depends on the kind.
VornShader::~VornShader() { DropCode(); }

void VornShader::DropCode() {
  if (code_) code_->Release();
  // Cleared so that a second drop does nothing.
  code_ = nullptr;
}

bool VornShader::AssembleFile(const char* path) {
  VornApp::SetCurrentDirectoryToExe();
  // The pointer in code_ is overwritten without a release, so callers must drop the old buffer
  // first.
  return SUCCEEDED(D3DXAssembleShaderFromFileA(path, 0, nullptr, &code_, nullptr));
}

bool VornShader::AssembleText(const char* text) {
  if (!text) return false;
  return SUCCEEDED(
      D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, nullptr, &code_, nullptr));
}

VornVertexShader* CreateVertexShader() {
  auto* shader = new (std::nothrow) VornVertexShader();
  if (shader) shaderList.InsertEnd(shader);
  return shader;
}

VornPixelShader* CreatePixelShader() {
  auto* shader = new (std::nothrow) VornPixelShader();
  if (shader) shaderList.InsertEnd(shader);
  return shader;
}

// Vertex shaders.

VornVertexShader::~VornVertexShader() { Drop(); }

void VornVertexShader::Drop() {
  if (handle_ != kNoHandle) {
    // With no device the handle is simply forgotten, and the code buffer is still released.
    if (IDirect3DDevice8* device = VornGraphics::GetDevice()) device->DeleteVertexShader(handle_);
    handle_ = kNoHandle;
  }
  DropCode();
}

bool VornVertexShader::CreateOnDevice(const uint32_t* declaration) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device || !code_) return false;
  const DWORD usage = VornGraphics::GetCapsValue() == 1 ? D3DUSAGE_SOFTWAREPROCESSING : 0;
  // The handle goes through a local, so handle_ changes only on success.
  DWORD handle = kNoHandle;
  const HRESULT hr = device->CreateVertexShader(
      declaration, static_cast<const DWORD*>(code_->GetBufferPointer()), &handle, usage);
  if (FAILED(hr)) return false;
  handle_ = handle;
  return true;
}

bool VornVertexShader::CreateFromFile(const char* path, const uint32_t* declaration) {
  Drop();
  // A failed assembly never reaches the device. If only the device call fails, the tokens stay in
  // code_ without a handle.
  return AssembleFile(path) && CreateOnDevice(declaration);
}

bool VornVertexShader::CreateFromMemory(const char* text, const uint32_t* declaration) {
  Drop();
  return AssembleText(text) && CreateOnDevice(declaration);
}

// Pixel shaders.

VornPixelShader::~VornPixelShader() { Drop(); }

void VornPixelShader::Drop() {
  if (handle_ != kNoHandle) {
    if (IDirect3DDevice8* device = VornGraphics::GetDevice()) device->DeletePixelShader(handle_);
    handle_ = kNoHandle;
  }
  DropCode();
}

bool VornPixelShader::CreateOnDevice() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device || !code_) return false;
  DWORD handle = kNoHandle;
  if (FAILED(
          device->CreatePixelShader(static_cast<const DWORD*>(code_->GetBufferPointer()), &handle)))
    return false;
  handle_ = handle;
  return true;
}

bool VornPixelShader::CreateFromFile(const char* path) {
  // The old shader is gone even if the new one then fails.
  Drop();
  return AssembleFile(path) && CreateOnDevice();
}

bool VornPixelShader::CreateFromMemory(const char* text) {
  Drop();
  return AssembleText(text) && CreateOnDevice();
}
