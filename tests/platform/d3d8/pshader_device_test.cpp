// Pixel shaders on the device: creation and its refusals, selection, the constant registers
// across shader changes and Reset, a modulate against the texture stages, texkill, and the
// handle in the recorded draws.
#include <cstring>
#include <vector>

#include "d3d8_fixture.h"
#include "shader_tokens.h"
#include "platform/testing/d3d8.h"

namespace d3d8test {
namespace {

struct QuadVertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u0, v0, u1, v1;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

class PixelShaderDeviceTest : public D3D8Test {
 protected:
  void Start() {
    device_ = MakeWindowedDevice(64, 48);
    ASSERT_NE(device_, nullptr);
    Prepare();
  }
  void Prepare() {
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetVertexShader(kQuadFvf);
  }
  DWORD Create(const char* text) {
    const std::vector<DWORD> t = Tokens(text);
    DWORD handle = 0;
    EXPECT_EQ(device_->CreatePixelShader(t.data(), &handle), D3D_OK) << text;
    return handle;
  }
  // A 4 x 4 texture whose texels differ in every channel.
  IDirect3DTexture8* MakeTexture(DWORD seed) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const DWORD v = seed * 2654435761u + static_cast<DWORD>(y * 4 + x) * 0x3B5F1D27u;
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &v, 4);
      }
    t->UnlockRect(0);
    return t;
  }
  // The whole target, diffuse varying across it; texture sets 0 and 1 from u0 to u0 + 1.
  void DrawQuad(float u0 = 0.0f) {
    const QuadVertex q[4] = {
        {0, 0, 0.5f, 1, 0xFF2080F0u, u0, 0, 1 - u0, 0},
        {64, 0, 0.5f, 1, 0x80F04010u, u0 + 1, 0, -u0, 0},
        {64, 48, 0.5f, 1, 0x40808080u, u0 + 1, 1, -u0, 1},
        {0, 48, 0.5f, 1, 0xC010C060u, u0, 1, 1 - u0, 1},
    };
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(QuadVertex)), S_OK);
  }
};

TEST_F(PixelShaderDeviceTest, CreationRefusalsAndSelection) {
  Start();
  D3DCAPS8 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 1));

  const DWORD a = Create("ps.1.1\ntex t0\nmov r0, t0\n");
  const DWORD b = Create("ps.1.0\nmov r0, v0\n");
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);

  std::vector<DWORD> later = Tokens("ps.1.1\nmov r0, v0\n");
  later[0] = D3DPS_VERSION(2, 0);
  std::vector<DWORD> r2 = Tokens("ps.1.1\nmov r0, v0\n");
  r2[3] = 0x80E40002u;  // the source becomes r2
  const std::vector<DWORD> vertex = Tokens("vs.1.1\nmov oPos, v0\n");
  const std::vector<const DWORD*> refused = {later.data(), r2.data(), vertex.data(), nullptr};
  for (const DWORD* tokens : refused) {
    DWORD h = 77;
    EXPECT_EQ(device_->CreatePixelShader(tokens, &h), D3DERR_INVALIDCALL);
    EXPECT_EQ(h, 0u);
  }
  EXPECT_EQ(device_->CreatePixelShader(later.data() + 0, nullptr), D3DERR_INVALIDCALL);

  // A deleted handle is refused and the current one stays.
  ASSERT_EQ(device_->SetPixelShader(a), D3D_OK);
  EXPECT_EQ(device_->DeletePixelShader(b), D3D_OK);
  EXPECT_EQ(device_->DeletePixelShader(b), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetPixelShader(b), D3DERR_INVALIDCALL);
  DWORD current = 0;
  ASSERT_EQ(device_->GetPixelShader(&current), D3D_OK);
  EXPECT_EQ(current, a);
  // Deleting the current shader returns the device to the stages.
  EXPECT_EQ(device_->DeletePixelShader(a), D3D_OK);
  ASSERT_EQ(device_->GetPixelShader(&current), D3D_OK);
  EXPECT_EQ(current, 0u);
  EXPECT_EQ(device_->SetPixelShader(0), D3D_OK);
}

