// Vertex shaders of the software device: vertex declarations, vs.1.x token programs decoded
// into a compact form, and the interpreter that runs one vertex through a program.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/raster.h"
#include "platform/win32_types.h"

namespace d3d8vs {

constexpr int kInputCount = 16;
constexpr int kTempCount = 12;
constexpr int kTexOutputs = 8;

// Stream 0's layout: where each input register's data lies and in which type.
struct Declaration {
  struct Element {
    int reg;
    DWORD type;  // D3DVSDT_*
    UINT offset;
  };
  std::vector<Element> elements;
  UINT size = 0;  // bytes of one vertex the declaration reads
};
// False for anything but stream 0 with REG tokens (FLOAT1-4, D3DCOLOR, UBYTE4, SHORT2/4) and
// the end token within 256 tokens.
bool ParseDeclaration(const DWORD* tokens, Declaration* out);
// The input registers of one vertex: registers the declaration does not fill read (0, 0, 0, 1).
void LoadInputs(const Declaration& decl, const BYTE* vertex, float (*inputs)[4]);

// One decoded instruction: the opcode and up to three sources and a destination, each as an
// index into the vertex's register file (or the constant file) with swizzle and negation.
struct Operand {
  uint16_t index = 0;  // register file slot (see File), or constant number / offset
  uint8_t file = 0;
  bool relative = false;
  bool negate = false;
  uint8_t swizzle[4] = {0, 1, 2, 3};
  uint8_t mask = 0xF;
};
struct Instruction {
  DWORD opcode = 0;
  Operand dest;
  Operand src[3];
  int sources = 0;
};
// def instructions: constants the program sets for itself, over the device's.
struct Definition {
  int reg;
  float value[4];
};
struct Program {
  std::vector<Instruction> code;
  std::vector<Definition> definitions;
};
// Decodes a vs.1.0/vs.1.1 program (at most maxVersion, a D3DVS_VERSION value) of at most 4,096
// tokens up to its end token; false for anything it cannot run.
bool DecodeProgram(const DWORD* tokens, DWORD maxVersion, Program* out);

// What one vertex leaves in the output registers; unwritten ones read (0, 0, 0, 1), the colours
// are clamped to 0..1.
struct Outputs {
  float position[4];
  float diffuse[4];
  float specular[4];
  float tex[kTexOutputs][4];
  float fog;
  float pointSize;
};
// Runs one vertex. constants holds constantCount registers; relative reads outside them give 0.
void Run(const Program& program, const float (*constants)[4], int constantCount,
         const float (*inputs)[4], Outputs* out);

// The outputs as the rasterizer's clipping stage takes them.
void ToShaded(const Outputs& out, d3d8raster::ShadedVertex* vertex);

}  // namespace d3d8vs
