// Vertex shaders on the device: creation and its refusals, the constant registers, the pixels
// of a shaded quad, shader fog, and the recorded per-vertex outputs.
#include <cstring>
#include <string>
#include <vector>

#include "d3d8_fixture.h"
#include "shader_tokens.h"
#include "platform/testing/d3d8.h"

namespace d3d8test {
namespace {

struct ShaderVertex {
  float x, y, z;
  DWORD diffuse;
};

const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                              D3DVSD_REG(1, D3DVSDT_D3DCOLOR), D3DVSD_END()};

class VertexShaderDeviceTest : public D3D8Test {
 protected:
  void Start() {
    device_ = MakeWindowedDevice(64, 48);
    ASSERT_NE(device_, nullptr);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  }
  DWORD Create(const char* text) {
    const std::vector<DWORD> t = Tokens(text);
    DWORD handle = 0;
    EXPECT_EQ(device_->CreateVertexShader(kDeclaration, t.data(), &handle, 0), D3D_OK);
    return handle;
  }
  void DrawQuad(DWORD color) {
    const ShaderVertex q[4] = {
        {-1, 1, 0.5f, color}, {1, 1, 0.5f, color}, {1, -1, 0.5f, color}, {-1, -1, 0.5f, color}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(ShaderVertex)), S_OK);
  }
  // c0..c3: the transposed matrix x' = x + 0.5, y' = y, z' = z, w' = 2 (half size, moved right
  // by a quarter of the viewport, after the divide by w).
  void SetMatrix() {
    const float m[4][4] = {{1, 0, 0, 0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}};
    ASSERT_EQ(device_->SetVertexShaderConstant(0, m, 4), D3D_OK);
  }
};

TEST_F(VertexShaderDeviceTest, CreationCapsAndConstants) {
  Start();
  D3DCAPS8 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_EQ(caps.MaxVertexShaderConst, 96u);
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 1));

  std::vector<DWORD> t = Tokens("vs.1.1\nmov oPos, v0\n");
  DWORD a = 0, b = 0;
  ASSERT_EQ(device_->CreateVertexShader(kDeclaration, t.data(), &a, 0), D3D_OK);
  ASSERT_EQ(device_->CreateVertexShader(kDeclaration, t.data(), &b, D3DUSAGE_SOFTWAREPROCESSING),
            D3D_OK);
  EXPECT_EQ(a & 1u, 1u);
  EXPECT_NE(a, b);
  // Later versions, broken tokens or declarations and null arguments are refused.
  std::vector<DWORD> later = t;
  later[0] = D3DVS_VERSION(2, 0);
  DWORD h = 0;
  EXPECT_EQ(device_->CreateVertexShader(kDeclaration, later.data(), &h, 0), D3DERR_INVALIDCALL);
  const DWORD stream1[] = {D3DVSD_STREAM(1), D3DVSD_END()};
  EXPECT_EQ(device_->CreateVertexShader(stream1, t.data(), &h, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexShader(nullptr, t.data(), &h, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexShader(kDeclaration, t.data(), nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DeleteVertexShader(b), D3D_OK);
  EXPECT_EQ(device_->DeleteVertexShader(b), D3DERR_INVALIDCALL);

  // 96 registers, zero at first; they survive shader changes and a reset.
  float read[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(device_->GetVertexShaderConstant(94, read, 2), D3D_OK);
  for (float f : read) EXPECT_EQ(f, 0.0f);
  const float value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(device_->SetVertexShaderConstant(95, value, 1), D3D_OK);
  EXPECT_EQ(device_->SetVertexShaderConstant(95, value, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetVertexShaderConstant(0, nullptr, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->SetVertexShaderConstant(10, value, 2), D3D_OK);
  ASSERT_EQ(device_->SetVertexShader(a), D3D_OK);
  ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZ), D3D_OK);
  D3DPRESENT_PARAMETERS params = WindowedParams(window_, 64, 48);
  ASSERT_EQ(device_->Reset(&params), D3D_OK);
  ASSERT_EQ(device_->GetVertexShaderConstant(10, read, 2), D3D_OK);
  EXPECT_EQ(std::memcmp(read, value, sizeof read), 0);
  EXPECT_EQ(device_->DeleteVertexShader(a), D3D_OK);  // the shader survived the reset too
}

TEST_F(VertexShaderDeviceTest, ConstantCountFollowsTheCaps) {
  D3DCAPS8 caps = platform::testing::GetAdapterCaps(D3DDEVTYPE_HAL);
  caps.MaxVertexShaderConst = 256;
  platform::testing::SetAdapterCaps(D3DDEVTYPE_HAL, caps);
  Start();
  const float value[4] = {1, 2, 3, 4};
  EXPECT_EQ(device_->SetVertexShaderConstant(255, value, 1), D3D_OK);
  EXPECT_EQ(device_->SetVertexShaderConstant(256, value, 1), D3DERR_INVALIDCALL);
}

// The transformed quad covers x in [24, 56) and y in [12, 36) of the 64 x 48 target: pixel
// centres inside the edges, top-left rule.
TEST_F(VertexShaderDeviceTest, ShadedQuadCoversTheHandDerivedPixels) {
  Start();
  const DWORD shader = Create("vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v1\n");
  SetMatrix();
  ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  platform::testing::RecordDraws(true);
  DrawQuad(0xFF00FF00);
  const std::vector<DWORD> pixels = BackBufferRgb();
  int wrong = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 24 && x < 56 && y >= 12 && y < 36;
      wrong += pixels[y * 64 + x] != (inside ? 0x00FF00u : 0u);
    }
  EXPECT_EQ(wrong, 0);

  // The recorded outputs: four vertices of the fan, oPos as the program computed it.
  const auto draws = platform::testing::RecordedDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].shaderOutputs.size(), 4u);
  const auto& v0 = draws[0].shaderOutputs[0];
  EXPECT_EQ(v0.position[0], -0.5f);
  EXPECT_EQ(v0.position[1], 1.0f);
  EXPECT_EQ(v0.position[3], 2.0f);
  EXPECT_EQ(v0.diffuse[1], 1.0f);
  EXPECT_EQ(v0.tex[0][3], 1.0f);  // unwritten: (0, 0, 0, 1)
  platform::testing::RecordDraws(false);

  // A deleted handle draws nothing.
  ASSERT_EQ(device_->DeleteVertexShader(shader), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  DrawQuad(0xFF00FF00);
  EXPECT_EQ(BackBufferRgb()[24 * 64 + 40], 0u);
}

TEST_F(VertexShaderDeviceTest, ShaderFogBlendsTowardsTheFogColour) {
  Start();
  const DWORD shader = Create("vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v1\nmov oFog.x, c4.x\n");
  SetMatrix();
  const float fog[4] = {0.25f, 0, 0, 0};
  ASSERT_EQ(device_->SetVertexShaderConstant(4, fog, 1), D3D_OK);
  ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0x000000FF);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  DrawQuad(0xFFFF0000);
  const DWORD p = BackBufferRgb()[24 * 64 + 40];
  // A quarter of the red, three quarters of the fog's blue.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 64, 1);
  EXPECT_EQ((p >> 8) & 0xFF, 0u);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 191, 1);
}

}  // namespace
}  // namespace d3d8test
