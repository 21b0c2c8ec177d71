// The generated programs run on the device against formulas computed here: morphing, bones,
// the colour modes, the texture-coordinate modes and both fogs.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/graphics_fixture.h"
#include "engine/scene/shader.h"
#include "platform/testing/d3d8.h"

namespace {

using Output = platform::testing::RecordedDraw::ShaderOutput;

// Runs generated vertex programs on a single vertex and compares the recorded outputs with the
// same formulas computed on the CPU. A test fills registers in c_ with Set(), lays out the vertex
// bytes and calls Run(), which generates the program, uploads the registers, draws one point and
// returns what the program wrote. Registers keep their values between runs inside a test, so a
// second run changes only what it sets again. The vertex bytes must follow the declaration of the
// chosen transform, because nothing checks that they do.
struct V3 {
  float x, y, z;
};
float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Treats p as a point with w = 1, so the fourth constant acts as the translation.
float Dot4(const V3& p, const float* c) { return p.x * c[0] + p.y * c[1] + p.z * c[2] + c[3]; }
// Treats n as a direction: the fourth constant is left out, so a translation does not affect
// normals.
float Dot3(const V3& n, const float* c) { return n.x * c[0] + n.y * c[1] + n.z * c[2]; }

// One vertex in the declaration's order, built field by field.
struct VertexBytes {
  std::vector<uint8_t> bytes;
  VertexBytes& F3(const V3& v) {
    // Relies on V3 being three floats without padding, 12 bytes.
    Put(&v, 12);
    return *this;
  }
  VertexBytes& U32(uint32_t v) {
    Put(&v, 4);
    return *this;
  }
  VertexBytes& F2(float u, float v) {
    const float f[2] = {u, v};
    Put(f, 8);
    return *this;
  }
  // Appends raw bytes with no alignment or padding, so the final length is exactly the vertex
  // stride used by Run().
  void Put(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
};

class ShaderFragmentTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start();
    VornShader::Initialize();
    // Registers a test does not set are zero, so unset lights, offsets and bones contribute
    // nothing.
    std::memset(c_, 0, sizeof c_);
    // The tests leave c0 as it is set here, and it goes to the device with every draw.
    Set(0, 0.5f, -0.5f, 1.0f, 765.01f);
    for (int i = 0; i < 4; ++i) c_[20 + i][i] = 1.0f;  // world x view x projection: identity
  }
  void TearDown() override {
    // The shaders must go before the base class takes the device down, since releasing a shader
    // deletes its handle there.
    VornShader::Finalize();
    platform::testing::RecordDraws(false);
    GraphicsTest::TearDown();
  }
  void Set(int r, float x, float y, float z, float w) {
    c_[r][0] = x, c_[r][1] = y, c_[r][2] = z, c_[r][3] = w;
  }
  // Generates the program, sends the constants and draws the vertex as one point.
  Output Run(uint32_t transform, uint32_t color, uint32_t texture, uint32_t fog,
             const VertexBytes& vertex) {
    // The last field is the key, which Generate() fills in.
    VornShaderDesc desc{transform, color, texture, fog, 0};
    VornVertexShader* shader = CreateVertexShader();
    // Run() returns a value, and the ASSERT macros work only in void functions, hence EXPECT here.
    EXPECT_TRUE(shader->Generate(&desc));
    IDirect3DDevice8* device = VornGraphics::GetDevice();
    // Uploads the whole array, so constants left on the device by an earlier draw cannot affect
    // the result.
    EXPECT_EQ(device->SetVertexShaderConstant(0, c_, 96), D3D_OK);
    EXPECT_EQ(device->SetVertexShader(shader->GetHandle()), D3D_OK);
    platform::testing::RecordDraws(true);
    // A point list of one vertex runs the program once; the stride is the size of the whole
    // vertex.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, vertex.bytes.data(),
                                      static_cast<UINT>(vertex.bytes.size())),
              D3D_OK);
    const auto draws = platform::testing::RecordedDraws();
    platform::testing::RecordDraws(false);
    // Selects a fixed vertex format before the release, so that the device is not left with a
    // deleted shader as the current one.
    device->SetVertexShader(D3DFVF_XYZ);
    shader->Release();
    // Guards the indexing below and returns a zeroed output, with the failure already noted, when
    // the draw was not recorded exactly once.
    if (draws.size() != 1 || draws[0].shaderOutputs.size() != 1) {
      ADD_FAILURE() << "no shader output recorded";
      return Output{};
    }
    return draws[0].shaderOutputs[0];
  }
  static VertexBytes Static(const V3& p, const V3& n, uint32_t color = 0xFFFFFFFF) {
    VertexBytes v;
    // The fixed coordinates (0.25, 0.75) are what the texture tests expect back, plain or with an
    // offset.
    v.F3(p).F3(n).U32(color).F2(0.25f, 0.75f);
    return v;
  }

  float c_[96][4];
};

