// The pixel-shader interpreter: texture addressing first, then the arithmetic instructions with
// their source modifiers, result scale, saturation and co-issued pairs. Registers hold
// -1..1 (the range the caps report) between instructions.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/pshader.h"
#include "platform/d3d8shader.h"

namespace d3d8ps {
namespace {

// State of one pixel's run: Run zeroes it and loads the inputs, Texture and Write change reg, and
// rows with padRows carry matrix rows from one texture instruction to the next, so instructions
// must execute in program order.
struct Machine {
  float reg[kSlotCount][4];
  float rows[2];  // dot products of the texm3x2 / texm3x3 pad rows so far
  // Counts only texm3x3pad rows; its low bit picks the slot, so the first pad fills rows[0] and
  // the second rows[1].
  int padRows;
};

// The swizzle picks the component first, then the modifier changes it. Nothing is clamped here:
// 0.25 reads as -0.5 under SIGN, while -1 reads as -3.
void Read(const Machine& m, const Source& s, float out[4]) {
  const float* r = m.reg[s.slot];
  for (int c = 0; c < 4; ++c) {
    const float x = r[s.swizzle[c]];
    switch (s.modifier) {
      case D3DSPSM_NEG: out[c] = -x; break;
      case D3DSPSM_BIAS: out[c] = x - 0.5f; break;
      case D3DSPSM_BIASNEG: out[c] = 0.5f - x; break;
      case D3DSPSM_SIGN: out[c] = 2.0f * x - 1.0f; break;
      case D3DSPSM_SIGNNEG: out[c] = 1.0f - 2.0f * x; break;
      case D3DSPSM_COMP: out[c] = 1.0f - x; break;
      default: out[c] = x; break;
    }
  }
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Only computes the result and leaves the registers alone, which lets Run evaluate both halves of
// a pair before Write stores either.
void Arithmetic(const Machine& m, const Instruction& in, float out[4]) {
  float a[4] = {}, b[4] = {}, c[4] = {};
  if (in.sources > 0) Read(m, in.src[0], a);
  if (in.sources > 1) Read(m, in.src[1], b);
  if (in.sources > 2) Read(m, in.src[2], c);
  const float dot = Dot3(a, b);
  for (int k = 0; k < 4; ++k) {
    float v;
    switch (in.opcode) {
      case D3DSIO_ADD: v = a[k] + b[k]; break;
      case D3DSIO_SUB: v = a[k] - b[k]; break;
      case D3DSIO_MUL: v = a[k] * b[k]; break;
      case D3DSIO_MAD: v = a[k] * b[k] + c[k]; break;
      case D3DSIO_LRP: v = a[k] * b[k] + (1.0f - a[k]) * c[k]; break;
      case D3DSIO_DP3: v = dot; break;
      // The comparison is strict and per component: exactly 0.5 selects c. A swizzle that
      // replicates one component makes a single value decide all four.
      case D3DSIO_CND: v = a[k] > 0.5f ? b[k] : c[k]; break;
      default: v = a[k]; break;  // mov
    }
    // Scaling comes before the clamp, on the unclamped sum: a mad reaching 1.5 gives 0.75 with
    // _d2, where clamping first would give 0.5.
    v *= in.scale;
    out[k] = in.saturate ? std::clamp(v, 0.0f, 1.0f) : std::clamp(v, -1.0f, 1.0f);
  }
}

// Mask bit 0 is r and bit 3 is a; a mask of 0x7 replaces the colour and keeps the register's old
// alpha.
void Write(Machine* m, const Instruction& in, const float v[4]) {
  for (int k = 0; k < 4; ++k)
    if (in.mask & (1u << k)) m->reg[in.dest][k] = v[k];
}

void Sample(const Stages& st, int stage, float u, float v, float* out) {
  st.sample(st.context, stage, u, v, out);
}

// One texture instruction; false when texkill discards the pixel.
bool Texture(Machine* m, const Instruction& in, const Stages& st, const Pixel& px) {
  const int n = in.stage;
  const float* tc = px.coords[n];
  // Texture results go straight to the register, without the mask, scale or saturation of the
  // arithmetic path. The source is copied to s first, so it may be the same register.
  float* dest = m->reg[in.dest];
  float s[4] = {};
  if (in.sources > 0) Read(*m, in.src[0], s);
  switch (in.opcode) {
    case D3DSIO_TEX: Sample(st, n, tc[0], tc[1], dest); break;
    case D3DSIO_TEXCOORD:
      for (int k = 0; k < 3; ++k) dest[k] = std::clamp(tc[k], 0.0f, 1.0f);
      dest[3] = 1.0f;
      break;
    case D3DSIO_TEXKILL:
      // Tests the stage's own u, v and w, not a register; zero survives and q is ignored.
      if (tc[0] < 0.0f || tc[1] < 0.0f || tc[2] < 0.0f) return false;
      break;
    case D3DSIO_TEXBEM:
    case D3DSIO_TEXBEML: {
      const float* b = st.bump[n];
      // The matrix is stored 00, 01, 10, 11, so u takes entries 0 and 2. With {0.5, 0, 0, 0.25}
      // and s = (0.2, -0.4), u moves by 0.1 and v by -0.1.
      Sample(st, n, tc[0] + b[0] * s[0] + b[2] * s[1], tc[1] + b[1] * s[0] + b[3] * s[1], dest);
      if (in.opcode == D3DSIO_TEXBEML) {
        // The third source component drives the luminance, which scales r, g and b but not alpha.
        const float l = std::clamp(s[2] * st.luminanceScale[n] + st.luminanceOffset[n], 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) dest[k] *= l;
      }
      break;
    }
    case D3DSIO_TEXREG2AR: Sample(st, n, s[3], s[0], dest); break;
    case D3DSIO_TEXREG2GB: Sample(st, n, s[1], s[2], dest); break;
    case D3DSIO_TEXM3x2PAD: m->rows[0] = Dot3(tc, s); break;
    case D3DSIO_TEXM3x2TEX: Sample(st, n, m->rows[0], Dot3(tc, s), dest); break;
    case D3DSIO_TEXM3x3PAD: m->rows[m->padRows++ & 1] = Dot3(tc, s); break;
    default: {  // texm3x3tex, diff, spec, vspec: the third row closes the matrix
      const float r[3] = {m->rows[0], m->rows[1], Dot3(tc, s)};
      if (in.opcode == D3DSIO_TEXM3x3SPEC || in.opcode == D3DSIO_TEXM3x3VSPEC) {
        float e[4] = {};
        // The eye vector comes from the second source, or for vspec from the q of stages n-2, n-1
        // and n, so n must be at least 2.
        if (in.opcode == D3DSIO_TEXM3x3SPEC)
          Read(*m, in.src[1], e);
        else
          for (int k = 0; k < 3; ++k) e[k] = px.coords[n - 2 + k][3];
        // Dividing by the squared length means the normal need not be unit length: r = (0, 0, 2)
        // and e = (0, 0, 1) give f = 1 and reflect to (0, 0, 1). A zero normal skips the division.
        const float nn = Dot3(r, r);
        const float f = nn != 0.0f ? 2.0f * Dot3(r, e) / nn : 0.0f;
        Sample(st, n, f * r[0] - e[0], f * r[1] - e[1], dest);
      } else {
        Sample(st, n, r[0], r[1], dest);
      }
      break;
    }
  }
  return true;
}

}  // namespace

bool Run(const Program& program, const float (*constants)[4], const Stages& stages,
         const Pixel& pixel, float out[4]) {
  Machine m;
  // Registers that no instruction has written read as 0, r0 included.
  std::memset(&m, 0, sizeof m);
  std::memcpy(m.reg[kColor0], pixel.diffuse, sizeof pixel.diffuse);
  std::memcpy(m.reg[kColor0 + 1], pixel.specular, sizeof pixel.specular);
  std::memcpy(m.reg[kConst0], constants, sizeof(float) * 4 * kConstCount);
  const std::vector<Instruction>& code = program.code;
  for (size_t i = 0; i < code.size(); ++i) {
    const Instruction& in = code[i];
    // Relies on the texture opcodes being consecutive in the D3DSIO enumeration; cnd lies above
    // the range. On a discard, out is left unwritten.
    if (in.opcode >= D3DSIO_TEXCOORD && in.opcode <= D3DSIO_TEXM3x3VSPEC) {
      if (!Texture(&m, in, stages, pixel)) return false;
      continue;
    }
    float first[4];
    Arithmetic(m, in, first);
    // A co-issued partner reads the registers as they were before either writes.
    if (i + 1 < code.size() && code[i + 1].coissue) {
      float second[4];
      Arithmetic(m, code[i + 1], second);
      Write(&m, in, first);
      // The partner is stored second, so it wins if both masks share a component of one register.
      Write(&m, code[i + 1], second);
      ++i;
      continue;
    }
    Write(&m, in, first);
  }
  for (int k = 0; k < 4; ++k) out[k] = std::clamp(m.reg[kTemp0][k], 0.0f, 1.0f);
  return true;
}

}  // namespace d3d8ps
