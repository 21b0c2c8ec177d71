// Vertex declarations: stream 0's registers and how each is read from the vertex bytes.
#include <cstring>

#include "platform/d3d8/vshader.h"
#include "platform/d3d8shader.h"

namespace d3d8vs {
namespace {

constexpr int kMaxDeclarationTokens = 256;

// Zero doubles as the answer for an unsupported type, and ParseDeclaration refuses the token on
// it.
UINT TypeSize(DWORD type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
    default: return 0;
  }
}

}  // namespace

bool ParseDeclaration(const DWORD* tokens, Declaration* out) {
  *out = Declaration{};
  if (!tokens) return false;
  bool streamSeen = false;
  for (int i = 0; i < kMaxDeclarationTokens; ++i) {
    const DWORD t = tokens[i];
    // The end marker has to be tested before its bits are split into fields. An end with no stream
    // token before it is a failure.
    if (t == D3DVSD_END()) return streamSeen;
    const DWORD kind = (t & D3DVSD_TOKENTYPEMASK) >> D3DVSD_TOKENTYPESHIFT;
    if (kind == D3DVSD_TOKEN_NOP && t == 0) continue;
    if (kind == D3DVSD_TOKEN_STREAM) {
      // One stream (0) only; the tessellator's stream flag is not supported.
      if (t != D3DVSD_STREAM(0) || streamSeen) return false;
      streamSeen = true;
      continue;
    }
    if (kind != D3DVSD_TOKEN_STREAMDATA || !streamSeen) return false;
    // Bit 28 marks a skip token; registers only.
    if (t & 0x10000000u) return false;
    const DWORD type = (t & D3DVSD_DATATYPEMASK) >> D3DVSD_DATATYPESHIFT;
    const int reg = static_cast<int>(t & D3DVSD_VERTEXREGMASK);
    const UINT size = TypeSize(type);
    // The register field can hold up to 31, so it needs its own bound to index the 16 inputs. The
    // last mask refuses tokens with bits set outside the token type, data type and register
    // fields.
    if (size == 0 || reg >= kInputCount || (t & 0x0FF0FFE0u) != 0) return false;
    // Elements are packed in token order without gaps: FLOAT3 then D3DCOLOR gives offsets 0 and 12
    // and a size of 16. On a later failure the elements gathered so far stay in out.
    out->elements.push_back({reg, type, out->size});
    out->size += size;
  }
  return false;
}

// At least decl.size bytes must be readable at vertex. If two elements name one register, the
// later one overwrites the components it carries.
void LoadInputs(const Declaration& decl, const BYTE* vertex, float (*inputs)[4]) {
  for (int r = 0; r < kInputCount; ++r) {
    inputs[r][0] = inputs[r][1] = inputs[r][2] = 0.0f;
    inputs[r][3] = 1.0f;
  }
  for (const Declaration::Element& e : decl.elements) {
    const BYTE* p = vertex + e.offset;
    float* v = inputs[e.reg];
    switch (e.type) {
      case D3DVSDT_FLOAT1:
      case D3DVSDT_FLOAT2:
      case D3DVSDT_FLOAT3:
      // FLOAT1 to FLOAT4 are numbered 0 to 3, so type + 1 is the float count. FLOAT2 leaves z at 0
      // and w at 1 from the loop above.
      case D3DVSDT_FLOAT4: std::memcpy(v, p, (e.type + 1) * sizeof(float)); break;
      case D3DVSDT_D3DCOLOR:
        // Bytes B, G, R, A in memory; the register reads (R, G, B, A) / 255.
        v[0] = p[2] / 255.0f;
        v[1] = p[1] / 255.0f;
        v[2] = p[0] / 255.0f;
        v[3] = p[3] / 255.0f;
        break;
      case D3DVSDT_UBYTE4:
        // Unlike D3DCOLOR, the bytes keep their order and are not scaled: 255 reads as 255.0.
        for (int k = 0; k < 4; ++k) v[k] = p[k];
        break;
      case D3DVSDT_SHORT2:
      case D3DVSDT_SHORT4: {
        const int n = e.type == D3DVSDT_SHORT2 ? 2 : 4;
        for (int k = 0; k < n; ++k) {
          int16_t s;
          std::memcpy(&s, p + 2 * k, 2);
          v[k] = s;
        }
        break;
      }
      default: break;
    }
  }
}

}  // namespace d3d8vs
