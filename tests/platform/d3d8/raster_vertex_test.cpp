// Vertex decoding: every component a format carries where it sits, and the defaults of the
// ones it does not (white diffuse, black specular, texture sets (0, 0, 0, 1) past their width
// and zero past the format's count).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/d3d8/raster_internal.h"
#include "platform/d3d8/span.h"

namespace raster_test {
namespace {

using d3d8raster::detail::DecodeFvf;
using d3d8raster::detail::DecodeVertex;
using d3d8raster::detail::FvfLayout;
using d3d8raster::detail::kMaxTexCoords;
using d3d8raster::detail::Vertex;

// Doubles compared by their bits: -0 and NaN payloads count.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RasterVertex, DecodesEveryComponentAndTheDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    DWORD fvf;
    int dims[kMaxTexCoords];  // of each set the format carries
  };
  const Case cases[] = {
      {"xyzrhw, one set of two", D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, {2}},
      {"xyzrhw, no colours, no sets", D3DFVF_XYZRHW, {}},
      {"xyzrhw, sets of one, three, four, two",
       D3DFVF_XYZRHW | D3DFVF_SPECULAR | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE1(0) |
           D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE4(2),
       {1, 3, 4, 2}},
      {"xyz, psize, both colours, eight sets",
       D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX8 |
           D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE1(7),
       {4, 2, 2, 2, 2, 2, 2, 1}},
      {"xyz alone", D3DFVF_XYZ, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FvfLayout l = DecodeFvf(c.fvf);
    ASSERT_TRUE(l.valid);
    // The vertex fills its buffer exactly, so that a read past its end is caught under ASan.
    std::vector<BYTE> bytes(l.size);
    std::vector<float> floats(l.size / 4);
    for (size_t i = 0; i < floats.size(); ++i)
      floats[i] = i == 2 ? -0.0f : i == 3 ? nan : 1.5f + static_cast<float>(i) * 0.25f;
    std::memcpy(bytes.data(), floats.data(), l.size);
    const DWORD diffuse = 0x80402010, specular = 0xff01fe7f;
    if (l.hasDiffuse) std::memcpy(bytes.data() + l.diffuseOffset, &diffuse, 4);
    if (l.hasSpecular) std::memcpy(bytes.data() + l.specularOffset, &specular, 4);
    const auto at = [&](UINT offset) { return static_cast<double>(floats[offset / 4]); };

    Vertex v;
    std::memset(&v, 0x5a, sizeof v);  // nothing kept from before
    DecodeVertex(l, bytes.data(), &v);

    EXPECT_TRUE(Same(v.x, at(0)));
    EXPECT_TRUE(Same(v.y, at(4)));
    EXPECT_TRUE(Same(v.z, at(8)));
    EXPECT_TRUE(l.untransformed ? Same(v.rhw, 1.0) : std::isnan(v.rhw));
    EXPECT_TRUE(Same(v.pointSize, l.hasPsize ? at(l.psizeOffset) : -1.0));
    // r, g, b, a from the colour's bytes b, g, r, a.
    const auto channels = [](DWORD c, double out[4]) {
      out[0] = (c >> 16) & 0xff;
      out[1] = (c >> 8) & 0xff;
      out[2] = c & 0xff;
      out[3] = c >> 24;
    };
    double d[4] = {255, 255, 255, 255}, s[4] = {0, 0, 0, 0};
    if (l.hasDiffuse) channels(diffuse, d);
    if (l.hasSpecular) channels(specular, s);
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(Same(v.diffuse[k], d[k])) << "diffuse " << k;
      EXPECT_TRUE(Same(v.specular[k], s[k])) << "specular " << k;
    }
    for (int i = 0; i < kMaxTexCoords; ++i) {
      ASSERT_EQ(i < l.texCount ? c.dims[i] : 0, i < l.texCount ? l.texDims[i] : 0) << "set " << i;
      for (int k = 0; k < 4; ++k) {
        double want = 0.0;
        if (i < l.texCount)
          want = k < c.dims[i] ? at(l.texOffset[i] + 4 * static_cast<UINT>(k)) : k == 3 ? 1.0 : 0.0;
        EXPECT_TRUE(Same(v.tex[i][k], want)) << "set " << i << " component " << k;
      }
    }
  }
}

// A turned quad's four corners decoded with AVX2 as without: position, diffuse colour and first
// set of each, bit for bit, for sprites (one colour for all four, corners a stride apart beyond
// the vertex's size) and for a format that decodes vertex by vertex.
TEST(RasterVertex, QuadCornersDecodeTheSameWithAvx2) {
  if (!d3d8raster::detail::CpuHasAvx2()) GTEST_SKIP() << "no AVX2";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (DWORD fvf : {DWORD{D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1},
                    DWORD{D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2}}) {
    const FvfLayout l = DecodeFvf(fvf);
    ASSERT_TRUE(l.valid);
    const UINT stride = l.size + 12;
    std::vector<BYTE> bytes(3 * stride + l.size);
    std::vector<float> floats(bytes.size() / 4);
    for (size_t i = 0; i < floats.size(); ++i)
      floats[i] = i % 7 == 2 ? -0.0f : i % 7 == 3 ? nan : 0.75f * static_cast<float>(i) - 9.0f;
    std::memcpy(bytes.data(), floats.data(), floats.size() * 4);
    const DWORD colour = 0x80ff2001;
    for (int i = 0; i < 4; ++i) std::memcpy(&bytes[i * stride + l.diffuseOffset], &colour, 4);
    Vertex plain[4], wide[4];
    d3d8raster::detail::DecodeQuadCorners(l, bytes.data(), stride, plain);
    d3d8raster::detail::DecodeQuadCornersAvx2(l, bytes.data(), stride, wide);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(::testing::Message()
                   << (l.sprite ? "sprite" : "per vertex") << ", corner " << i);
      const double* a[3] = {&plain[i].x, plain[i].diffuse, plain[i].tex[0]};
      const double* b[3] = {&wide[i].x, wide[i].diffuse, wide[i].tex[0]};
      for (int part = 0; part < 3; ++part)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(Same(a[part][k], b[part][k])) << part << " " << k;
    }
  }
}

}  // namespace
}  // namespace raster_test