void ExpectPosition(const Output& o, const V3& p) {
  // Exact apart from float rounding, with w = 1, which holds while c20 to c23 are the identity
  // from SetUp().
  EXPECT_FLOAT_EQ(o.position[0], p.x);
  EXPECT_FLOAT_EQ(o.position[1], p.y);
  EXPECT_FLOAT_EQ(o.position[2], p.z);
  EXPECT_FLOAT_EQ(o.position[3], 1.0f);
}

TEST_F(ShaderFragmentTest, MorphWeightPicksEitherShapeAndThePushFollowsTheNormal) {
  const V3 a{1, 2, 3}, na{0, 1, 0}, b{-4, 5, 0.5f}, nb{1, 0, 0};
  VertexBytes v;
  v.F3(a).F3(na).F3(b).F3(nb).U32(0xFFFFFFFF).F2(0, 0);
  // c12.y is the push along the normal and c12.z the morph weight. Weight 0 gives a + 0.5 * na =
  // (1, 2.5, 3).
  Set(12, 0, 0.5f, 0.0f, 0);
  ExpectPosition(Run(VS_TRANSFORM_MORPH, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, v),
                 {1, 2.5f, 3});
  // Weight 1 takes both position and normal from the second shape: b + 0.5 * nb = (-3.5, 5, 0.5).
  Set(12, 0, 0.5f, 1.0f, 0);
  ExpectPosition(Run(VS_TRANSFORM_MORPH, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, v),
                 {-3.5f, 5, 0.5f});
}

TEST_F(ShaderFragmentTest, VertexWeightedOneToABoneFollowsItsMatrix) {
  // Bone 2 at c32..c34: rotation about z by 90 degrees, then a move by (10, 20, 30).
  Set(32, 0, -1, 0, 10);
  Set(33, 1, 0, 0, 20);
  Set(34, 0, 0, 1, 30);
  // Bones take three registers each from c26, so bone 2 starts at 26 + 2 * 3 = 32. If bone 0
  // leaked in, it would add 35 to x for this vertex.
  Set(26, 5, 5, 5, 5);  // bone 0, weighted 0
  const V3 p{1, 2, 3}, n{1, 0, 0};
  for (uint32_t transform : {VS_TRANSFORM_SKIN, VS_TRANSFORM_MORPH_SKIN}) {
    VertexBytes v;
    v.F3(p).F3(n);
    if (transform == VS_TRANSFORM_MORPH_SKIN) v.F3({9, 9, 9}).F3({0, 0, 1});  // weight 0: unused
    // The lowest index byte belongs to the first weight, so weight 1 goes to bone 2 and the zero
    // weights to bone 0. The result is (8, 21, 33).
    v.F3({1, 0, 0}).U32(0x00000002).U32(0xFFFFFFFF).F2(0, 0);
    const Output o = Run(transform, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, v);
    ExpectPosition(o, {Dot4(p, c_[32]), Dot4(p, c_[33]), Dot4(p, c_[34])});
  }
  // Two bones half and half, the normal pushed out by 1 after blending.
  Set(12, 0, 1, 0, 0);
  VertexBytes v;
  v.F3(p).F3(n).F3({0.5f, 0.5f, 0}).U32(0x00000002).U32(0xFFFFFFFF).F2(0, 0);
  const Output o = Run(VS_TRANSFORM_SKIN, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, v);
  // Bone 0's rows are (5, 5, 5, 5), 0, 0.
  const V3 blended{0.5f * Dot4(p, c_[32]) + 0.5f * Dot4(p, c_[26]), 0.5f * Dot4(p, c_[33]),
                   0.5f * Dot4(p, c_[34])};
  // The blended normal is not brought back to unit length: it is (2.5, 0.5, 0), and the full
  // vector is added to the blended position (21.5, 10.5, 16.5), giving (24, 11, 16.5).
  const V3 normal{0.5f * Dot3(n, c_[32]) + 0.5f * Dot3(n, c_[26]), 0.5f * Dot3(n, c_[33]),
                  0.5f * Dot3(n, c_[34])};
  ExpectPosition(o, {blended.x + normal.x, blended.y + normal.y, blended.z + normal.z});
}

