// Decoding of pixel-shader token programs: the version, the instruction set and register files
// of ps.1.1 and nothing beyond them.
#include <atomic>
#include <cstring>

#include "platform/d3d8/pshader.h"
#include "platform/d3d8shader.h"

namespace d3d8ps {
namespace {

// Bounds every read of the token array, whose length isn't passed in. A program with no end token
// within this many tokens is refused.
constexpr int kMaxProgramTokens = 1024;

DWORD TypeOf(DWORD token) { return (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT; }
DWORD NumberOf(DWORD token) { return token & D3DSP_REGNUM_MASK; }

// Relies on the texture opcodes being numbered without a gap between these two.
bool IsTextureOp(DWORD opcode) {
  return opcode >= D3DSIO_TEXCOORD && opcode <= D3DSIO_TEXM3x3VSPEC;
}

// Operands after the destination; -1 for an opcode outside the pixel-shader set.
int SourceCount(DWORD opcode) {
  // DecodeProgram also uses this count to step to the next instruction, so a wrong number would
  // make it read operands as opcodes.
  switch (opcode) {
    case D3DSIO_NOP:
    case D3DSIO_TEXCOORD:
    case D3DSIO_TEXKILL:
    case D3DSIO_TEX: return 0;
    case D3DSIO_MOV:
    case D3DSIO_TEXBEM:
    case D3DSIO_TEXBEML:
    case D3DSIO_TEXREG2AR:
    case D3DSIO_TEXREG2GB:
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x3PAD:
    case D3DSIO_TEXM3x3TEX:
    case D3DSIO_TEXM3x3DIFF:
    case D3DSIO_TEXM3x3VSPEC: return 1;
    case D3DSIO_ADD:
    case D3DSIO_SUB:
    case D3DSIO_MUL:
    case D3DSIO_DP3:
    case D3DSIO_TEXM3x3SPEC: return 2;
    case D3DSIO_MAD:
    case D3DSIO_LRP:
    case D3DSIO_CND: return 3;
    default: return -1;
  }
}

// The slot of a register a pixel shader may read; -1 outside ps.1.1's files.
int ReadSlot(DWORD token) {
  // Operand tokens have the top bit set, unlike instruction tokens. Relative addressing is
  // refused.
  if (!(token & D3DSP_TOKEN_BIT) || (token & D3DVS_ADDRMODE_RELATIVE)) return -1;
  const DWORD n = NumberOf(token);
  switch (TypeOf(token)) {
    case D3DSPR_TEMP: return n < 2 ? kTemp0 + static_cast<int>(n) : -1;
    case D3DSPR_INPUT: return n < 2 ? kColor0 + static_cast<int>(n) : -1;
    case D3DSPR_CONST: return n < kConstCount ? kConst0 + static_cast<int>(n) : -1;
    case D3DSPR_TEXTURE: return n < kTexCount ? kTex0 + static_cast<int>(n) : -1;
    default: return -1;
  }
}

bool DecodeDest(DWORD token, Instruction* in) {
  const int slot = ReadSlot(token);
  // Works because the v and c slots lie together between the temporaries and the t registers.
  if (slot < 0 || (slot >= kColor0 && slot < kTex0)) return false;  // v and c are read-only
  const DWORD mask = (token & D3DSP_WRITEMASK_ALL) >> 16;
  const DWORD mod = token & D3DSP_DSTMOD_MASK;
  const DWORD shift = (token & D3DSP_DSTSHIFT_MASK) >> D3DSP_DSTSHIFT_SHIFT;
  if (mask == 0 || (mod != 0 && mod != D3DSPDM_SATURATE)) return false;
  // The field is a signed 4-bit power of two: 1 doubles, 2 quadruples and 0xF, meaning -1, halves.
  // Other values, such as 3 for times eight, are refused.
  if (shift != 0 && shift != 1 && shift != 2 && shift != 0xF) return false;
  // A bit outside the known fields fails the program instead of being ignored.
  if (token & ~(D3DSP_TOKEN_BIT | D3DSP_REGTYPE_MASK | D3DSP_REGNUM_MASK | D3DSP_WRITEMASK_ALL |
                D3DSP_DSTMOD_MASK | D3DSP_DSTSHIFT_MASK))
    return false;
  in->dest = static_cast<uint8_t>(slot);
  in->mask = static_cast<uint8_t>(mask);
  in->saturate = mod == D3DSPDM_SATURATE;
  in->scale = shift == 1 ? 2.0f : shift == 2 ? 4.0f : shift == 0xF ? 0.5f : 1.0f;
  return true;
}

bool DecodeSource(DWORD token, Source* s) {
  const int slot = ReadSlot(token);
  if (slot < 0) return false;
  const DWORD mod = token & D3DSP_SRCMOD_MASK;
  // Modifier codes ascend, so this keeps those up to D3DSPSM_COMP and refuses later ones such as
  // D3DSPSM_X2.
  if (mod > D3DSPSM_COMP) return false;
  if (token & ~(D3DSP_TOKEN_BIT | D3DSP_REGTYPE_MASK | D3DSP_REGNUM_MASK | D3DVS_SWIZZLE_MASK |
                D3DSP_SRCMOD_MASK))
    return false;
  s->slot = static_cast<uint8_t>(slot);
  s->modifier = mod;
  const DWORD swizzle = (token & D3DVS_SWIZZLE_MASK) >> D3DVS_SWIZZLE_SHIFT;
  // Two bits per component, lowest first: 0xE4 unpacks to 0, 1, 2, 3, the unchanged order.
  for (int c = 0; c < 4; ++c) s->swizzle[c] = static_cast<uint8_t>((swizzle >> (2 * c)) & 3);
  return true;
}

// Texture instructions write a t register once and read only lower t registers (the eye
// constant of texm3x3spec aside), plain or _bx2.
bool TextureRules(const Instruction& in, unsigned* written) {
  if (in.dest < kTex0 || in.mask != 0xF || in.saturate || in.scale != 1.0f) return false;
  // One bit per t register, kept by the caller across the whole program, so a second write to the
  // same register is noticed.
  const unsigned bit = 1u << (in.dest - kTex0);
  if (*written & bit) return false;
  *written |= bit;
  for (int s = 0; s < in.sources; ++s) {
    const Source& src = in.src[s];
    // Only texm3x3spec has a second source, and that must be an unmodified constant.
    if (s == 1) {
      if (src.slot < kConst0 || src.slot >= kTex0 || src.modifier != D3DSPSM_NONE) return false;
      continue;
    }
    // An instruction writing t2 may read t0 or t1; one writing t0 can read no t register.
    if (src.slot < kTex0 || src.slot >= in.dest ||
        (src.modifier != D3DSPSM_NONE && src.modifier != D3DSPSM_SIGN))
      return false;
  }
  return true;
}

}  // namespace

// Clears *out first and appends as it goes, so after a false return it may hold part of a program;
// callers must go by the result.
bool DecodeProgram(const DWORD* tokens, Program* out) {
  *out = Program{};
  if (!tokens) return false;
  const DWORD version = tokens[0];
  if (version != 0xFFFF0100u && version != 0xFFFF0101u) return false;
  bool arithmeticSeen = false;
  unsigned written = 0;
  int i = 1;
  while (i < kMaxProgramTokens) {
    const DWORD t = tokens[i];
    if (t == D3DPS_END()) {
      // Serials start at 1 and differ between decoded programs, even across threads. Relaxed order
      // is enough because only uniqueness counts.
      static std::atomic<uint64_t> serials{0};
      out->serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
      return true;
    }
    // An operand token where an instruction should start means the stream is out of step.
    if (t & D3DSP_TOKEN_BIT) return false;
    const DWORD opcode = t & D3DSI_OPCODE_MASK;
    ++i;
    if (opcode == D3DSIO_COMMENT) {
      // The length sits in bits 16 to 30. A comment reaching past the limit ends the loop and
      // fails the program.
      i += static_cast<int>((t >> 16) & 0x7FFF);
      continue;
    }
    if (t & ~(D3DSI_OPCODE_MASK | D3DSI_COISSUE)) return false;
    if (opcode == D3DSIO_DEF) {
      // A definition takes five tokens: the register and four values.
      if ((t & D3DSI_COISSUE) || i + 5 > kMaxProgramTokens) return false;
      const int slot = ReadSlot(tokens[i]);
      if (slot < kConst0 || slot >= kTex0) return false;
      Definition def;
      def.reg = slot - kConst0;
      // Copies the bit patterns; assigning the tokens would convert them as integers.
      std::memcpy(def.value, tokens + i + 1, sizeof def.value);
      out->definitions.push_back(def);
      i += 5;
      continue;
    }
    const int sources = SourceCount(opcode);
    if (sources < 0) return false;
    Instruction in;
    in.opcode = opcode;
    in.coissue = (t & D3DSI_COISSUE) != 0;
    // A nop has no operands and isn't stored, so it can't become the partner of a co-issued
    // instruction.
    if (opcode == D3DSIO_NOP) {
      if (in.coissue) return false;
      continue;
    }
    // Must precede the operand reads, which would otherwise run past the limit.
    if (i + 1 + sources > kMaxProgramTokens) return false;
    in.sources = sources;
    if (!DecodeDest(tokens[i], &in)) return false;
    for (int s = 0; s < sources; ++s)
      if (!DecodeSource(tokens[i + 1 + s], &in.src[s])) return false;
    i += 1 + sources;
    if (IsTextureOp(opcode)) {
      // All texture instructions come before the first arithmetic one, and none may be co-issued.
      if (arithmeticSeen || in.coissue || !TextureRules(in, &written)) return false;
      in.stage = in.dest - kTex0;
    } else {
      // A co-issued instruction pairs with the one before it.
      if (in.coissue &&
          (out->code.empty() || out->code.back().coissue || IsTextureOp(out->code.back().opcode)))
        return false;
      arithmeticSeen = true;
    }
    out->code.push_back(in);
  }
  // Reached when the token limit is hit before an end token.
  return false;
}

}  // namespace d3d8ps
