// The shader assembler behind D3DXAssembleShader: text in, Direct3D 8 tokens out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace d3dxasm {

// Assembles `length` bytes of text (a NUL byte ends it). On failure returns false, leaves
// *tokens empty and puts "line N: what" into *error.
bool Assemble(const char* text, size_t length, std::vector<DWORD>* tokens, std::string* error);

}  // namespace d3dxasm