TEST_F(ShaderFragmentTest, LightSumsFourLightsWithBiasThenClamps) {
  const V3 n{0, 1, 0};
  Set(2, 0, 0, 0, 0.1f);        // bias
  Set(3, 0, 1, 0, 0);           // N.L = 1
  Set(4, 0, -1, 0, 0);          // N.L = -1: a negative term, not clamped
  Set(5, 0, 0.5f, 0, 0);        // 0.5
  Set(6, 1, 0, 0, 0);           // 0
  Set(7, 0.5f, 0.2f, 0.9f, 0);  // colours
  Set(8, 0.1f, 0.1f, 0.1f, 0);
  Set(9, 0.4f, 0.2f, 0.6f, 0);
  Set(10, 0.2f, 0.2f, 0.2f, 0);
  Set(11, 0.8f, 1.0f, 1.0f, 0.5f);  // material
  const Output o =
      Run(VS_TRANSFORM_STATIC, VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE, Static({0, 0, 0}, n));
  for (int ch = 0; ch < 3; ++ch) {
    float sum = 0;
    // Directions are in c3 to c6 and colours in c7 to c10, with the bias added to each term. Red
    // is 0.55 - 0.09 + 0.24 + 0.02 = 0.72; clamping the second light at zero would give 0.81.
    for (int i = 0; i < 4; ++i) sum += (Dot3(n, c_[3 + i]) + 0.1f) * c_[7 + i][ch];
    // The material is applied before the clamp: red is 0.72 * 0.8 = 0.576, and blue reaches 1.28
    // and stops at 1.
    EXPECT_NEAR(o.diffuse[ch], std::min(sum * c_[11][ch], 1.0f), 1e-5f) << ch;
  }
  EXPECT_FLOAT_EQ(o.diffuse[3], 0.5f);
  // Strong lights saturate at 1.
  Set(7, 4, 4, 4, 0);
  const Output bright =
      Run(VS_TRANSFORM_STATIC, VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE, Static({0, 0, 0}, n));
  EXPECT_EQ(bright.diffuse[1], 1.0f);
}

TEST_F(ShaderFragmentTest, HemisphereBlendsUpperAndLowerColours) {
  const V3 n{0, 0.6f, 0.8f};
  Set(2, 0, 0, 0, 0.2f);
  Set(3, 0, 0, 1, 0);  // directional light
  Set(4, 0, 1, 0, 0);  // hemisphere axis
  Set(7, 0.9f, 0.6f, 0.3f, 0);
  Set(8, 0.1f, 0.2f, 0.3f, 0);
  Set(11, 1, 0.5f, 1, 0.25f);
  const Output o = Run(VS_TRANSFORM_STATIC, VS_COLOR_HEMISPHERE, VS_TEXTURE_UV, VS_FOG_NONE,
                       Static({0, 0, 0}, n));
  // Maps the cosine from -1..1 to 0..1, so 0.6 becomes 0.8, mostly the upper colour.
  const float t = 0.5f * Dot3(n, c_[4]) + 0.5f;
  for (int ch = 0; ch < 3; ++ch) {
    // c7 serves twice, as the light's colour here and as the upper colour in the next line. For
    // red the light is 0.9, the sky 0.74 and the product 0.666.
    const float light = (Dot3(n, c_[3]) + 0.2f) * c_[7][ch];
    const float sky = c_[8][ch] + (c_[7][ch] - c_[8][ch]) * t;
    EXPECT_NEAR(o.diffuse[ch], std::min(light * sky, 1.0f) * c_[11][ch], 1e-5f) << ch;
  }
  EXPECT_FLOAT_EQ(o.diffuse[3], 0.25f);
}

TEST_F(ShaderFragmentTest, DepthGreyIsZOverW) {
  Set(22, 0, 0, 0.5f, 0.1f);  // z' = 0.5 z + 0.1
  Set(23, 0, 0, 1, 0);        // w' = z
  const Output o = Run(VS_TRANSFORM_STATIC, VS_COLOR_DEPTH, VS_TEXTURE_UV, VS_FOG_NONE,
                       Static({1, 1, 4}, {0, 1, 0}));
  // z' = 0.5 * 4 + 0.1 = 2.1 and w' = 4, so the grey is 0.525.
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(o.diffuse[ch], 2.1f / 4, 1e-6f);
  EXPECT_EQ(o.diffuse[3], 1.0f);
}

TEST_F(ShaderFragmentTest, ToonRampAndUvOffset) {
  const V3 n{0.6f, 0, 0.8f};
  Set(1, 0.5f, -0.25f, 0, 0);
  Set(3, 0, 0, 1, 0);
  const Output o = Run(VS_TRANSFORM_STATIC, VS_COLOR_VERTEX, VS_TEXTURE_TOON_UV, VS_FOG_NONE,
                       Static({0, 0, 0}, n, 0x80FF0000));
  // N.L is 0.8, and both coordinates of stage 0 get the same ramp position, 0.9.
  EXPECT_FLOAT_EQ(o.tex[0][0], (0.8f + 1) / 2);
  EXPECT_FLOAT_EQ(o.tex[0][1], (0.8f + 1) / 2);
  // The vertex's own coordinates move to stage 1 with c1.xy added: 0.25 + 0.5 and 0.75 - 0.25.
  EXPECT_FLOAT_EQ(o.tex[1][0], 0.75f);
  EXPECT_FLOAT_EQ(o.tex[1][1], 0.5f);
  EXPECT_FLOAT_EQ(o.diffuse[0], 1.0f);
  EXPECT_NEAR(o.diffuse[3], 128 / 255.0f, 1e-6f);
}

