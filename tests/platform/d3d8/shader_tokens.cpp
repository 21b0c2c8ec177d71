/*
 * Turns shader text into tokens the caller owns, copying them out before the assembler's buffer is
 * released.
 */
#include "shader_tokens.h"

#include <gtest/gtest.h>

#include "platform/d3dx8.h"

namespace d3d8test {

std::vector<DWORD> Tokens(const std::string& text) {
  LPD3DXBUFFER code = nullptr;
  EXPECT_EQ(
      D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &code, nullptr),
      D3D_OK)
      << text;
  std::vector<DWORD> t;
  if (!code) return t;
  const auto* p = static_cast<const DWORD*>(code->GetBufferPointer());
  // The buffer size is in bytes, four to a token.
  t.assign(p, p + code->GetBufferSize() / 4);
  code->Release();
  return t;
}

}  // namespace d3d8test