// Two textures modulated by the stages and by "tex t0; tex t1; mul r0, t0, t1" give the same
// pixels; so do the diffuse modulate with the specular add off.
TEST_F(PixelShaderDeviceTest, ModulateEqualsTheStageCascade) {
  Start();
  IDirect3DTexture8* t0 = MakeTexture(1);
  IDirect3DTexture8* t1 = MakeTexture(2);
  device_->SetTexture(0, t0);
  device_->SetTexture(1, t1);
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  struct Pair {
    const char* shader;
    DWORD op0, arg0b, op1;
  };
  const Pair pairs[] = {
      {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\n", D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
       D3DTOP_MODULATE},
      {"ps.1.1\ntex t0\nmul r0, t0, v0\n", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_DISABLE},
  };
  for (const Pair& pair : pairs) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, pair.op0);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, pair.op0);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, pair.arg0b);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, pair.op1);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, pair.op1);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    DrawQuad();
    const std::vector<DWORD> stages = BackBufferRgb();
    const DWORD h = Create(pair.shader);
    ASSERT_EQ(device_->SetPixelShader(h), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    DrawQuad();
    const std::vector<DWORD> shaded = BackBufferRgb();
    ASSERT_EQ(device_->SetPixelShader(0), D3D_OK);
    EXPECT_EQ(shaded, stages) << pair.shader;
    int lit = 0;
    for (DWORD p : shaded) lit += p != 0;
    EXPECT_GT(lit, 64 * 48 / 2) << pair.shader;
  }
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  t0->Release();
  t1->Release();
}

// Coordinates of set 0 run from -0.5 to 0.5 across: the left part is discarded and keeps the
// cleared colour, the right part takes the diffuse colour.
TEST_F(PixelShaderDeviceTest, TexkillLeavesTheTargetUntouched) {
  Start();
  ASSERT_EQ(device_->SetPixelShader(Create("ps.1.1\ntexkill t0\nmov r0, c0\n")), D3D_OK);
  const float red[4] = {1, 0, 0, 1};
  ASSERT_EQ(device_->SetPixelShaderConstant(0, red, 1), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x123456, 1.0f, 0), D3D_OK);
  DrawQuad(-0.5f);
  const std::vector<DWORD> pixels = BackBufferRgb();
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 64; ++x) {
      // Pixel centre x + 0.5 maps to u = -0.5 + (x + 0.5) / 64: negative for x < 31.
      const DWORD want = x < 31 ? 0x123456u : x > 32 ? 0xFF0000u : pixels[y * 64 + x];
      EXPECT_EQ(pixels[y * 64 + x], want) << x << ", " << y;
    }
}

// c0-c7 keep their values through a change of shader and a Reset; the recorded draws name the
// shader of each draw.
TEST_F(PixelShaderDeviceTest, ConstantsSurviveShaderChangesAndReset) {
  Start();
  float constants[8][4];
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 4; ++k) constants[r][k] = static_cast<float>((r * 4 + k) % 9) / 8.0f;
  ASSERT_EQ(device_->SetPixelShaderConstant(0, constants, 8), D3D_OK);
  EXPECT_EQ(device_->SetPixelShaderConstant(7, constants, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetPixelShaderConstant(0, nullptr, 1), D3DERR_INVALIDCALL);
  const DWORD reads = Create("ps.1.1\nadd r0, c5, c7\n");
  const DWORD other = Create("ps.1.1\nmov r0, v0\n");
  auto drawn = [&](DWORD shader) {
    EXPECT_EQ(device_->SetPixelShader(shader), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    DrawQuad();
    return BackBufferRgb()[24 * 64 + 32];
  };
  // c5 + c7 = (2/8 + 1/8, 3/8 + 2/8, 4/8 + 3/8) x 255 = (95.6, 159.4, 223.1), rounded.
  const DWORD want = 0x609FDFu;
  platform::testing::RecordDraws(true);
  platform::testing::ClearRecordedDraws();
  EXPECT_EQ(drawn(reads), want);
  drawn(other);
  EXPECT_EQ(drawn(reads), want);
  const std::vector<platform::testing::RecordedDraw> draws = platform::testing::RecordedDraws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].pixelShader, reads);
  EXPECT_EQ(draws[1].pixelShader, other);
  platform::testing::RecordDraws(false);

  D3DPRESENT_PARAMETERS params = WindowedParams(window_, 64, 48);
  ASSERT_EQ(device_->Reset(&params), D3D_OK);
  Prepare();
  EXPECT_EQ(drawn(reads), want);
}

}  // namespace
}  // namespace d3d8test
