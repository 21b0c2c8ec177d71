// Pixel shaders of the software device: ps.1.0 / ps.1.1 token programs decoded into a compact
// form, and the interpreter that runs one pixel through a program in place of the texture-stage
// cascade.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32_types.h"

namespace d3d8ps {

constexpr int kConstCount = 8;
constexpr int kTexCount = 4;
// One register file for the whole machine: r0-r1, v0-v1, c0-c7, t0-t3.
constexpr int kTemp0 = 0, kColor0 = 2, kConst0 = 4, kTex0 = 12, kSlotCount = 16;

struct Source {
  uint8_t slot = 0;
  uint8_t swizzle[4] = {0, 1, 2, 3};
  DWORD modifier = 0;  // D3DSPSM_*
};
struct Instruction {
  DWORD opcode = 0;
  bool coissue = false;
  uint8_t dest = 0;  // slot
  uint8_t mask = 0xF;
  float scale = 1.0f;  // _x2, _x4, _d2
  bool saturate = false;
  int sources = 0;
  Source src[3];
  // Texture instructions: the stage of the destination t register.
  int stage = 0;
};
struct Definition {
  int reg;
  float value[4];
};
struct Program {
  std::vector<Instruction> code;
  std::vector<Definition> definitions;
  uint64_t serial = 0;  // unique to each decoded program (never 0)
};

// Decodes a ps.1.0 / ps.1.1 program of at most 1,024 tokens up to its end token, as the
// assembler writes them: registers within r0-r1, v0-v1, c0-c7, t0-t3, texture instructions on t
// registers before the arithmetic ones. False for anything else.
bool DecodeProgram(const DWORD* tokens, Program* out);

// What the texture instructions read of the stages: a sampler for the bound textures and each
// stage's bump-environment matrix (00, 01, 10, 11), luminance scale and offset.
struct Stages {
  // Stage `stage`'s texture at (u, v) as r, g, b, a in 0..1 (opaque white without a texture).
  void (*sample)(const void* context, int stage, float u, float v, float out[4]);
  const void* context;
  float bump[kTexCount][4];
  float luminanceScale[kTexCount], luminanceOffset[kTexCount];
};

// One pixel's inputs: the interpolated diffuse and specular colours (0..1) and the texture
// coordinates of stages 0-3 (u, v, w, q).
struct Pixel {
  float diffuse[4];
  float specular[4];
  float coords[kTexCount][4];
};

// Runs one pixel: constants holds c0-c7 (the program's definitions already over them). False
// when texkill discards the pixel; otherwise out holds r0 clamped to 0..1.
bool Run(const Program& program, const float (*constants)[4], const Stages& stages,
         const Pixel& pixel, float out[4]);

}  // namespace d3d8ps
