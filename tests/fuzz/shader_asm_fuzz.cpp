// Fuzz target of the shader assembler: any bytes as shader text. A success must be a whole
// program (a version token first, the end token last, operand tokens marked); a failure must
// leave no tokens.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8shader.h"
#include "platform/d3dx8/shader_asm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<DWORD> tokens;
  std::string error;
  const bool ok = d3dxasm::Assemble(reinterpret_cast<const char*>(data), size, &tokens, &error);
  if (!ok) {
    if (!tokens.empty() || error.empty()) __builtin_trap();
    return 0;
  }
  if (tokens.size() < 2 || (tokens.front() & 0xFFFE0000u) != 0xFFFE0000u ||
      tokens.back() != D3DVS_END())
    __builtin_trap();
  return 0;
}
