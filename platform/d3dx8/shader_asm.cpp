// The vs.1.x / ps.1.x assembler: lines are cut at comments, split into a mnemonic and operands,
// the operands parsed into registers with masks, swizzles and modifiers, checked against the
// rules of the shader kind and written as tokens.
#include "platform/d3dx8/shader_asm.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/d3d8shader.h"

namespace d3dxasm {
namespace {

// Assembles shader text into Direct3D 8 tokens. Assemble cuts the text into lines and feeds an
// Assembler: the first non-empty line to Version, later ones to Line, and then Finish closes the
// stream. Line looks up the mnemonic, parses operands into Dest and Source, applies the rules of
// the shader kind and appends tokens. Counters, open matrix sequences and co-issue state carry
// over between lines, so order matters. Any error is thrown as AsmError and caught in Assemble,
// which adds the line number.
struct AsmError {
  std::string what;
};
[[noreturn]] void Fail(const std::string& what) { throw AsmError{what}; }

// Newline is left out because Assemble has already split the text there.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Returns a new string, so a view into the result must not outlive it. The unsigned char cast is
// needed because tolower is undefined for negative values.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// substr stops at the end of s, so text shorter than the prefix compares unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Shader kinds and the register files they may touch.
enum class Kind { kVertex, kPixel };

// Register as written: type, number, relative (c[a0.x + n]).
struct Reg {
  DWORD type = 0;
  DWORD num = 0;
  bool relative = false;
  bool addressReg = false;  // a0 (vertex shaders); D3DSPR_ADDR there
};

// maskGiven tells a written mask from the default of all four components, since some rules refuse
// or restrict only a mask that was written.
struct Dest {
  Reg reg;
  DWORD mask = 0xF;  // components x..w as bits 0..3
  bool maskGiven = false;
};

struct Source {
  Reg reg;
  // 0xE4 is binary 11 10 01 00, meaning w, z, y, x from the top: every component selects itself.
  DWORD swizzle = 0xE4;  // 2 bits a component, x = 0
  DWORD modifier = D3DSPSM_NONE;
  bool swizzleGiven = false;
  int swizzleLength = 4;
};

// Returns -1 for other letters and leaves *rgba alone. The flag lets the callers refuse selectors
// that mix xyzw with rgba.
int ComponentIndex(char c, bool* rgba) {
  switch (c) {
    case 'x': *rgba = false; return 0;
    case 'y': *rgba = false; return 1;
    case 'z': *rgba = false; return 2;
    case 'w': *rgba = false; return 3;
    case 'r': *rgba = true; return 0;
    case 'g': *rgba = true; return 1;
    case 'b': *rgba = true; return 2;
    case 'a': *rgba = true; return 3;
    default: return -1;
  }
}

// ".xyz" etc.: components in order, each at most once, one letter set.
DWORD ParseMask(std::string_view s) {
  if (s.empty() || s.size() > 4) Fail("bad write mask");
  DWORD mask = 0;
  int last = -1;
  bool first = true, set = false;
  for (char c : s) {
    bool rgba = false;
    const int i = ComponentIndex(c, &rgba);
    // Requiring i to exceed the last index rejects both repeats and wrong order: .xzw gives bits
    // 0, 2 and 3, or 0xD, while .zx fails.
    if (i < 0 || i <= last || (!first && rgba != set)) Fail("bad write mask");
    set = rgba;
    first = false;
    last = i;
    mask |= 1u << i;
  }
  return mask;
}

// ".zyx" etc.: one to four components, a short swizzle repeats its last.
DWORD ParseSwizzle(std::string_view s, int* length) {
  if (s.empty() || s.size() > 4) Fail("bad swizzle");
  int comp[4];
  bool first = true, set = false;
  for (size_t k = 0; k < s.size(); ++k) {
    bool rgba = false;
    comp[k] = ComponentIndex(s[k], &rgba);
    if (comp[k] < 0 || (!first && rgba != set)) Fail("bad swizzle");
    set = rgba;
    first = false;
  }
  // .zy becomes z, y, y, y, which packs to 2 + 4 + 16 + 64 = 0x56, and .w alone becomes 0xFF.
  for (size_t k = s.size(); k < 4; ++k) comp[k] = comp[s.size() - 1];
  *length = static_cast<int>(s.size());
  return static_cast<DWORD>(comp[0] | (comp[1] << 2) | (comp[2] << 4) | (comp[3] << 6));
}

// The four-character limit caps the value at 9999, so the sum cannot overflow. *out is written
// only on success, which ParseConstIndex counts on when it tries both operand orders.
bool ParseNumber(std::string_view s, DWORD* out) {
  s = Trim(s);
  if (s.empty() || s.size() > 4) return false;
  DWORD v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<DWORD>(c - '0');
  }
  *out = v;
  return true;
}

// Inside "c[...]": "n", "a0.x", "a0.x + n" or "n + a0.x".
void ParseConstIndex(std::string_view inside, Reg* reg) {
  std::string text = Lower(inside);
  std::string_view s = Trim(text);
  auto isA0 = [](std::string_view t) {
    t = Trim(t);
    return t == "a0.x" || t == "a0";
  };
  const size_t plus = s.find('+');
  if (plus == std::string_view::npos) {
    if (isA0(s)) {
      // A bare a0.x is the same as a0.x + 0.
      reg->relative = true;
      reg->num = 0;
      return;
    }
    if (!ParseNumber(s, &reg->num)) Fail("bad constant index");
    return;
  }
  std::string_view a = s.substr(0, plus), b = s.substr(plus + 1);
  // Either order gives the same result: a0.x + 5 and 5 + a0.x both set num to 5 and mark the
  // register relative.
  if (isA0(a) && ParseNumber(b, &reg->num)) {
    reg->relative = true;
  } else if (isA0(b) && ParseNumber(a, &reg->num)) {
    reg->relative = true;
  } else {
    Fail("bad relative address");
  }
}

// The register at the start of s; the rest (modifiers, mask, swizzle) is left in *rest.
Reg ParseRegister(std::string_view s, Kind kind, std::string_view* rest) {
  Reg reg;
  // The lower-case copy is as long as s, so an offset found in it also cuts s at the right place.
  const std::string low = Lower(s);
  std::string_view l = low;
  size_t used = 0;
  // Reads at most four digits. A fifth stays in the rest, where the callers refuse it because it
  // is not a selector.
  auto number = [&](size_t from) {
    size_t i = from;
    while (i < l.size() && std::isdigit(static_cast<unsigned char>(l[i])) && i - from < 4) ++i;
    if (i == from) Fail("register number missing");
    DWORD n = 0;
    for (size_t k = from; k < i; ++k) n = n * 10 + static_cast<DWORD>(l[k] - '0');
    reg.num = n;
    used = i;
  };
  // The two-letter and longer names and c[ are tried before the single-letter files, whose branch
  // expects a digit right after the letter.
  if (kind == Kind::kVertex && StartsWith(l, "opos")) {
    reg.type = D3DSPR_RASTOUT;
    reg.num = D3DSRO_POSITION;
    used = 4;
  } else if (kind == Kind::kVertex && StartsWith(l, "ofog")) {
    reg.type = D3DSPR_RASTOUT;
    reg.num = D3DSRO_FOG;
    used = 4;
  } else if (kind == Kind::kVertex && StartsWith(l, "opts")) {
    reg.type = D3DSPR_RASTOUT;
    reg.num = D3DSRO_POINT_SIZE;
    used = 4;
  } else if (kind == Kind::kVertex && StartsWith(l, "od")) {
    reg.type = D3DSPR_ATTROUT;
    number(2);
  } else if (kind == Kind::kVertex && StartsWith(l, "ot")) {
    reg.type = D3DSPR_TEXCRDOUT;
    number(2);
  } else if (kind == Kind::kVertex && StartsWith(l, "a0")) {
    reg.type = D3DSPR_ADDR;
    // D3DSPR_ADDR and D3DSPR_TEXTURE share one value, so this flag, not the type, identifies a0.
    reg.addressReg = true;
    used = 2;
  } else if (StartsWith(l, "c[")) {
    const size_t close = l.find(']');
    if (close == std::string_view::npos) Fail("missing ']'");
    reg.type = D3DSPR_CONST;
    // For c[a0.x+4].x the bracket closes at 8, so six characters from 2 on give a0.x+4 and .x is
    // left as the rest.
    ParseConstIndex(l.substr(2, close - 2), &reg);
    used = close + 1;
  } else if (!l.empty() && (l[0] == 'r' || l[0] == 'v' || l[0] == 'c' || l[0] == 't')) {
    if (l[0] == 't' && kind == Kind::kVertex) Fail("unknown register");
    reg.type = l[0] == 'r'   ? D3DSPR_TEMP
               : l[0] == 'v' ? D3DSPR_INPUT
               : l[0] == 'c' ? D3DSPR_CONST
                             : D3DSPR_TEXTURE;
    number(1);
  } else {
    Fail("unknown register");
  }
  *rest = s.substr(used);
  return reg;
}

// Register files: how many of each a shader kind has; outputs of vertex shaders.
DWORD FileSize(Kind kind, DWORD type) {
  if (kind == Kind::kVertex) {
    switch (type) {
      case D3DSPR_TEMP: return 12;
      case D3DSPR_INPUT: return 16;
      case D3DSPR_CONST: return 96;
      case D3DSPR_RASTOUT: return 3;
      case D3DSPR_ATTROUT: return 2;
      case D3DSPR_TEXCRDOUT: return 8;
      default: return 1;
    }
  }
  switch (type) {
    case D3DSPR_TEMP: return 2;
    case D3DSPR_INPUT: return 2;
    case D3DSPR_CONST: return 8;
    case D3DSPR_TEXTURE: return 4;
    // A size of 0 makes CheckRange refuse any register of a type not listed here.
    default: return 0;
  }
}

// span is the number of consecutive registers used. For a relative register only the written
// offset can be checked, because a0 is known only at run time.
void CheckRange(Kind kind, const Reg& r, DWORD span = 1) {
  if (r.addressReg) return;
  if (r.relative) {
    if (r.num >= FileSize(kind, r.type)) Fail("relative offset out of range");
    return;
  }
  // c95 passes as 95 + 1 = 96, but a four-row matrix at c93 reaches 97 and fails.
  if (r.num + span > FileSize(kind, r.type)) Fail("register out of range");
}

bool IsVertexOutput(const Reg& r) {
  return r.type == D3DSPR_RASTOUT || r.type == D3DSPR_ATTROUT || r.type == D3DSPR_TEXCRDOUT;
}

// Parses the register and optional mask, then applies the limits that hold for any instruction.
// Limits that depend on the opcode follow in the rule methods.
Dest ParseDest(std::string_view text, Kind kind) {
  std::string_view rest;
  Dest d;
  d.reg = ParseRegister(Trim(text), kind, &rest);
  rest = Trim(rest);
  if (!rest.empty()) {
    if (rest[0] != '.') Fail("bad destination");
    const std::string m = Lower(rest.substr(1));
    d.mask = ParseMask(m);
    d.maskGiven = true;
  }
  if (d.reg.relative) Fail("relative destination");
  CheckRange(kind, d.reg);
  if (kind == Kind::kVertex) {
    if (d.reg.type == D3DSPR_INPUT || d.reg.type == D3DSPR_CONST) Fail("register not writable");
    // Fog and point size are single values, so a missing mask is narrowed to .x and any other
    // written mask is an error.
    if (d.reg.type == D3DSPR_RASTOUT && d.reg.num != D3DSRO_POSITION) {
      if (d.maskGiven && d.mask != 1) Fail("scalar output takes .x");
      d.mask = 1;
    }
  } else if (d.reg.type == D3DSPR_INPUT || d.reg.type == D3DSPR_CONST) {
    Fail("register not writable");
  }
  return d;
}

// Peels the operand from the outside in: a leading minus or 1-, the register, the suffixes, and
// what is left must be a selector. Combinations are judged only once all parts are known.
Source ParseSource(std::string_view text, Kind kind) {
  Source s;
  std::string_view t = Trim(text);
  bool neg = false, comp = false;
  if (!t.empty() && t[0] == '-') {
    neg = true;
    t = Trim(t.substr(1));
  }
  // No register name starts with 1, so this prefix is unambiguous. Without a following minus the
  // text is left as it is and ParseRegister rejects it.
  if (kind == Kind::kPixel && t.size() > 1 && t[0] == '1') {
    std::string_view after = Trim(t.substr(1));
    if (!after.empty() && after[0] == '-') {
      comp = true;
      t = Trim(after.substr(1));
    }
  }
  std::string_view rest;
  s.reg = ParseRegister(t, kind, &rest);
  std::string mods = Lower(Trim(rest));
  bool bias = false, bx2 = false;
  // Pixel-shader suffixes _bias / _bx2, before or after the selector.
  for (const char* suffix : {"_bias", "_bx2"}) {
    // Erasing the suffix wherever it stands makes r0_bias.a and r0.a_bias both leave .a for the
    // swizzle parser.
    const size_t at = mods.find(suffix);
    if (at == std::string::npos) continue;
    if (kind != Kind::kPixel) Fail("source modifier in a vertex shader");
    (std::strcmp(suffix, "_bias") == 0 ? bias : bx2) = true;
    mods.erase(at, std::strlen(suffix));
  }
  if (!mods.empty()) {
    if (mods[0] != '.') Fail("bad source");
    s.swizzle = ParseSwizzle(mods.substr(1), &s.swizzleLength);
    s.swizzleGiven = true;
  }
  // A minus merges with _bias or _bx2 into one combined modifier, but 1- stands alone, and the two
  // suffixes exclude each other.
  if ((comp && (neg || bias || bx2)) || (bias && bx2)) Fail("modifiers do not combine");
  if (comp)
    s.modifier = D3DSPSM_COMP;
  else if (bias)
    s.modifier = neg ? D3DSPSM_BIASNEG : D3DSPSM_BIAS;
  else if (bx2)
    s.modifier = neg ? D3DSPSM_SIGNNEG : D3DSPSM_SIGN;
  else if (neg)
    s.modifier = D3DSPSM_NEG;
  if (s.reg.relative && kind == Kind::kPixel) Fail("relative address in a pixel shader");
  // Even mov cannot read a0; it is reachable only within c[...], which ParseConstIndex handles.
  if (s.reg.addressReg) Fail("a0 is read only as a constant index");
  if (kind == Kind::kVertex && IsVertexOutput(s.reg)) Fail("output register read");
  CheckRange(kind, s.reg);
  return s;
}

// dstMod is already in its token position, while the type, mask and shift are moved into place
// here. A mask of 0x7 becomes 0x00070000.
DWORD DestToken(const Dest& d, DWORD dstMod, DWORD shift) {
  return D3DSP_TOKEN_BIT | (d.reg.type << D3DSP_REGTYPE_SHIFT) | d.reg.num | (d.mask << 16) |
         dstMod | (shift << D3DSP_DSTSHIFT_SHIFT);
}

DWORD SourceToken(const Source& s) {
  return D3DSP_TOKEN_BIT | (s.reg.type << D3DSP_REGTYPE_SHIFT) | s.reg.num |
         (s.reg.relative ? D3DVS_ADDRMODE_RELATIVE : 0u) | (s.swizzle << D3DVS_SWIZZLE_SHIFT) |
         s.modifier;
}

// Instruction table.
enum Flags : unsigned {
  kVs = 1,          // vertex shaders
  kPs = 2,          // pixel-shader arithmetic
  kPsTex = 4,       // pixel-shader texture addressing
  kScalar = 8,      // one replicated source component
  kMatrix = 16,     // macro over `rows` consecutive registers of its second source
  kTexSource = 32,  // texture op with a t source below its destination
};
// sources does not count the destination, so an entry with two sources expects three operands.
// Line picks entries by exact name and checks flags against the shader kind.
struct Op {
  const char* name;
  DWORD opcode;
  int sources;
  unsigned flags;
  int rows;    // matrix macros: registers of the matrix; else 0
  DWORD mask;  // matrix macros: the written components
  int slots;   // instruction slots (vertex shaders)
};

// clang-format off
constexpr Op kOps[] = {
    {"nop", D3DSIO_NOP, 0, kVs | kPs, 0, 0, 1},
    {"mov", D3DSIO_MOV, 1, kVs | kPs, 0, 0, 1},
    {"add", D3DSIO_ADD, 2, kVs | kPs, 0, 0, 1},
    {"sub", D3DSIO_SUB, 2, kVs | kPs, 0, 0, 1},
    {"mad", D3DSIO_MAD, 3, kVs | kPs, 0, 0, 1},
    {"mul", D3DSIO_MUL, 2, kVs | kPs, 0, 0, 1},
    {"rcp", D3DSIO_RCP, 1, kVs | kScalar, 0, 0, 1},
    {"rsq", D3DSIO_RSQ, 1, kVs | kScalar, 0, 0, 1},
    {"dp3", D3DSIO_DP3, 2, kVs | kPs, 0, 0, 1},
    {"dp4", D3DSIO_DP4, 2, kVs, 0, 0, 1},
    {"min", D3DSIO_MIN, 2, kVs, 0, 0, 1},
    {"max", D3DSIO_MAX, 2, kVs, 0, 0, 1},
    {"slt", D3DSIO_SLT, 2, kVs, 0, 0, 1},
    {"sge", D3DSIO_SGE, 2, kVs, 0, 0, 1},
    {"exp", D3DSIO_EXP, 1, kVs | kScalar, 0, 0, 10},
    {"log", D3DSIO_LOG, 1, kVs | kScalar, 0, 0, 10},
    {"lit", D3DSIO_LIT, 1, kVs, 0, 0, 3},
    {"dst", D3DSIO_DST, 2, kVs, 0, 0, 1},
    {"lrp", D3DSIO_LRP, 3, kPs, 0, 0, 1},
    {"frc", D3DSIO_FRC, 1, kVs, 0, 0, 3},
    {"m4x4", D3DSIO_M4x4, 2, kVs | kMatrix, 4, 0xF, 4},
    {"m4x3", D3DSIO_M4x3, 2, kVs | kMatrix, 3, 0x7, 3},
    {"m3x4", D3DSIO_M3x4, 2, kVs | kMatrix, 4, 0xF, 4},
    {"m3x3", D3DSIO_M3x3, 2, kVs | kMatrix, 3, 0x7, 3},
    {"m3x2", D3DSIO_M3x2, 2, kVs | kMatrix, 2, 0x3, 2},
    {"expp", D3DSIO_EXPP, 1, kVs | kScalar, 0, 0, 1},
    {"logp", D3DSIO_LOGP, 1, kVs | kScalar, 0, 0, 1},
    {"cnd", D3DSIO_CND, 3, kPs, 0, 0, 1},
    {"texcoord", D3DSIO_TEXCOORD, 0, kPsTex, 0, 0, 1},
    {"texkill", D3DSIO_TEXKILL, 0, kPsTex, 0, 0, 1},
    {"tex", D3DSIO_TEX, 0, kPsTex, 0, 0, 1},
    {"texbem", D3DSIO_TEXBEM, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texbeml", D3DSIO_TEXBEML, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texreg2ar", D3DSIO_TEXREG2AR, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texreg2gb", D3DSIO_TEXREG2GB, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texm3x2pad", D3DSIO_TEXM3x2PAD, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texm3x2tex", D3DSIO_TEXM3x2TEX, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texm3x3pad", D3DSIO_TEXM3x3PAD, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texm3x3tex", D3DSIO_TEXM3x3TEX, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texm3x3diff", D3DSIO_TEXM3x3DIFF, 1, kPsTex | kTexSource, 0, 0, 1},
    {"texm3x3spec", D3DSIO_TEXM3x3SPEC, 2, kPsTex | kTexSource, 0, 0, 1},
    {"texm3x3vspec", D3DSIO_TEXM3x3VSPEC, 1, kPsTex | kTexSource, 0, 0, 1},
};
// clang-format on

constexpr int kMaxVertexSlots = 128;
// A co-issued instruction shares the slot of the one before it and is not counted; see Count.
constexpr int kMaxPixelArithmetic = 8;
constexpr int kMaxPixelTexture = 4;

// Splits "a, b, c" at the commas outside brackets.
std::vector<std::string_view> SplitOperands(std::string_view s) {
  std::vector<std::string_view> out;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '[') ++depth;
    if (s[i] == ']') --depth;
    if (s[i] == ',' && depth == 0) {
      out.push_back(Trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The last piece is always added, so a trailing comma produces an empty operand and is refused
  // below.
  out.push_back(Trim(s.substr(start)));
  for (std::string_view o : out)
    if (o.empty()) Fail("empty operand");
  return out;
}

// Serves one shader: Version first, then Line for each instruction, then Finish, which moves the
// tokens out. If a call throws, the tokens gathered so far are incomplete and the object should be
// dropped.
class Assembler {
 public:
  void Version(std::string_view line) {
    const std::string v = Lower(line);
    if (v == "vs.1.0" || v == "vs.1.1") {
      kind_ = Kind::kVertex;
      // The minor version digit goes in the low byte: vs.1.1 gives 0xFFFE0101.
      tokens_.push_back(0xFFFE0100u | static_cast<DWORD>(v[5] - '0'));
    } else if (v == "ps.1.0" || v == "ps.1.1") {
      kind_ = Kind::kPixel;
      tokens_.push_back(0xFFFF0100u | static_cast<DWORD>(v[5] - '0'));
    } else {
      Fail("version expected");
    }
  }

  // Expects a trimmed, non-empty line, since it reads the first character unchecked. Assemble
  // skips empty lines.
  void Line(std::string_view line) {
    bool coissue = false;
    if (line[0] == '+') {
      if (kind_ != Kind::kPixel) Fail("co-issue in a vertex shader");
      coissue = true;
      line = Trim(line.substr(1));
    }
    size_t cut = 0;
    while (cut < line.size() && !IsSpace(line[cut])) ++cut;
    std::string mnemonic = Lower(line.substr(0, cut));
    const std::string_view rest = Trim(line.substr(cut));
    // Pixel-shader result modifiers ride on the mnemonic: mul_x2_sat.
    DWORD shift = 0, dstMod = 0;
    size_t underscore = mnemonic.find('_');
    if (underscore != std::string::npos) {
      if (kind_ != Kind::kPixel) Fail("instruction modifier in a vertex shader");
      std::string mods = mnemonic.substr(underscore);
      mnemonic.resize(underscore);
      bool shiftSet = false;
      // Each pass strips one suffix from the front. For mul_x2_sat the first sets shift to 1 and
      // the second sets the saturate bit. Only one scale is accepted.
      while (!mods.empty()) {
        auto take = [&](const char* m) {
          if (!StartsWith(mods, m)) return false;
          mods.erase(0, std::strlen(m));
          return true;
        };
        if (take("_sat") && dstMod == 0) {
          dstMod = D3DSPDM_SATURATE;
        } else if (!shiftSet && take("_x2")) {
          shift = 1;
          shiftSet = true;
        } else if (!shiftSet && take("_x4")) {
          shift = 2;
          shiftSet = true;
        } else if (!shiftSet && take("_d2")) {
          // The shift is a signed four-bit field, so 0xF means -1, a halving.
          shift = 0xF;
          shiftSet = true;
        } else {
          Fail("unknown instruction modifier");
        }
      }
    }
    // Handled before the table lookup because its operands are numbers, not source registers. It
    // never reaches Count, so it uses up no instruction slot.
    if (mnemonic == "def") {
      if (coissue || shift || dstMod) Fail("def takes no modifiers");
      Def(rest);
      return;
    }
    const Op* op = nullptr;
    for (const Op& o : kOps)
      if (mnemonic == o.name) op = &o;
    const unsigned allowed = kind_ == Kind::kVertex ? kVs : (kPs | kPsTex);
    // A name that exists only for the other shader kind is reported as unknown too, such as tex in
    // a vertex shader.
    if (!op || !(op->flags & allowed)) Fail("unknown instruction '" + mnemonic + "'");
    if ((op->flags & kPsTex) && (shift || dstMod)) Fail("texture instruction with modifiers");
    std::vector<std::string_view> operands;
    // SplitOperands would report an empty operand for empty text, so an instruction without
    // operands skips it.
    if (!rest.empty()) operands = SplitOperands(rest);
    // Only nop lacks a destination. The texture instructions with no sources, such as tex, still
    // name their t register.
    const int hasDest = op->opcode == D3DSIO_NOP ? 0 : 1;
    if (static_cast<int>(operands.size()) != hasDest + op->sources) Fail("wrong operand count");
    tokens_.push_back(op->opcode | (coissue ? D3DSI_COISSUE : 0u));
    if (!hasDest) {
      Count(*op, coissue);
      return;
    }
    Dest dest = ParseDest(operands[0], kind_);
    std::vector<Source> sources;
    for (int i = 0; i < op->sources; ++i) sources.push_back(ParseSource(operands[1 + i], kind_));
    if (kind_ == Kind::kVertex)
      VertexRules(*op, &dest, sources);
    else if (op->flags & kPsTex)
      TextureRules(*op, &dest, sources);
    else
      PixelRules(*op, dest, sources, coissue);
    // Comes after the rules because VertexRules may replace the mask for a matrix macro.
    tokens_.push_back(DestToken(dest, dstMod, shift));
    for (const Source& s : sources) tokens_.push_back(SourceToken(s));
    Count(*op, coissue);
  }

  std::vector<DWORD> Finish() {
    // A shader may not end between a pad instruction and the row that closes its matrix.
    if (rowsLeft_ > 0) Fail("texm3x2 / texm3x3 sequence not finished");
    tokens_.push_back(D3DVS_END());
    return std::move(tokens_);
  }

 private:
  // def cN, x, y, z, w: the constant's value, stored as four raw floats.
  void Def(std::string_view rest) {
    std::vector<std::string_view> operands = SplitOperands(rest);
    if (operands.size() != 5) Fail("def takes a register and four values");
    std::string_view after;
    Dest d;
    // Uses ParseRegister directly because ParseDest refuses constant registers as destinations.
    d.reg = ParseRegister(operands[0], kind_, &after);
    if (d.reg.type != D3DSPR_CONST || d.reg.relative || !Trim(after).empty())
      Fail("def writes a constant register");
    CheckRange(kind_, d.reg);
    tokens_.push_back(D3DSIO_DEF);
    tokens_.push_back(DestToken(d, 0, 0));
    for (int i = 1; i < 5; ++i) {
      // strtof needs a terminated string, which a view into the source line is not.
      const std::string number(operands[i]);
      char* stop = nullptr;
      errno = 0;
      const float f = std::strtof(number.c_str(), &stop);
      // The whole operand must be consumed, so 1.0f is refused, as is a value that strtof reports
      // as out of range.
      if (stop == number.c_str() || *stop != '\0' || errno == ERANGE) Fail("bad def value");
      DWORD bits;
      // Copies the bit pattern without converting: 1.0 is stored as 0x3F800000.
      std::memcpy(&bits, &f, sizeof bits);
      tokens_.push_back(bits);
    }
  }

  // Charges an instruction against the limits of its shader kind. Vertex shaders pay the slots in
  // the table, so m4x4 costs 4. Pixel shaders keep separate texture and arithmetic counts, and all
  // texture instructions must come first.
  void Count(const Op& op, bool coissue) {
    if (kind_ == Kind::kVertex) {
      slots_ += op.slots;
      if (slots_ > kMaxVertexSlots) Fail("too many instructions");
      return;
    }
    if (op.flags & kPsTex) {
      if (arithmetic_ > 0) Fail("texture instruction after arithmetic");
      if (++texture_ > kMaxPixelTexture) Fail("too many texture instructions");
    } else if (!coissue && ++arithmetic_ > kMaxPixelArithmetic) {
      Fail("too many arithmetic instructions");
    }
  }

  void VertexRules(const Op& op, Dest* dest, std::vector<Source>& sources) {
    if (dest->reg.addressReg) {
      if (op.opcode != D3DSIO_MOV) Fail("a0 is written only by mov");
      // The default mask is 0xF, so the .x must be written out: mov a0, c0 is refused.
      if (dest->mask != 1) Fail("a0 takes .x");
    }
    if (op.flags & kMatrix) {
      if (dest->maskGiven && dest->mask != op.mask) Fail("bad write mask for the matrix macro");
      dest->mask = op.mask;
      const Source& m = sources[1];
      if (m.swizzleGiven || m.modifier != D3DSPSM_NONE) Fail("matrix operand with a modifier");
      // The macro reads op.rows registers starting here, so the last one must exist too: m4x4
      // accepts c92 but not c93.
      if (!m.reg.relative) CheckRange(Kind::kVertex, m.reg, static_cast<DWORD>(op.rows));
    }
    if (op.flags & kScalar) {
      // Rebuilds the swizzle from its first component; only a replicated one matches. .w gives
      // 0xFF and passes, while the default 0xE4 does not.
      const DWORD c = sources[0].swizzle & 3;
      if (sources[0].swizzle != (c | (c << 2) | (c << 4) | (c << 6)))
        Fail("scalar instruction needs one source component");
    }
    // One constant and one input register per instruction (the same one twice is fine).
    const Reg* constant = nullptr;
    const Reg* input = nullptr;
    for (const Source& s : sources) {
      const Reg& r = s.reg;
      // Points at the slot for this register file, so one comparison serves constants and inputs
      // alike. Other files have no such limit and are skipped.
      const Reg** seen = r.type == D3DSPR_CONST   ? &constant
                         : r.type == D3DSPR_INPUT ? &input
                                                  : nullptr;
      if (!seen) continue;
      // Relative and absolute uses count as different registers, so c1 next to c[a0.x + 1] is
      // refused.
      if (*seen && ((*seen)->num != r.num || (*seen)->relative != r.relative))
        Fail(r.type == D3DSPR_CONST ? "two constant registers" : "two input registers");
      *seen = &r;
    }
  }

  void TextureRules(const Op& op, Dest* dest, std::vector<Source>& sources) {
    if (dest->reg.type != D3DSPR_TEXTURE) Fail("texture instruction writes a t register");
    if (dest->maskGiven) Fail("texture instruction with a write mask");
    // Bit n stands for register tn, and each may be the target of only one texture instruction.
    if (writtenT_ & (1u << dest->reg.num)) Fail("t register written twice");
    writtenT_ |= 1u << dest->reg.num;
    for (size_t i = 0; i < sources.size(); ++i) {
      const Source& s = sources[i];
      if (i == 1) {  // texm3x3spec: the eye-ray constant
        if (s.reg.type != D3DSPR_CONST || s.modifier || s.swizzleGiven) Fail("bad eye register");
        continue;
      }
      // The source number must be below the destination's, and _bx2 is the only modifier accepted.
      if (s.reg.type != D3DSPR_TEXTURE || s.reg.num >= dest->reg.num || s.swizzleGiven ||
          (s.modifier != D3DSPSM_NONE && s.modifier != D3DSPSM_SIGN))
        Fail("texture source must be a lower t register");
    }
    // texm3x2pad, texm3x2tex / texm3x3pad x2, texm3x3tex|diff|spec|vspec on consecutive t.
    const DWORD code = op.opcode;
    const bool last2 = code == D3DSIO_TEXM3x2TEX;
    const bool last3 = code == D3DSIO_TEXM3x3TEX || code == D3DSIO_TEXM3x3DIFF ||
                       code == D3DSIO_TEXM3x3SPEC || code == D3DSIO_TEXM3x3VSPEC;
    // Advances an open sequence. After texm3x3pad t1, two rows are left and t2 is next; texm3x3pad
    // t2 leaves one row and t3; texm3x3tex t3 then closes it.
    if (rowsLeft_ > 0) {
      if (dest->reg.num != nextRow_) Fail("matrix rows on consecutive t registers");
      const bool ok = rowsLeft_ == 2 ? code == D3DSIO_TEXM3x3PAD : (matrix3_ ? last3 : last2);
      if (!ok) Fail("matrix sequence broken");
      --rowsLeft_;
      ++nextRow_;
      return;
    }
    // No sequence is open at this point, so a closing instruction has no pad rows to complete.
    if (last2 || last3) Fail("matrix row without its pad rows");
    if (code == D3DSIO_TEXM3x2PAD || code == D3DSIO_TEXM3x3PAD) {
      matrix3_ = code == D3DSIO_TEXM3x3PAD;
      rowsLeft_ = matrix3_ ? 2 : 1;
      nextRow_ = dest->reg.num + 1;
    }
  }

  void PixelRules(const Op& op, const Dest& dest, const std::vector<Source>& sources,
                  bool coissue) {
    // Arithmetic may not come between the rows of a texture matrix.
    if (rowsLeft_ > 0) Fail("texm3x2 / texm3x3 sequence not finished");
    if (dest.reg.type != D3DSPR_TEMP && dest.reg.type != D3DSPR_TEXTURE)
      Fail("pixel shaders write r or t registers");
    // The accepted masks are all four components, colour only (0x7) and alpha only (0x8).
    if (dest.mask != 0xF && dest.mask != 0x7 && dest.mask != 0x8) Fail("bad write mask");
    int constants = 0;
    DWORD seenConst = 0xFFFFFFFF;
    for (const Source& s : sources) {
      // 0xE4 is the unchanged order, 0xFF replicates .a and 0xAA replicates .b.
      if (s.swizzleGiven && s.swizzle != 0xE4 && s.swizzle != 0xFF && s.swizzle != 0xAA)
        Fail("pixel shaders select .a or .b only");
      if (s.reg.type == D3DSPR_CONST && s.reg.num != seenConst) {
        ++constants;
        seenConst = s.reg.num;
      }
    }
    if (constants > 2) Fail("too many constant registers");
    if (op.opcode == D3DSIO_CND) {
      const Source& c = sources[0];
      // The selector must be written: plain r0 has swizzle 0xE4 and is refused.
      if (c.reg.type != D3DSPR_TEMP || c.reg.num != 0 || c.swizzle != 0xFF || c.modifier)
        Fail("cnd compares r0.a");
    }
    if (coissue) {
      // The two halves must write .rgb and .a in either order, so they never write the same
      // component. A co-issued instruction cannot itself be followed by another co-issue.
      const bool pairs =
          (lastMask_ == 0x7 && dest.mask == 0x8) || (lastMask_ == 0x8 && dest.mask == 0x7);
      if (!pairs || lastCoissued_) Fail("co-issue needs .rgb and .a halves");
    }
    lastCoissued_ = coissue;
    lastMask_ = dest.mask;
  }

 public:
  Kind kind_ = Kind::kVertex;

 private:
  std::vector<DWORD> tokens_;
  int slots_ = 0;
  int arithmetic_ = 0;
  int texture_ = 0;
  DWORD writtenT_ = 0;
  // While this is above 0 a sequence is open, and only then do matrix3_ and nextRow_ mean
  // anything.
  int rowsLeft_ = 0;  // rows a texm3x2 / texm3x3 sequence still needs
  bool matrix3_ = false;
  DWORD nextRow_ = 0;
  DWORD lastMask_ = 0;
  // Starts as true so that the first arithmetic instruction cannot be co-issued, having no partner
  // before it.
  bool lastCoissued_ = true;
};

}  // namespace

// On failure *tokens is empty and, if error is not null, it receives the message. On success
// *error is left untouched.
bool Assemble(const char* text, size_t length, std::vector<DWORD>* tokens, std::string* error) {
  tokens->clear();
  if (text == nullptr) {
    if (error) *error = "no text";
    return false;
  }
  // Text ends at the first NUL within length, so a caller may include the terminator in the count.
  const void* nul = std::memchr(text, 0, length);
  const size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;
  std::string_view all(text, end);
  Assembler assembler;
  bool versionSeen = false;
  int lineNumber = 0;
  try {
    size_t start = 0;
    // The final line needs no newline: stop then becomes the text size, and start moves one past
    // it, which ends the loop.
    while (start <= all.size()) {
      size_t stop = all.find('\n', start);
      if (stop == std::string_view::npos) stop = all.size();
      std::string_view line = all.substr(start, stop - start);
      // Counted before comments are cut and blank lines skipped, so reported numbers match the
      // source text.
      ++lineNumber;
      start = stop + 1;
      const size_t semicolon = line.find(';');
      const size_t slashes = line.find("//");
      // A marker that is not found is npos, the largest value, so the earlier one wins and a line
      // with neither is kept whole.
      line = Trim(line.substr(0, std::min(semicolon, slashes)));
      if (line.empty()) continue;
      if (!versionSeen) {
        assembler.Version(line);
        versionSeen = true;
      } else {
        assembler.Line(line);
      }
    }
    lineNumber = 0;
    if (!versionSeen) Fail("no version line");
    *tokens = assembler.Finish();
  } catch (const AsmError& e) {
    tokens->clear();
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + e.what;
    return false;
  }
  return true;
}

}  // namespace d3dxasm
