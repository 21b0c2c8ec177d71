// The vertex-shader interpreter on known inputs, the address register, and the expansion of
// every declaration type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/vshader.h"
#include "shader_tokens.h"

namespace {

using d3d8test::Tokens;

// Tests the shader interpreter and the declaration parser directly, without a device. Decode turns
// assembly text into tokens and then into a Program; a failure is recorded with the text but does
// not stop the test. Run executes that Program over plain float arrays of constants and inputs,
// and the tests compare its Outputs with values worked out by hand. Where vertex bytes matter,
// ParseDeclaration and LoadInputs come first and build the input registers. The last test hands
// DecodeProgram token streams it must refuse.
d3d8vs::Program Decode(const std::string& text) {
  d3d8vs::Program program;
  const std::vector<DWORD> t = Tokens(text);
  EXPECT_TRUE(!t.empty() && d3d8vs::DecodeProgram(t.data(), D3DVS_VERSION(1, 1), &program)) << text;
  return program;
}

// The text may hold several instructions separated by newlines, as long as the result ends in r0.
// Components the instruction leaves unwritten are expected to be 0, so temporaries must start at
// zero: "mov r0.yw, v0" gives {0, -2.25, 0, 4}.
struct Case {
  const char* instruction;  // writes r0
  float expected[4];
};

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(VertexShaderInterpreterTest, InstructionsOnKnownInputs) {
  float inputs[d3d8vs::kInputCount][4] = {};
  const float v0[4] = {1.5f, -2.25f, 0.5f, 4.0f};
  const float v1[4] = {0.25f, 3.0f, -1.0f, 2.0f};
  std::memcpy(inputs[0], v0, sizeof v0);
  std::memcpy(inputs[1], v1, sizeof v1);
  // c1 is never filled; its zeros give the rcp and rsq rows their zero operand, for which infinity
  // is expected.
  float constants[96][4] = {};
  const float c0[4] = {2.0f, 0.5f, -1.0f, 10.0f};
  // For lit, x is the diffuse term, y the specular base and w the power: 2 to the power 3 gives
  // the 8 in z. Negated, x is below zero and both terms become 0.
  const float c2[4] = {0.5f, 2.0f, 0.0f, 3.0f};
  // Tells floor from truncation: -2.7 floors to -3, so c[a0.x + 5] reads c2, where truncation
  // would read c3. The offsets 94 and 1 lead to registers 96 and -2, one past each end of the
  // file.
  const float c3[4] = {2.7f, 0.0f, 0.0f, 0.0f};
  std::memcpy(constants[0], c0, sizeof c0);
  std::memcpy(constants[2], c2, sizeof c2);
  std::memcpy(constants[3], c3, sizeof c3);
  // A matrix in c10..c13 (rows of the transposed matrix).
  const float m[4][4] = {{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}};
  // Each result component is the dot product of v0 with one row. The last row gives 1.5 - 2.25 +
  // 0.5 + 4 = 3.75 for m4x4, but -0.25 for m3x4, which leaves out w.
  std::memcpy(constants[10], m, sizeof m);
  const Case cases[] = {
      {"mov r0, v0", {1.5f, -2.25f, 0.5f, 4.0f}},
      {"mov r0, -v0.wzyx", {-4.0f, -0.5f, 2.25f, -1.5f}},
      {"add r0, v0, c0", {3.5f, -1.75f, -0.5f, 14.0f}},
      {"sub r0, v0, v0.x", {0.0f, -3.75f, -1.0f, 2.5f}},
      {"mul r0, v0, c0", {3.0f, -1.125f, -0.5f, 40.0f}},
      {"mad r0, v0, c0, v0", {4.5f, -3.375f, 0.0f, 44.0f}},
      {"dp3 r0, v0, c0", {1.375f, 1.375f, 1.375f, 1.375f}},
      {"dp4 r0, v0, c0", {41.375f, 41.375f, 41.375f, 41.375f}},
      {"min r0, v0, c0", {1.5f, -2.25f, -1.0f, 4.0f}},
      {"max r0, v0, c0", {2.0f, 0.5f, 0.5f, 10.0f}},
      {"slt r0, v0, c0", {1, 1, 0, 1}},
      {"sge r0, v0, c0", {0, 0, 1, 0}},
      {"rcp r0, v0.w", {0.25f, 0.25f, 0.25f, 0.25f}},
      {"rcp r0, c1.x", {kInf, kInf, kInf, kInf}},
      {"rsq r0, v0.y", {1 / 1.5f, 1 / 1.5f, 1 / 1.5f, 1 / 1.5f}},
      {"rsq r0, c1.y", {kInf, kInf, kInf, kInf}},
      {"frc r0, v0", {0.5f, 0.75f, 0.5f, 0.0f}},
      {"frc r0.xy, -v1.zx", {0.0f, 0.75f, 0.0f, 0.0f}},
      {"exp r0, v1.y", {8, 8, 8, 8}},
      {"expp r0, v0.x", {2.0f, 0.5f, std::exp2(1.5f), 1.0f}},
      {"log r0, v0.w", {2, 2, 2, 2}},
      {"logp r0, v1.x", {-2.0f, 1.0f, -2.0f, 1.0f}},
      {"lit r0, c2", {1.0f, 0.5f, 8.0f, 1.0f}},
      {"lit r0, -c2", {1.0f, 0.0f, 0.0f, 1.0f}},
      {"dst r0, v0, c2", {1.0f, -4.5f, 0.5f, 3.0f}},
      {"m4x4 r0, v0, c10", {5.5f, -4.5f, 1.5f, 3.75f}},
      {"m4x3 r0, v0, c10", {5.5f, -4.5f, 1.5f, 0.0f}},
      {"m3x4 r0, v0, c10", {1.5f, -4.5f, 1.5f, -0.25f}},
      {"m3x3 r0, v0, c10", {1.5f, -4.5f, 1.5f, 0.0f}},
      {"m3x2 r0, v0, c10", {1.5f, -4.5f, 0.0f, 0.0f}},
      {"mov r0.yw, v0", {0.0f, -2.25f, 0.0f, 4.0f}},
      // a0.x is the floor of 2.7; reads outside the constant file give 0.
      {"mov a0.x, c3.x\nmov r0, c[a0.x + 0]", {0.5f, 2.0f, 0.0f, 3.0f}},
      {"mov a0.x, -c3.x\nmov r0, c[a0.x + 5]", {0.5f, 2.0f, 0.0f, 3.0f}},
      {"mov a0.x, c3.x\nmov r0, c[a0.x + 94]", {0, 0, 0, 0}},
      {"mov a0.x, -c3.x\nmov r0, c[a0.x + 1]", {0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    // The result leaves through oT0 because colour outputs are clamped to 0..1, which would spoil
    // values such as -4.5.
    const d3d8vs::Program p = Decode(std::string("vs.1.1\n") + k.instruction + "\nmov oT0, r0\n");
    d3d8vs::Outputs out;
    d3d8vs::Run(p, constants, 96, inputs, &out);
    for (int c = 0; c < 4; ++c) {
      // Infinity needs the exact comparison: the difference of two infinities is NaN, which
      // EXPECT_NEAR would reject.
      if (std::isinf(k.expected[c]))
        EXPECT_EQ(out.tex[0][c], k.expected[c]) << k.instruction << " [" << c << "]";
      else
        EXPECT_NEAR(out.tex[0][c], k.expected[c], 1e-5f) << k.instruction << " [" << c << "]";
    }
  }
}

TEST(VertexShaderInterpreterTest, UnwrittenOutputsAndColourClamp) {
  float inputs[d3d8vs::kInputCount][4] = {};
  float constants[96][4] = {{2.0f, -1.0f, 0.5f, 1.5f}};
  // c0 is {2, -1, 0.5, 1.5}, so oD0 clamps to {1, 0, 0.5, 1} and the negated copy in oD1 to {0, 1,
  // 0, 0}.
  const d3d8vs::Program p = Decode("vs.1.1\nmov oD0, c0\nmov oD1, -c0\nmov oFog.x, c0.z\n");
  d3d8vs::Outputs out;
  d3d8vs::Run(p, constants, 96, inputs, &out);
  const float unwritten[4] = {0, 0, 0, 1};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(out.position[c], unwritten[c]);
    for (int t = 0; t < 8; ++t) EXPECT_EQ(out.tex[t][c], unwritten[c]);
  }
  const float diffuse[4] = {1.0f, 0.0f, 0.5f, 1.0f}, specular[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(out.diffuse[c], diffuse[c]);
    EXPECT_EQ(out.specular[c], specular[c]);
  }
  EXPECT_EQ(out.fog, 0.5f);
  EXPECT_EQ(out.pointSize, 0.0f);
}

// A colour byte b read as b / 255 and scaled by 765.01 addresses register 3b, for every byte.
TEST(VertexShaderInterpreterTest, ColourByteTimesScaleAddressesThreeTimesTheByte) {
  const DWORD decl[] = {D3DVSD_STREAM(0), D3DVSD_REG(1, D3DVSDT_FLOAT1),
                        D3DVSD_REG(5, D3DVSDT_D3DCOLOR), D3DVSD_END()};
  d3d8vs::Declaration declaration;
  ASSERT_TRUE(d3d8vs::ParseDeclaration(decl, &declaration));
  EXPECT_EQ(declaration.size, 8u);
  const d3d8vs::Program p = Decode(
      "vs.1.1\nmov r1, v1\nmul r3, v5.zyxw, r1.xxxx\nmov a0.x, r3.x\nmov oT0, c[a0.x + 0]\n");
  // The highest register addressed is 3 * 255 = 765, so 800 registers cover every byte. Each holds
  // its own index in x, so the output names the register that was read.
  std::vector<float> constants(800 * 4, 0.0f);
  for (int k = 0; k < 800; ++k) constants[k * 4] = static_cast<float>(k);
  for (int b = 0; b < 256; ++b) {
    BYTE vertex[8];
    // The extra 0.01 keeps the product just above the whole number: byte 1 gives about 3.00004,
    // which floors to 3. With exactly 765, rounding could fall just below and select the register
    // before.
    const float scale = 765.01f;
    std::memcpy(vertex, &scale, 4);
    vertex[4] = static_cast<BYTE>(b);  // blue byte: v5.z
    vertex[5] = vertex[6] = vertex[7] = 0x7F;
    float inputs[d3d8vs::kInputCount][4];
    d3d8vs::LoadInputs(declaration, vertex, inputs);
    d3d8vs::Outputs out;
    d3d8vs::Run(p, reinterpret_cast<const float(*)[4]>(constants.data()), 800, inputs, &out);
    ASSERT_EQ(out.tex[0][0], 3.0f * b) << b;
  }
}

TEST(VertexShaderInterpreterTest, DeclarationTypesExpand) {
  const DWORD decl[] = {D3DVSD_STREAM(0),
                        D3DVSD_REG(0, D3DVSDT_FLOAT1),
                        D3DVSD_REG(1, D3DVSDT_FLOAT2),
                        D3DVSD_REG(2, D3DVSDT_FLOAT3),
                        D3DVSD_REG(3, D3DVSDT_FLOAT4),
                        D3DVSD_REG(4, D3DVSDT_D3DCOLOR),
                        D3DVSD_REG(5, D3DVSDT_UBYTE4),
                        D3DVSD_REG(6, D3DVSDT_SHORT2),
                        D3DVSD_REG(15, D3DVSDT_SHORT4),
                        D3DVSD_END()};
  d3d8vs::Declaration d;
  ASSERT_TRUE(d3d8vs::ParseDeclaration(decl, &d));
  EXPECT_EQ(d.size, 4u + 8 + 12 + 16 + 4 + 4 + 4 + 8);
  // Elements are packed in declaration order without padding: the floats fill bytes 0 to 39, the
  // colour starts at 40, UBYTE4 at 44, SHORT2 at 48 and SHORT4 at 52.
  BYTE vertex[60] = {};
  const float floats[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::memcpy(vertex, floats, sizeof floats);
  const DWORD color = 0x80FF3300;  // A 0x80, R 0xFF, G 0x33, B 0x00
  std::memcpy(vertex + 40, &color, 4);
  const BYTE ubyte[4] = {1, 2, 250, 255};
  std::memcpy(vertex + 44, ubyte, 4);
  const int16_t shorts[6] = {-3, 7, -32768, 32767, 0, 5};
  std::memcpy(vertex + 48, shorts, sizeof shorts);
  // Left uninitialised, so the check of v7 below holds only if LoadInputs also writes the
  // registers that are not declared.
  float in[d3d8vs::kInputCount][4];
  d3d8vs::LoadInputs(d, vertex, in);
  // Missing components become 0, and a missing w becomes 1. Only the colour is divided by 255;
  // UBYTE4 and the shorts keep their integer values.
  const float expected[][4] = {{1, 0, 0, 1},
                               {2, 3, 0, 1},
                               {4, 5, 6, 1},
                               {7, 8, 9, 10},
                               {1.0f, 0x33 / 255.0f, 0.0f, 0x80 / 255.0f},
                               {1, 2, 250, 255},
                               {-3, 7, 0, 1}};
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(in[r][c], expected[r][c]) << r << "," << c;
  const float s4[4] = {-32768, 32767, 0, 5};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(in[15][c], s4[c]);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(in[7][c], c == 3 ? 1.0f : 0.0f);  // not declared

  // Only stream 0, known types and registers, ended within bounds.
  const DWORD stream1[] = {D3DVSD_STREAM(1), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  const DWORD badType[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, 9), D3DVSD_END()};
  const DWORD badReg[] = {D3DVSD_STREAM(0), D3DVSD_REG(16, D3DVSDT_FLOAT3), D3DVSD_END()};
  const DWORD noStream[] = {D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  // Has no end token, so the parser must give up before it reads past the 300 entries.
  std::vector<DWORD> endless(300, D3DVSD_REG(0, D3DVSDT_FLOAT1));
  endless[0] = D3DVSD_STREAM(0);
  for (const DWORD* bad :
       {stream1, badType, badReg, noStream, static_cast<const DWORD*>(endless.data())})
    EXPECT_FALSE(d3d8vs::ParseDeclaration(bad, &d));
}

TEST(VertexShaderInterpreterTest, DecoderRefusesWhatItCannotRun) {
  d3d8vs::Program p;
  const std::vector<DWORD> ok = Tokens("vs.1.1\nmov oPos, v0\n");
  EXPECT_TRUE(d3d8vs::DecodeProgram(ok.data(), D3DVS_VERSION(1, 1), &p));
  EXPECT_FALSE(d3d8vs::DecodeProgram(ok.data(), D3DVS_VERSION(1, 0), &p));
  std::vector<DWORD> later = ok;
  later[0] = D3DVS_VERSION(2, 0);
  // The limit passed here lies above version 2.0, so the refusal has to come from the decoder
  // itself and not from the comparison with the limit.
  EXPECT_FALSE(d3d8vs::DecodeProgram(later.data(), 0xFFFE0FFF, &p));
  std::vector<DWORD> pixel = ok;
  pixel[0] = D3DPS_VERSION(1, 1);
  EXPECT_FALSE(d3d8vs::DecodeProgram(pixel.data(), D3DVS_VERSION(1, 1), &p));
  std::vector<DWORD> unknown = ok;
  unknown[1] = D3DSIO_TEX;
  EXPECT_FALSE(d3d8vs::DecodeProgram(unknown.data(), D3DVS_VERSION(1, 1), &p));
  // Valid NOPs with no end token: decoding must fail before it runs past the 5000 entries.
  std::vector<DWORD> endless(5000, D3DSIO_NOP);
  endless[0] = D3DVS_VERSION(1, 1);
  EXPECT_FALSE(d3d8vs::DecodeProgram(endless.data(), D3DVS_VERSION(1, 1), &p));
}

}  // namespace
