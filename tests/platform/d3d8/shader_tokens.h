// Shader token streams from assembler text, for the shader tests.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8.h"

namespace d3d8test {

// The tokens the assembler writes for `text`; empty (and a test failure) when it refuses it.
std::vector<DWORD> Tokens(const std::string& text);

}  // namespace d3d8test
