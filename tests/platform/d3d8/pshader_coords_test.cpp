// Pixel shaders reading the third and fourth texture coordinate components on drawn pixels: the
// texm3x2 and texm3x3 families from sets of three and four components (vertex format and vertex
// shader), texcoord's third component interpolated with perspective, texkill on it.
#include <cstring>
#include <string>
#include <vector>

#include "d3d8_fixture.h"
#include "shader_tokens.h"

namespace d3d8test {
namespace {

constexpr int kWidth = 64, kHeight = 48;

// One corner: position (screen x, y, z, rhw for the vertex format; clip x, y, z, w for the
// vertex shader) and texture coordinate sets 0-3.
struct Corner {
  float position[4];
  float sets[4][4];
};

// Texel (x, y) of the 8 x 8 texture every stage samples.
DWORD TexelColor(int x, int y) {
  return (static_cast<DWORD>(x * 32 + 16) << 16) | (static_cast<DWORD>(y * 32 + 16) << 8) | 0x55u;
}

enum class Source { kVertexFormat, kVertexShader };

class PixelShaderCoordsTest : public D3D8Test {
 protected:
  void SetUp() override {
    D3D8Test::SetUp();
    device_ = MakeWindowedDevice(kWidth, kHeight);
    ASSERT_NE(device_, nullptr);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const DWORD v = 0xFF000000u | TexelColor(x, y);
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &v, 4);
      }
    texture_->UnlockRect(0);
    for (DWORD s = 0; s < 4; ++s) {
      device_->SetTexture(s, texture_);
      device_->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_POINT);
      device_->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_POINT);
    }
  }
  void TearDown() override {
    if (device_) {
      for (DWORD s = 0; s < 4; ++s) device_->SetTexture(s, nullptr);
      device_->SetPixelShader(0);
    }
    if (texture_) texture_->Release();
    D3D8Test::TearDown();
  }

  // Clears the target to `clear`, then draws the quad of four corners (a fan) through the pixel
  // shader `program`, each set carrying `dims` components.
  void Draw(Source source, int dims, const Corner (&corners)[4], const std::string& program,
            DWORD clear = 0) {
    const std::vector<DWORD> ps = Tokens(program);
    DWORD shader = 0;
    ASSERT_EQ(device_->CreatePixelShader(ps.data(), &shader), D3D_OK) << program;
    ASSERT_EQ(device_->SetPixelShader(shader), D3D_OK);
    std::vector<float> data;
    for (const Corner& c : corners) {
      data.insert(data.end(), c.position, c.position + 4);
      for (const auto& set : c.sets) data.insert(data.end(), set, set + dims);
    }
    const UINT stride = static_cast<UINT>(sizeof(float) * (4 + 4 * dims));
    DWORD vertexShader = 0;
    if (source == Source::kVertexFormat) {
      DWORD fvf = D3DFVF_XYZRHW | D3DFVF_TEX4;
      for (int i = 0; i < 4; ++i)
        fvf |= dims == 3 ? D3DFVF_TEXCOORDSIZE3(i) : D3DFVF_TEXCOORDSIZE4(i);
      ASSERT_EQ(device_->SetVertexShader(fvf), D3D_OK);
    } else {
      const DWORD type = dims == 3 ? D3DVSDT_FLOAT3 : D3DVSDT_FLOAT4;
      const DWORD declaration[] = {D3DVSD_STREAM(0),    D3DVSD_REG(0, D3DVSDT_FLOAT4),
                                   D3DVSD_REG(1, type), D3DVSD_REG(2, type),
                                   D3DVSD_REG(3, type), D3DVSD_REG(4, type),
                                   D3DVSD_END()};
      const std::vector<DWORD> vs =
          Tokens("vs.1.1\nmov oPos, v0\nmov oT0, v1\nmov oT1, v2\nmov oT2, v3\nmov oT3, v4\n");
      ASSERT_EQ(device_->CreateVertexShader(declaration, vs.data(), &vertexShader, 0), D3D_OK);
      ASSERT_EQ(device_->SetVertexShader(vertexShader), D3D_OK);
    }
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, data.data(), stride), S_OK);
    ASSERT_EQ(device_->SetPixelShader(0), D3D_OK);
    EXPECT_EQ(device_->DeletePixelShader(shader), D3D_OK);
    if (vertexShader != 0) {
      ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZRHW), D3D_OK);
      EXPECT_EQ(device_->DeleteVertexShader(vertexShader), D3D_OK);
    }
  }

  IDirect3DTexture8* texture_ = nullptr;
};

