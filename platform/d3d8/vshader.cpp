// The vertex-shader interpreter: tokens decoded once into instructions over one flat register
// file (temporaries, inputs, outputs), then run vertex by vertex.
#include "platform/d3d8/vshader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/d3d8shader.h"

namespace d3d8vs {
namespace {

// The token stream comes without a length, so this bounds how far DecodeProgram reads when no end
// token turns up.
constexpr int kMaxProgramTokens = 4096;

// Slots of the flat register file.
enum Slot : uint16_t {
  // The order carries meaning: DecodeDest adds token register numbers to kPosition, kDiffuse and
  // kTex0, and DecodeProgram compares slots with kInput0 and kPosition to tell temporaries from
  // inputs.
  kTemp0 = 0,
  kInput0 = kTemp0 + kTempCount,
  kPosition = kInput0 + kInputCount,
  kFog,
  kPointSize,
  kDiffuse,
  kSpecular,
  kTex0,
  kSlotCount = kTex0 + kTexOutputs,
};
// Tells how to read an operand's index: a Slot for kRegisters, a constant number for kConstants,
// and unused for kAddress, which has the single register a0.
enum FileKind : uint8_t { kRegisters = 0, kConstants = 1, kAddress = 2 };

// Gives the number of source tokens after the destination. The negative results must stay
// distinct: -1 is a nop without operands, which DecodeProgram skips, and -2 is an opcode it
// refuses.
int SourceCount(DWORD opcode) {
  switch (opcode) {
    case D3DSIO_NOP: return -1;
    case D3DSIO_MOV:
    case D3DSIO_RCP:
    case D3DSIO_RSQ:
    case D3DSIO_EXP:
    case D3DSIO_LOG:
    case D3DSIO_LIT:
    case D3DSIO_FRC:
    case D3DSIO_EXPP:
    case D3DSIO_LOGP: return 1;
    case D3DSIO_ADD:
    case D3DSIO_SUB:
    case D3DSIO_MUL:
    case D3DSIO_DP3:
    case D3DSIO_DP4:
    case D3DSIO_MIN:
    case D3DSIO_MAX:
    case D3DSIO_SLT:
    case D3DSIO_SGE:
    case D3DSIO_DST:
    case D3DSIO_M4x4:
    case D3DSIO_M4x3:
    case D3DSIO_M3x4:
    case D3DSIO_M3x3:
    case D3DSIO_M3x2: return 2;
    case D3DSIO_MAD: return 3;
    default: return -2;
  }
}

// Rows the matrix macros read from their second source, and the columns of each row.
int MatrixRows(DWORD opcode) {
  switch (opcode) {
    case D3DSIO_M4x4:
    case D3DSIO_M3x4: return 4;
    case D3DSIO_M4x3:
    case D3DSIO_M3x3: return 3;
    case D3DSIO_M3x2: return 2;
    // Zero also serves Execute and DecodeProgram as the test that an opcode is no matrix macro.
    default: return 0;
  }
}

bool DecodeDest(DWORD t, Operand* d) {
  // Destination modifiers and shifts make the program invalid, as Write has no means to apply
  // them.
  if (!(t & D3DSP_TOKEN_BIT) || (t & (D3DSP_DSTMOD_MASK | D3DSP_DSTSHIFT_MASK))) return false;
  const DWORD type = (t & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
  const DWORD num = t & D3DSP_REGNUM_MASK;
  // Bits 16 to 19 move down to bits 0 to 3, x lowest, so a write to x and z gives 5.
  d->mask = static_cast<uint8_t>((t & D3DSP_WRITEMASK_ALL) >> 16);
  d->file = kRegisters;
  switch (type) {
    case D3DSPR_TEMP:
      if (num >= kTempCount) return false;
      d->index = static_cast<uint16_t>(kTemp0 + num);
      return true;
    case D3DSPR_ADDR:
      if (num != 0) return false;
      d->file = kAddress;
      return true;
    case D3DSPR_RASTOUT:
      // Position, fog and point size are numbered 0 to 2 in the token, in the same order as their
      // slots.
      if (num > D3DSRO_POINT_SIZE) return false;
      d->index = static_cast<uint16_t>(kPosition + num);
      return true;
    case D3DSPR_ATTROUT:
      if (num > 1) return false;
      d->index = static_cast<uint16_t>(kDiffuse + num);
      return true;
    case D3DSPR_TEXCRDOUT:
      if (num >= kTexOutputs) return false;
      d->index = static_cast<uint16_t>(kTex0 + num);
      return true;
    default: return false;
  }
}

bool DecodeSource(DWORD t, Operand* s) {
  if (!(t & D3DSP_TOKEN_BIT)) return false;
  const DWORD mod = t & D3DSP_SRCMOD_MASK;
  if (mod != D3DSPSM_NONE && mod != D3DSPSM_NEG) return false;
  s->negate = mod == D3DSPSM_NEG;
  const DWORD swizzle = (t & D3DVS_SWIZZLE_MASK) >> D3DVS_SWIZZLE_SHIFT;
  // Two bits per component, x lowest: 0xE4 unpacks to 0, 1, 2, 3 and leaves the order alone, while
  // 0 repeats x four times.
  for (int k = 0; k < 4; ++k) s->swizzle[k] = static_cast<uint8_t>((swizzle >> (2 * k)) & 3);
  const DWORD type = (t & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
  const DWORD num = t & D3DSP_REGNUM_MASK;
  s->relative = (t & D3DVS_ADDRMODE_RELATIVE) != 0;
  if (s->relative && type != D3DSPR_CONST) return false;
  switch (type) {
    case D3DSPR_TEMP:
      if (num >= kTempCount) return false;
      s->file = kRegisters;
      s->index = static_cast<uint16_t>(kTemp0 + num);
      return true;
    case D3DSPR_INPUT:
      if (num >= kInputCount) return false;
      s->file = kRegisters;
      s->index = static_cast<uint16_t>(kInput0 + num);
      return true;
    case D3DSPR_CONST:
      s->file = kConstants;
      // Not range-checked here, because the size of the constant file is known only in Run;
      // ConstantFile::Row deals with numbers outside it.
      s->index = static_cast<uint16_t>(num);
      return true;
    default: return false;
  }
}

// The constant file as a program reads it: out-of-range registers read 0.
struct ConstantFile {
  const float (*c)[4];
  int count;
  const float* Row(int i) const {
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    return (i >= 0 && i < count) ? c[i] : kZero;
  }
};

struct Machine {
  float reg[kSlotCount][4];
  int a0 = 0;
  ConstantFile constants;

  const float* Row(const Operand& s, int offset) const {
    // The offset steps through the rows of a matrix operand. DecodeProgram keeps those rows inside
    // the temporaries or inputs, and the cap holds the index inside the array in any case.
    if (s.file == kRegisters) return reg[std::min<int>(s.index + offset, kSlotCount - 1)];
    // The sum may fall on either side of the file: c10 at offset 1 with a0 = -3 reads c8, and with
    // a0 = -20 it reads zeros.
    return constants.Row(s.index + offset + (s.relative ? a0 : 0));
  }
  void Fetch(const Operand& s, float out[4]) const {
    const float* p = Row(s, 0);
    for (int k = 0; k < 4; ++k) out[k] = s.negate ? -p[s.swizzle[k]] : p[s.swizzle[k]];
  }
  void Write(const Operand& d, const float v[4]) {
    if (d.file == kAddress) {
      // a0.x takes the floor of the value.
      const float f = std::floor(v[0]);
      // Converting a float that does not fit an int is undefined, so NaN, infinities and
      // magnitudes from a million up become 1048576, which reads as 0 unless the constant file
      // reaches that far.
      a0 = std::isfinite(f) && std::fabs(f) < 1e6f ? static_cast<int>(f) : 1 << 20;
      return;
    }
    float* r = reg[d.index];
    for (int k = 0; k < 4; ++k)
      if (d.mask & (1u << k)) r[k] = v[k];
  }
};

float Reciprocal(float x) {
  // Catches both zeros, so -0 gives +infinity too, where a division would give -infinity.
  if (x == 0.0f) return std::numeric_limits<float>::infinity();
  return x == 1.0f ? 1.0f : 1.0f / x;
}

// Sources are copied to locals and the result is built in r before Write applies the mask, so an
// instruction may use one register as both source and destination.
void Execute(const Instruction& in, Machine* m) {
  float a[4], b[4], c[4], r[4];
  const DWORD op = in.opcode;
  if (in.sources > 0) m->Fetch(in.src[0], a);
  if (const int rows = MatrixRows(op)) {
    const int columns = (op == D3DSIO_M4x4 || op == D3DSIO_M4x3) ? 4 : 3;
    r[0] = r[1] = r[2] = r[3] = 0.0f;
    // Each row gives one dot product with the first source: M4x3 fills x, y and z from three rows
    // of four columns and leaves w at 0. Negation is applied here because Row returns the register
    // as stored.
    for (int j = 0; j < rows; ++j) {
      const float* row = m->Row(in.src[1], j);
      float s = 0.0f;
      for (int k = 0; k < columns; ++k) s += a[k] * (in.src[1].negate ? -row[k] : row[k]);
      r[j] = s;
    }
    m->Write(in.dest, r);
    return;
  }
  if (in.sources > 1) m->Fetch(in.src[1], b);
  if (in.sources > 2) m->Fetch(in.src[2], c);
  switch (op) {
    case D3DSIO_MOV: std::memcpy(r, a, sizeof r); break;
    case D3DSIO_ADD:
      for (int k = 0; k < 4; ++k) r[k] = a[k] + b[k];
      break;
    case D3DSIO_SUB:
      for (int k = 0; k < 4; ++k) r[k] = a[k] - b[k];
      break;
    case D3DSIO_MUL:
      for (int k = 0; k < 4; ++k) r[k] = a[k] * b[k];
      break;
    case D3DSIO_MAD:
      for (int k = 0; k < 4; ++k) r[k] = a[k] * b[k] + c[k];
      break;
    case D3DSIO_MIN:
      // A comparison with NaN is false, so both this and MAX return b when either side is NaN.
      for (int k = 0; k < 4; ++k) r[k] = a[k] < b[k] ? a[k] : b[k];
      break;
    case D3DSIO_MAX:
      for (int k = 0; k < 4; ++k) r[k] = a[k] >= b[k] ? a[k] : b[k];
      break;
    case D3DSIO_SLT:
      for (int k = 0; k < 4; ++k) r[k] = a[k] < b[k] ? 1.0f : 0.0f;
      break;
    case D3DSIO_SGE:
      for (int k = 0; k < 4; ++k) r[k] = a[k] >= b[k] ? 1.0f : 0.0f;
      break;
    case D3DSIO_DP3: r[0] = r[1] = r[2] = r[3] = a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; break;
    case D3DSIO_DP4:
      r[0] = r[1] = r[2] = r[3] = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
      break;
    case D3DSIO_FRC:
      // Floor, not truncation, keeps negative values on the same rising scale: -1.25 gives -1.25 +
      // 2 = 0.75.
      for (int k = 0; k < 4; ++k) r[k] = a[k] - std::floor(a[k]);
      break;
    // The scalar operations read the fourth component after the swizzle, so a source that repeats
    // x delivers x here.
    case D3DSIO_RCP: r[0] = r[1] = r[2] = r[3] = Reciprocal(a[3]); break;
    case D3DSIO_RSQ: {
      // The sign is dropped, so -4 gives 0.5 and not NaN.
      const float x = std::fabs(a[3]);
      r[0] = r[1] = r[2] = r[3] =
          x == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / std::sqrt(x);
      break;
    }
    case D3DSIO_EXP: r[0] = r[1] = r[2] = r[3] = std::exp2(a[3]); break;
    case D3DSIO_EXPP: {
      // For w = 2.5 the result is 4, 0.5, about 5.657 and 1: the power of the whole part, the
      // fraction, the full power and a constant.
      const float w = a[3], f = std::floor(w);
      r[0] = std::exp2(f);
      r[1] = w - f;
      r[2] = std::exp2(w);
      r[3] = 1.0f;
      break;
    }
    case D3DSIO_LOG: {
      const float x = std::fabs(a[3]);
      r[0] = r[1] = r[2] = r[3] =
          x == 0.0f ? -std::numeric_limits<float>::infinity() : std::log2(x);
      break;
    }
    case D3DSIO_LOGP: {
      const float x = std::fabs(a[3]);
      // Zero, infinities and NaN have no usable exponent from frexp and are answered directly.
      if (x == 0.0f || !std::isfinite(x)) {
        r[0] = r[2] = x == 0.0f ? -std::numeric_limits<float>::infinity() : x;
        r[1] = 1.0f;
      } else {
        int e = 0;
        const float mant = std::frexp(x, &e);  // x = mant * 2^e, mant in [0.5, 1)
        // Moves the mantissa from [0.5, 1) to [1, 2) and lowers the exponent to match: 10 is 0.625
        // * 2^4, which gives 3, 1.25 and about 3.32.
        r[0] = static_cast<float>(e - 1);
        r[1] = mant * 2.0f;
        r[2] = std::log2(x);
      }
      r[3] = 1.0f;
      break;
    }
    case D3DSIO_LIT: {
      const float power = std::clamp(a[3], -127.9961f, 127.9961f);
      r[0] = 1.0f;
      r[1] = a[0] > 0.0f ? a[0] : 0.0f;
      // Needs both inputs above zero, so a surface turned from the light gets no highlight; this
      // also keeps pow away from a zero or negative base. Inputs 0.5, 0.5 and power 2 give 1, 0.5,
      // 0.25, 1.
      r[2] = (a[0] > 0.0f && a[1] > 0.0f) ? std::pow(a[1], power) : 0.0f;
      r[3] = 1.0f;
      break;
    }
    case D3DSIO_DST:
      // With d*d in a's y and z and 1/d in b's y and w, this yields 1, d, d*d and 1/d, the terms
      // of distance attenuation.
      r[0] = 1.0f;
      r[1] = a[1] * b[1];
      r[2] = a[2];
      r[3] = b[3];
      break;
    // Decoded programs do not get here, since SourceCount accepts only opcodes handled above.
    default: return;
  }
  m->Write(in.dest, r);
}

}  // namespace

// Checks the stream while decoding it and succeeds only on reaching the end token. After a failure
// the output may hold the instructions decoded so far, so the result must be tested before the
// program is run.
bool DecodeProgram(const DWORD* tokens, DWORD maxVersion, Program* out) {
  *out = Program{};
  if (!tokens) return false;
  const DWORD version = tokens[0];
  // The high word marks a vertex shader and the major version must be 1; the minor version is
  // limited only by maxVersion.
  if ((version & 0xFFFF0000u) != 0xFFFE0000u || (version & 0xFF00u) != 0x0100u ||
      version > maxVersion)
    return false;
  int i = 1;
  while (i < kMaxProgramTokens) {
    const DWORD t = tokens[i];
    if (t == D3DVS_END()) return true;
    if (t & D3DSP_TOKEN_BIT) return false;
    const DWORD opcode = t & D3DSI_OPCODE_MASK;
    ++i;
    if (opcode == D3DSIO_COMMENT) {
      // A comment holds its length in tokens in bits 16 to 30. A length that runs past the limit
      // ends the loop and fails the program.
      i += static_cast<int>((t >> 16) & 0x7FFF);
      continue;
    }
    if (t & 0xFFFF0000u) return false;
    if (opcode == D3DSIO_DEF) {
      // A definition takes five tokens, the register and four floats, and the floats are copied
      // bit for bit.
      if (i + 5 > kMaxProgramTokens) return false;
      if (!(tokens[i] & D3DSP_TOKEN_BIT) ||
          ((tokens[i] & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT) != D3DSPR_CONST)
        return false;
      Definition def;
      def.reg = static_cast<int>(tokens[i] & D3DSP_REGNUM_MASK);
      std::memcpy(def.value, tokens + i + 1, sizeof def.value);
      // Only collected here: Run reads nothing but the constants passed to it, so its caller has
      // to put these values there.
      out->definitions.push_back(def);
      i += 5;
      continue;
    }
    const int sources = SourceCount(opcode);
    if (sources == -2) return false;
    if (sources == -1) continue;  // nop
    if (i + 1 + sources > kMaxProgramTokens) return false;
    Instruction in;
    in.opcode = opcode;
    in.sources = sources;
    if (!DecodeDest(tokens[i], &in.dest)) return false;
    for (int s = 0; s < sources; ++s)
      if (!DecodeSource(tokens[i + 1 + s], &in.src[s])) return false;
    if (const int rows = MatrixRows(opcode)) {
      const Operand& m = in.src[1];
      // Matrix rows are consecutive registers and must stay in one file: four rows from the last
      // temporary would run into the inputs. Constants need no such test, as rows outside their
      // file read 0.
      if (m.file == kRegisters &&
          (m.index < kInput0 ? m.index + rows > kInput0 : m.index + rows > kPosition))
        return false;
    }
    i += 1 + sources;
    out->code.push_back(in);
  }
  return false;
}

void Run(const Program& program, const float (*constants)[4], int constantCount,
         const float (*inputs)[4], Outputs* out) {
  Machine m;
  std::memset(m.reg, 0, sizeof m.reg);
  // Copies all kInputCount rows, so the caller's array must be that long even if the program reads
  // fewer.
  std::memcpy(m.reg[kInput0], inputs, sizeof(float) * 4 * kInputCount);
  // Outputs start as 0, 0, 0, 1, which is what a component the program never writes keeps.
  for (int s = kPosition; s < kSlotCount; ++s) m.reg[s][3] = 1.0f;
  m.constants = ConstantFile{constants, constantCount};
  for (const Instruction& in : program.code) Execute(in, &m);
  std::memcpy(out->position, m.reg[kPosition], sizeof out->position);
  for (int k = 0; k < 4; ++k) {
    // Only the two colours are limited to 0..1; position, texture coordinates, fog and point size
    // leave as computed.
    out->diffuse[k] = std::clamp(m.reg[kDiffuse][k], 0.0f, 1.0f);
    out->specular[k] = std::clamp(m.reg[kSpecular][k], 0.0f, 1.0f);
  }
  for (int t = 0; t < kTexOutputs; ++t)
    std::memcpy(out->tex[t], m.reg[kTex0 + t], sizeof out->tex[t]);
  out->fog = m.reg[kFog][0];
  out->pointSize = m.reg[kPointSize][0];
}

void ToShaded(const Outputs& out, d3d8raster::ShadedVertex* v) {
  std::memcpy(v->position, out.position, sizeof v->position);
  std::memcpy(v->diffuse, out.diffuse, sizeof v->diffuse);
  std::memcpy(v->specular, out.specular, sizeof v->specular);
  // The array is copied as one block, so a differing number of coordinate sets must stop the
  // build.
  static_assert(sizeof v->tex == sizeof out.tex);
  std::memcpy(v->tex, out.tex, sizeof v->tex);
  v->fog = out.fog;
  v->pointSize = out.pointSize;
}

}  // namespace d3d8vs
