// The pixel-shader decoder and interpreter on one pixel with known inputs: every arithmetic
// instruction and modifier, co-issue, cnd, the texture-addressing instructions against a
// sampler that returns its coordinates, texkill, and the token streams that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/pshader.h"
#include "shader_tokens.h"

namespace {

using d3d8test::Tokens;

// Stage s's "texture" at (u, v) reads (u, v, s / 4, 1).
void CoordinateSampler(const void*, int stage, float u, float v, float out[4]) {
  out[0] = u;
  out[1] = v;
  out[2] = static_cast<float>(stage) * 0.25f;
  out[3] = 1.0f;
}

struct Case {
  const char* body;  // after "ps.1.1\n"
  float expected[4];
};

class PixelShaderTest : public ::testing::Test {
 protected:
  PixelShaderTest() {
    const float v0[4] = {0.2f, 0.4f, 0.6f, 0.8f}, v1[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    std::memcpy(pixel_.diffuse, v0, sizeof v0);
    std::memcpy(pixel_.specular, v1, sizeof v1);
    const float coords[4][4] = {
        {0.25f, 0.5f, 0, 0}, {0.75f, 0.125f, 0, 0}, {0.5f, 1.0f, 0, 0}, {1.0f, 0.25f, 0, 0}};
    std::memcpy(pixel_.coords, coords, sizeof coords);
    const float c[2][4] = {{0.5f, 0.25f, 0.75f, 1.0f}, {0.1f, 0.9f, 0.3f, 0.6f}};
    std::memcpy(constants_, c, sizeof c);
    stages_.sample = &CoordinateSampler;
    stages_.context = nullptr;
    std::memset(stages_.bump, 0, sizeof stages_.bump);
    const float bump[4] = {0.5f, 0.0f, 0.25f, 0.5f};  // 00, 01, 10, 11 of stage 1
    std::memcpy(stages_.bump[1], bump, sizeof bump);
    for (int s = 0; s < 4; ++s) stages_.luminanceScale[s] = stages_.luminanceOffset[s] = 0.0f;
    stages_.luminanceScale[1] = 0.5f;
    stages_.luminanceOffset[1] = 0.25f;
  }

  // Runs the program; false when it does not decode or texkill discards the pixel.
  bool RunText(const std::string& body, float out[4]) {
    const std::vector<DWORD> tokens = Tokens("ps.1.1\n" + body);
    d3d8ps::Program program;
    if (tokens.empty() || !d3d8ps::DecodeProgram(tokens.data(), &program)) {
      ADD_FAILURE() << "not decoded: " << body;
      return false;
    }
    float constants[8][4];
    std::memcpy(constants, constants_, sizeof constants);
    for (const d3d8ps::Definition& d : program.definitions)
      std::memcpy(constants[d.reg], d.value, sizeof d.value);
    return d3d8ps::Run(program, constants, stages_, pixel_, out);
  }

  void Check(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      float out[4] = {-1, -1, -1, -1};
      ASSERT_TRUE(RunText(cases[i].body, out)) << cases[i].body;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out[k], cases[i].expected[k], 1e-5f) << cases[i].body << " component " << k;
    }
  }

  d3d8ps::Pixel pixel_{};
  float constants_[8][4] = {};
  d3d8ps::Stages stages_{};
};

