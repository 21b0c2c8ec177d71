// The device's vertex shaders: creation from a declaration and tokens, the constant registers,
// and draws whose vertices run through the interpreter before clipping.
#include <atomic>
#include <cstring>
#include <map>
#include <vector>

#include "adapter.h"
#include "device.h"
#include "platform/d3d8/vshader.h"
#include "platform/testing/d3d8.h"

namespace d3d8dev {

// Stores decoded vertex shaders and their constant registers, and runs the selected shader over
// each vertex of a draw. The shader table is made on first use and shared by the creation,
// constant and draw calls. A draw looks up the current handle, loads each vertex's inputs through
// the declaration, runs the program, and passes the whole shaded batch to the rasterizer. This
// counter covers creation and deletion of both vertex and pixel shaders, failed calls included.
std::atomic<unsigned> shaderCalls{0};

struct VertexShader {
  d3d8vs::Declaration declaration;
  d3d8vs::Program program;
};

struct VertexShaders {
  std::map<DWORD, VertexShader> byHandle;
  DWORD nextId = 1;
  std::vector<float> constants;  // 4 floats a register
  // Scratch storage refilled by each shaded draw; it is kept here so that its memory can be
  // reused.
  std::vector<d3d8raster::ShadedVertex> shaded;
  std::vector<float> work;  // constants with the program's definitions over them
};

namespace {

// The limit on constant registers a test may set through the caps.
constexpr DWORD kMaxConstants = 8192;

VertexShaders& Shaders(std::shared_ptr<VertexShaders>& slot, const D3DCAPS8& caps) {
  if (!slot) {
    slot = std::make_shared<VertexShaders>();
    // The register count is fixed when the table is first made, so later changes to the caps do
    // not resize it. With 96 registers it holds 384 floats, all zero.
    const DWORD n =
        caps.MaxVertexShaderConst < kMaxConstants ? caps.MaxVertexShaderConst : kMaxConstants;
    slot->constants.assign(static_cast<size_t>(n) * 4, 0.0f);
  }
  return *slot;
}

}  // namespace

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                   DWORD usage) {
  Guard lock(D3D8Lock());
  ++shaderCalls;
  if (!declaration || !function || !handle || (usage & ~D3DUSAGE_SOFTWAREPROCESSING))
    return D3DERR_INVALIDCALL;
  VertexShader shader;
  if (!d3d8vs::ParseDeclaration(declaration, &shader.declaration) ||
      !d3d8vs::DecodeProgram(function, caps_.VertexShaderVersion, &shader.program))
    return D3DERR_INVALIDCALL;
  VertexShaders& all = Shaders(vertexShaders_, caps_);
  // Handles are odd, starting at 3, 5, 7. The low bit keeps them apart from vertex format codes,
  // which leave it clear.
  const DWORD h = 2 * all.nextId++ + 1;
  all.byHandle.emplace(h, std::move(shader));
  *handle = h;
  return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  Guard lock(D3D8Lock());
  ++shaderCalls;
  VertexShaders& all = Shaders(vertexShaders_, caps_);
  if (all.byHandle.erase(handle) == 0) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  Guard lock(D3D8Lock());
  VertexShaders& all = Shaders(vertexShaders_, caps_);
  const uint64_t registers = all.constants.size() / 4;
  // The sum is made in 64 bits so a huge register number cannot wrap past the test. With 96
  // registers, register 95 takes a count of 1 but not 2.
  if (!data || uint64_t{reg} + count > registers) return D3DERR_INVALIDCALL;
  std::memcpy(&all.constants[size_t{reg} * 4], data, size_t{count} * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
  Guard lock(D3D8Lock());
  VertexShaders& all = Shaders(vertexShaders_, caps_);
  const uint64_t registers = all.constants.size() / 4;
  if (!data || uint64_t{reg} + count > registers) return D3DERR_INVALIDCALL;
  std::memcpy(data, &all.constants[size_t{reg} * 4], size_t{count} * 4 * sizeof(float));
  return D3D_OK;
}

void Device::DrawShaded(const d3d8raster::Target& target, D3DPRIMITIVETYPE type,
                        UINT primitiveCount, const void* vertices, UINT stride, UINT vertexCount) {
  VertexShaders& all = Shaders(vertexShaders_, caps_);
  const auto found = all.byHandle.find(vertexShader_);
  // A handle with no stored shader, such as one deleted while still selected, drops the draw.
  if (found == all.byHandle.end()) return;
  const VertexShader& shader = found->second;
  // Each vertex must be at least as long as its declaration, or loading inputs would read beyond
  // it.
  if (stride < shader.declaration.size) return;
  const float(*constants)[4] = reinterpret_cast<const float(*)[4]>(all.constants.data());
  const int constantCount = static_cast<int>(all.constants.size() / 4);
  if (!shader.program.definitions.empty()) {
    // The program's own definitions override the registers in a copy, so the values the caller set
    // remain for other shaders and for read-back.
    all.work = all.constants;
    for (const d3d8vs::Definition& d : shader.program.definitions)
      if (d.reg < constantCount) std::memcpy(&all.work[size_t(d.reg) * 4], d.value, sizeof d.value);
    constants = reinterpret_cast<const float(*)[4]>(all.work.data());
  }
  AdapterState& adapter = Adapter();
  // Outputs are added to the newest recorded draw, so its record must exist before this method
  // runs.
  std::vector<platform::testing::RecordedDraw::ShaderOutput>* record =
      adapter.recordDraws && !adapter.draws.empty() ? &adapter.draws.back().shaderOutputs : nullptr;
  all.shaded.resize(vertexCount);
  float inputs[d3d8vs::kInputCount][4];
  d3d8vs::Outputs out;
  const auto* bytes = static_cast<const BYTE*>(vertices);
  for (UINT i = 0; i < vertexCount; ++i) {
    d3d8vs::LoadInputs(shader.declaration, bytes + size_t{i} * stride, inputs);
    d3d8vs::Run(shader.program, constants, constantCount, inputs, &out);
    d3d8vs::ToShaded(out, &all.shaded[i]);
    if (record) {
      platform::testing::RecordedDraw::ShaderOutput o;
      static_assert(sizeof o == sizeof out, "shader outputs are recorded as they are");
      std::memcpy(&o, &out, sizeof o);
      record->push_back(o);
    }
  }
  // The vertices are already in primitive order, one shaded entry for each, so no index data is
  // passed.
  d3d8raster::DrawShaded(state_, target, type, primitiveCount, all.shaded.data());
}

}  // namespace d3d8dev

unsigned platform::testing::ShaderCalls() { return d3d8dev::shaderCalls; }