TEST_F(ShaderFragmentTest, ReflectionVectorOfTheEye) {
  // World: a move by (1, 0, 0); eye at (1, 0, -5); vertex at the origin, normal (0, 0.6, -0.8).
  Set(16, 1, 0, 0, 1);
  Set(17, 0, 1, 0, 0);
  Set(18, 0, 0, 1, 0);
  Set(19, 0, 0, 0, 1);
  // In this mode c2 holds the eye position, where the lit modes keep their bias in c2.w.
  Set(2, 1, 0, -5, 0);
  const V3 n{0, 0.6f, -0.8f};
  const Output o = Run(VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_REFLECT_UV, VS_FOG_NONE,
                       Static({0, 0, 0}, n));
  const V3 e{0, 0, -1};  // unit vector from (1, 0, 0) to the eye
  const float d = Dot(n, e);
  // Mirrors e about n: d = 0.8 gives r = (0, 0.96, -0.28), so the coordinates are (0.5, 0.02).
  const V3 r{2 * d * n.x - e.x, 2 * d * n.y - e.y, 2 * d * n.z - e.z};
  EXPECT_NEAR(o.tex[0][0], r.x * 0.5f + 0.5f, 1e-5f);
  EXPECT_NEAR(o.tex[0][1], r.y * -0.5f + 0.5f, 1e-5f);
}

TEST_F(ShaderFragmentTest, StealthMovesTheScreenPositionAlongTheNormal) {
  Set(23, 0, 0, 0, 2);  // w' = 2
  Set(16, 1, 0, 0, 0);
  Set(17, 0, 1, 0, 0);
  Set(12, 0.1f, 0, 0, 0);
  const V3 p{0.5f, -1, 0}, n{0.6f, 0.8f, 0};
  const Output o =
      Run(VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_UV_STEALTH, VS_FOG_NONE, Static(p, n));
  // Divides by w', maps to texture space, then adds the normal scaled by c12.x: 0.625 + 0.06 =
  // 0.685.
  EXPECT_NEAR(o.tex[1][0], p.x / 2 * 0.5f + 0.5f + n.x * 0.1f, 1e-6f);
  // The screen y is flipped but the normal's offset is not: 0.75 + 0.08 = 0.83.
  EXPECT_NEAR(o.tex[1][1], p.y / 2 * -0.5f + 0.5f + n.y * 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(o.tex[0][0], 0.25f);  // the vertex's own coordinate in stage 0
}

TEST_F(ShaderFragmentTest, ShadowProjectionIntoTextureSpace) {
  // The light's view x projection: x' = 2x, y' = y + 1, z' = z, w' = z + 1.
  Set(16, 2, 0, 0, 0);
  Set(17, 0, 1, 0, 1);
  Set(18, 0, 0, 1, 0);
  Set(19, 0, 0, 1, 1);
  const V3 p{0.5f, 0.5f, 3};
  const Output o = Run(VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_SHADOW_UV, VS_FOG_NONE,
                       Static(p, {0, 0, 1}));
  // With x' = 1, y' = 1.5 and w' = 4 the texture coordinates are (0.625, 0.3125); y is flipped
  // because texture v runs downwards.
  EXPECT_NEAR(o.tex[0][0], (1.0f / 4) * 0.5f + 0.5f, 1e-6f);
  EXPECT_NEAR(o.tex[0][1], (1.5f / 4) * -0.5f + 0.5f, 1e-6f);
}

TEST_F(ShaderFragmentTest, LinearAndRangeFog) {
  Set(1, 0, 0, -0.1f, 2.0f);  // fog scale, bias
  Set(13, 1, 0, 0, 0);
  Set(14, 0, 1, 0, 0);
  Set(15, 0, 0, 1, 2);  // depth = z + 2
  const V3 p{3, 4, 10};
  const Output linear =
      Run(VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_LINEAR, Static(p, {0, 0, 1}));
  // Linear fog uses the depth alone: 10 + 2 = 12 gives 0.8.
  EXPECT_NEAR(linear.fog, 12 * -0.1f + 2.0f, 1e-6f);
  const Output range =
      Run(VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_RANGE, Static(p, {0, 0, 1}));
  // Range fog uses the distance from the eye, the length of (3, 4, 12), which is 13 and gives 0.7.
  EXPECT_NEAR(range.fog, 13 * -0.1f + 2.0f, 1e-5f);
  const Output none =
      Run(VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, Static(p, {0, 0, 1}));
  EXPECT_EQ(none.fog, 0.0f);
}

}  // namespace