// v0 = (.2, .4, .6, .8), v1 = (.5, .25, 1, 0), c0 = (.5, .25, .75, 1), c1 = (.1, .9, .3, .6).
// r0 leaves the shader clamped to 0..1.
TEST_F(PixelShaderTest, ArithmeticInstructionsAndModifiers) {
  const Case cases[] = {
      {"mov r0, v0\n", {0.2f, 0.4f, 0.6f, 0.8f}},
      {"add r0, v0, v1\n", {0.7f, 0.65f, 1.0f, 0.8f}},
      {"sub r0, v0, c1\n", {0.1f, 0.0f, 0.3f, 0.2f}},
      {"mul r0, v0, c0\n", {0.1f, 0.1f, 0.45f, 0.8f}},
      {"mad r0, v0, c0, c1\n", {0.2f, 1.0f, 0.75f, 1.0f}},
      {"lrp r0, c0, v0, v1\n", {0.35f, 0.2875f, 0.7f, 0.8f}},
      {"dp3 r0, v0, c0\n", {0.65f, 0.65f, 0.65f, 0.65f}},
      {"nop\nmov r0, v1\n", {0.5f, 0.25f, 1.0f, 0.0f}},
      // cnd compares r0.a with 0.5: above takes the first source, at or below the second.
      {"mov r0, c1\ncnd r0, r0.a, v0, v1\n", {0.2f, 0.4f, 0.6f, 0.8f}},
      {"mov r0, v1\ncnd r0, r0.a, v0, v1\n", {0.5f, 0.25f, 1.0f, 0.0f}},
      {"def c2, 0.5, 0.5, 0.5, 0.5\nmov r0, c2\ncnd r0, r0.a, v0, v1\n", {0.5f, 0.25f, 1.0f, 0}},
      // Source modifiers: negate, invert, bias, signed scale, their negations, replicate.
      {"add r0, -v0, c0\n", {0.3f, 0.0f, 0.15f, 0.2f}},
      {"mov r0, 1-v0\n", {0.8f, 0.6f, 0.4f, 0.2f}},
      {"add r0, v1_bias, c0\n", {0.5f, 0.0f, 1.0f, 0.5f}},
      {"add r0, -v1_bias, c0\n", {0.5f, 0.5f, 0.25f, 1.0f}},
      {"mul r0, c0_bx2, v0\n", {0.0f, 0.0f, 0.3f, 0.8f}},
      {"add r0, -c0_bx2, v1\n", {0.5f, 0.75f, 0.5f, 0.0f}},
      {"mov r0, v0.a\n", {0.8f, 0.8f, 0.8f, 0.8f}},
      {"mov r0, v0.b\n", {0.6f, 0.6f, 0.6f, 0.6f}},
      // Instruction modifiers.
      {"mul_x2 r0, v0, c0\n", {0.2f, 0.2f, 0.9f, 1.0f}},
      {"mul_x4 r0, v0, c0\n", {0.4f, 0.4f, 1.0f, 1.0f}},
      {"mul_d2 r0, v0, c0\n", {0.05f, 0.05f, 0.225f, 0.4f}},
      {"sub_sat r1, v0, c1\nadd r0, r1, c1\n", {0.2f, 0.9f, 0.6f, 0.8f}},
      {"sub r1, v0, c1\nadd r0, r1, c1\n", {0.2f, 0.4f, 0.6f, 0.8f}},
      // Registers hold -1..1 between instructions.
      {"add r1, v0, c0\nsub r0, r1, c0\n", {0.2f, 0.4f, 0.25f, 0.0f}},
      {"mul_x4 r1, -v0, v0\nadd r0, r1, c0\n", {0.34f, 0.0f, 0.0f, 0.0f}},
      // Co-issue: a colour and an alpha half, both reading the registers of before the pair.
      {"mul r0.rgb, v0, c0\n+mov r0.a, v1.b\n", {0.1f, 0.1f, 0.45f, 1.0f}},
      {"mov r0, v0\nmov r0.rgb, v1\n+mov r0.a, r0.b\n", {0.5f, 0.25f, 1.0f, 0.6f}},
      {"mov r0, v0\nmov r0.a, c1\n", {0.2f, 0.4f, 0.6f, 0.6f}},
  };
  Check(cases, std::size(cases));
}

// Stage coordinates: t0 (.25, .5), t1 (.75, .125), t2 (.5, 1), t3 (1, .25); stage s samples
// (u, v, s / 4, 1); stage 1's bump matrix is (.5, 0; .25, .5), luminance .5 x + .25.
TEST_F(PixelShaderTest, TextureInstructions) {
  const Case cases[] = {
      {"texcoord t0\nmov r0, t0\n", {0.25f, 0.5f, 0.0f, 1.0f}},
      {"tex t1\nmov r0, t1\n", {0.75f, 0.125f, 0.25f, 1.0f}},
      // du = .5 x .25 + .25 x .5 = .25, dv = 0 x .25 + .5 x .5 = .25: (1, .375).
      {"tex t0\ntexbem t1, t0\nmov r0, t1\n", {1.0f, 0.375f, 0.25f, 1.0f}},
      // Luminance .5 x t0.b (0) + .25 scales the colour.
      {"tex t0\ntexbeml t1, t0\nmov r0, t1\n", {0.25f, 0.09375f, 0.0625f, 1.0f}},
      {"tex t0\ntexreg2ar t1, t0\nmov r0, t1\n", {1.0f, 0.25f, 0.25f, 1.0f}},
      {"tex t0\ntexreg2gb t1, t0\nmov r0, t1\n", {0.5f, 0.0f, 0.25f, 1.0f}},
      // Rows: t1 . t0 = .25, t2 . t0 = .625, t3 . t0 = .375.
      {"tex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n", {0.25f, 0.625f, 0.5f, 1}},
      {"tex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n",
       {0.25f, 0.625f, 0.75f, 1.0f}},
      // Reflection of the eye (0, 0, 1) about n = (.25, .625, .375): 2 n (n.e) / (n.n) - e.
      {"def c3, 0, 0, 1, 0\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\n"
       "texm3x3spec t3, t0, c3\nmov r0, t3\n",
       {6.0f / 19.0f, 15.0f / 19.0f, 0.75f, 1.0f}},
      // A signed source: t0_bx2 = (-.5, 0, -1, 1) moves u by .5 x -.5 + .25 x 0 = -.25.
      {"tex t0\ntexbem t1, t0_bx2\nmov r0, t1\n", {0.5f, 0.125f, 0.25f, 1.0f}},
  };
  Check(cases, std::size(cases));
}