// The whole target, every corner carrying the same sets.
void FillQuad(Source source, const float (&sets)[4][4], Corner (&out)[4]) {
  const float screen[4][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
  const float clip[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int i = 0; i < 4; ++i) {
    const float(&xy)[2] = source == Source::kVertexFormat ? screen[i] : clip[i];
    const float position[4] = {xy[0], xy[1], 0.5f, 1.0f};
    std::memcpy(out[i].position, position, sizeof position);
    std::memcpy(out[i].sets, sets, sizeof out[i].sets);
  }
}

// texcoord t0 reads (0, 0, 1) from set 0, so each row of the matrix instructions is the third
// component of its set: the normal N = (0.48, 0.6, 0.64) (unit length). The eye vector
// E = (0.36, 0.48, 0.8) (unit length) comes from c0 for texm3x3spec and from the fourth
// components of sets 1-3 for texm3x3vspec. N.E = 0.9728, so the reflection 2 (N.E) N - E is
// (0.573888, 0.68736, ...): texel (4, 5); (0.48, 0.6) is texel (3, 4).
TEST_F(PixelShaderCoordsTest, MatrixInstructionsReadTheThirdAndFourthComponents) {
  const float sets[4][4] = {
      {0.0f, 0.0f, 1.0f, 0.3f},
      {0.1f, 0.2f, 0.48f, 0.36f},
      {0.3f, 0.9f, 0.6f, 0.48f},
      {0.7f, 0.05f, 0.64f, 0.8f},
  };
  const std::string rows = "ps.1.1\ndef c0, 0.36, 0.48, 0.8, 0\ntexcoord t0\n";
  const std::string pads = rows + "texm3x3pad t1, t0\ntexm3x3pad t2, t0\n";
  struct Case {
    const char* name;
    std::string program;
    int dims;  // components the sets carry (fourth ones only for the eye vector)
    int texelX, texelY;
  };
  const Case cases[] = {
      {"texm3x2tex", rows + "texm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n", 3, 3, 4},
      {"texm3x3tex", pads + "texm3x3tex t3, t0\nmov r0, t3\n", 3, 3, 4},
      {"texm3x3spec", pads + "texm3x3spec t3, t0, c0\nmov r0, t3\n", 3, 4, 5},
      {"texm3x3vspec", pads + "texm3x3vspec t3, t0\nmov r0, t3\n", 4, 4, 5},
  };
  for (Source source : {Source::kVertexFormat, Source::kVertexShader})
    for (const Case& c : cases) {
      Corner corners[4];
      FillQuad(source, sets, corners);
      Draw(source, c.dims, corners, c.program);
      const std::vector<DWORD> pixels = BackBufferRgb();
      int wrong = 0;
      for (DWORD p : pixels) wrong += p != TexelColor(c.texelX, c.texelY);
      EXPECT_EQ(wrong, 0) << c.name << (source == Source::kVertexShader ? " (vertex shader)" : "")
                          << ", first pixel " << std::hex << pixels[0];
    }
}

// Set 0's third component goes from 0 (left, rhw 1) to 1 (right, rhw 1/4). At x the
// perspective-correct value is (s / 4) / ((1 - s) + s / 4) with s = x / 64.
TEST_F(PixelShaderCoordsTest, TexcoordReadsThePerspectiveCorrectThirdComponent) {
  Corner corners[4] = {};
  const float xs[4] = {0, kWidth, kWidth, 0}, ys[4] = {0, 0, kHeight, kHeight};
  for (int i = 0; i < 4; ++i) {
    const bool right = xs[i] > 0;
    corners[i].position[0] = xs[i];
    corners[i].position[1] = ys[i];
    corners[i].position[2] = 0.5f;
    corners[i].position[3] = right ? 0.25f : 1.0f;
    corners[i].sets[0][0] = 0.25f;
    corners[i].sets[0][1] = 0.5f;
    corners[i].sets[0][2] = right ? 1.0f : 0.0f;
  }
  Draw(Source::kVertexFormat, 3, corners, "ps.1.1\ntexcoord t0\nmov r0, t0\n");
  const std::vector<DWORD> pixels = BackBufferRgb();
  const struct {
    int x;
    int blue;
  } expected[] = {{0, 0}, {16, 20}, {32, 51}, {48, 109}};
  for (const auto& e : expected) {
    const DWORD p = pixels[20 * kWidth + e.x];
    EXPECT_NEAR(static_cast<int>(p >> 16), 64, 1) << e.x;
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 128, 1) << e.x;
    EXPECT_NEAR(static_cast<int>(p & 0xff), e.blue, 1) << e.x;
  }
}

// Set 0's third component goes from -1 (left) to 1 (right): the left half is discarded.
TEST_F(PixelShaderCoordsTest, TexkillDiscardsOnTheThirdComponent) {
  for (Source source : {Source::kVertexFormat, Source::kVertexShader}) {
    const float sets[4][4] = {{0.5f, 0.5f, 0.0f, 1.0f}};
    Corner corners[4];
    FillQuad(source, sets, corners);
    corners[0].sets[0][2] = corners[3].sets[0][2] = -1.0f;
    corners[1].sets[0][2] = corners[2].sets[0][2] = 1.0f;
    Draw(source, 3, corners, "ps.1.1\ndef c0, 0, 1, 0, 1\ntexkill t0\nmov r0, c0\n", 0x000080);
    const std::vector<DWORD> pixels = BackBufferRgb();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (x >= 31 && x <= 32) continue;  // where the component crosses 0
        wrong += pixels[y * kWidth + x] != (x < 31 ? 0x000080u : 0x00FF00u);
      }
    EXPECT_EQ(wrong, 0) << (source == Source::kVertexShader ? "vertex shader" : "vertex format");
  }
}

}  // namespace
}  // namespace d3d8test
