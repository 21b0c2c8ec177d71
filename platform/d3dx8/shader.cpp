// D3DXAssembleShader and D3DXAssembleShaderFromFileA: the assembler's tokens into a buffer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/d3dx8/shader_asm.h"
#include "platform/win32_file.h"

namespace {

// Wraps the assembler in the D3DX calls, which return tokens and error text as buffers. The file
// variant loads the source and passes it to D3DXAssembleShader. Both clear the output pointers
// first, so a failed call leaves no stale ones behind.
constexpr size_t kMaxSourceFile = 1u << 20;

HRESULT ToBuffer(const void* bytes, size_t size, LPD3DXBUFFER* out) {
  HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(size), out);
  if (FAILED(hr)) return hr;
  if (size) std::memcpy((*out)->GetBufferPointer(), bytes, size);
  return D3D_OK;
}

}  // namespace

HRESULT D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD /*flags*/,
                           LPD3DXBUFFER* constants, LPD3DXBUFFER* code, LPD3DXBUFFER* errors) {
  if (constants) *constants = nullptr;
  if (errors) *errors = nullptr;
  if (code) *code = nullptr;
  if (!srcData || !code) return D3DERR_INVALIDCALL;
  std::vector<DWORD> tokens;
  std::string error;
  if (!d3dxasm::Assemble(static_cast<const char*>(srcData), srcDataLen, &tokens, &error)) {
    // The extra byte includes the terminating NUL, so the buffer can be read as a C string.
    if (errors) ToBuffer(error.c_str(), error.size() + 1, errors);
    return D3DXERR_INVALIDDATA;
  }
  return ToBuffer(tokens.data(), tokens.size() * sizeof(DWORD), code);
}

HRESULT D3DXAssembleShaderFromFileA(LPCSTR srcFile, DWORD flags, LPD3DXBUFFER* constants,
                                    LPD3DXBUFFER* code, LPD3DXBUFFER* errors) {
  if (constants) *constants = nullptr;
  if (errors) *errors = nullptr;
  if (code) *code = nullptr;
  if (!srcFile || !code) return D3DERR_INVALIDCALL;
  std::FILE* f = PlatformFopen(srcFile, "rb");
  if (!f) return D3DXERR_INVALIDDATA;
  // One byte more than the limit lets a single read tell a file of exactly 1 MiB, which is
  // accepted, from a larger one.
  std::vector<char> text(kMaxSourceFile + 1);
  const size_t got = std::fread(text.data(), 1, text.size(), f);
  std::fclose(f);
  if (got > kMaxSourceFile) return D3DXERR_INVALIDDATA;
  // The text has no terminator of its own, so its length travels with it.
  return D3DXAssembleShader(text.data(), static_cast<UINT>(got), flags, constants, code, errors);
}