TEST_F(PixelShaderTest, TexkillDiscardsOnANegativeCoordinate) {
  float out[4];
  EXPECT_TRUE(RunText("texkill t0\nmov r0, v0\n", out));
  pixel_.coords[0][1] = -0.01f;
  EXPECT_FALSE(RunText("texkill t0\nmov r0, v0\n", out));
  EXPECT_TRUE(RunText("texkill t1\nmov r0, v0\n", out));  // another stage's coordinates
}

TEST(PixelShaderDecode, RefusesWhatPs11CannotRun) {
  d3d8ps::Program program;
  const std::vector<DWORD> good = Tokens("ps.1.1\ntex t0\nmul r0, t0, v0\n");
  ASSERT_TRUE(d3d8ps::DecodeProgram(good.data(), &program));
  EXPECT_EQ(program.code.size(), 2u);
  d3d8ps::Program again;
  ASSERT_TRUE(d3d8ps::DecodeProgram(good.data(), &again));
  EXPECT_NE(again.serial, program.serial);
  EXPECT_TRUE(d3d8ps::DecodeProgram(Tokens("ps.1.0\nmov r0, v0\n").data(), &program));

  const DWORD mulR0 = D3DSIO_MUL;
  const DWORD r0 = 0x800F0000u, t0 = 0x80000000u | (D3DSPR_TEXTURE << 28) | 0x00E40000u;
  const DWORD v0 = 0x80000000u | (D3DSPR_INPUT << 28) | 0x00E40000u;
  auto reg = [](DWORD type, DWORD num) { return 0x80E40000u | (type << 28) | num; };
  const std::vector<std::vector<DWORD>> refused = {
      Tokens("vs.1.1\nmov oPos, v0\n"),                                    // a vertex program
      {0xFFFF0200u, D3DSIO_MOV, r0, v0, D3DPS_END()},                      // ps.2.0
      {0xFFFF0104u, D3DSIO_MOV, r0, v0, D3DPS_END()},                      // ps.1.4
      {0xFFFF0101u, D3DSIO_MOV, r0, reg(D3DSPR_TEMP, 2), D3DPS_END()},     // r2
      {0xFFFF0101u, D3DSIO_MOV, r0, reg(D3DSPR_CONST, 8), D3DPS_END()},    // c8
      {0xFFFF0101u, D3DSIO_MOV, r0, reg(D3DSPR_TEXTURE, 4), D3DPS_END()},  // t4
      {0xFFFF0101u, D3DSIO_MOV, r0, reg(D3DSPR_INPUT, 2), D3DPS_END()},    // v2
      {0xFFFF0101u, D3DSIO_MOV, r0, reg(D3DSPR_RASTOUT, 0), D3DPS_END()},  // a vertex output
      {0xFFFF0101u, D3DSIO_MOV, 0x800F0000u | (D3DSPR_CONST << 28), v0, D3DPS_END()},  // c0 =
      {0xFFFF0101u, D3DSIO_M4x4, r0, v0, t0, D3DPS_END()},  // a vertex-only opcode
      {0xFFFF0101u, mulR0, r0, v0, t0, D3DSIO_TEX, 0x800F0000u | (D3DSPR_TEXTURE << 28),
       D3DPS_END()},                                                   // texture after arithmetic
      {0xFFFF0101u, D3DSIO_MOV | D3DSI_COISSUE, r0, v0, D3DPS_END()},  // co-issue with nothing
      {0xFFFF0101u, D3DSIO_MOV, r0, v0},  // no end within the limit: read stops at the bound
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    std::vector<DWORD> tokens = refused[i];
    if (i + 1 == refused.size()) tokens.resize(2000, D3DSIO_NOP);
    EXPECT_FALSE(d3d8ps::DecodeProgram(tokens.data(), &program)) << "case " << i;
  }
  EXPECT_FALSE(d3d8ps::DecodeProgram(nullptr, &program));
}

}  // namespace
