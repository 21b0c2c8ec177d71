// The mesh fixture with the component library entered for the X-file loader, files written
// into the test's folder (the executable's folder as the loader sees it), the platform's
// failure controls reset around each test, and X text pieces the tests assemble their files
// from.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/frame.h"
#include "engine/scene/mesh_fixture.h"
#include "engine/scene/model.h"
#include "engine/scene/skin_mesh.h"
#include "platform/testing/d3dx8mesh.h"
#include "platform/testing/dxfile.h"
#include "platform/win32_com.h"

namespace xtext {

inline std::string F(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return buffer;
}

inline std::string Translation(double x, double y, double z) {
  return "FrameTransformMatrix {\n1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0," + F(x) + "," +
         F(y) + "," + F(z) + ",1.0;;\n}\n";
}

// Materials "MeshMaterialList" of the given face materials; each material's diffuse colour
// and optional texture name.
struct XMaterial {
  double r, g, b;
  std::string texture;
};

inline std::string MaterialList(const std::vector<int>& faceMaterials,
                                const std::vector<XMaterial>& materials) {
  std::string out = "MeshMaterialList {\n" + std::to_string(materials.size()) + ";\n" +
                    std::to_string(faceMaterials.size()) + ";\n";
  for (size_t i = 0; i < faceMaterials.size(); ++i)
    out += std::to_string(faceMaterials[i]) + (i + 1 < faceMaterials.size() ? "," : ";\n");
  for (const XMaterial& m : materials) {
    out += "Material {\n" + F(m.r) + ";" + F(m.g) + ";" + F(m.b) +
           ";1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n";
    if (!m.texture.empty()) out += "TextureFilename {\n\"" + m.texture + "\";\n}\n";
    out += "}\n";
  }
  return out + "}\n";
}

// Items joined by ",\n" and closed by ";".
inline std::string List(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i)
    out += items[i] + (i + 1 < items.size() ? ",\n" : ";\n");
  return out;
}

// A mesh of `quads` unit squares stacked up the y axis in the plane z = 0 (facing -z), quad q
// from y = q to y = q + 1; four vertices a quad, two triangles. `inner` goes inside the object.
inline std::string Quads(const std::string& name, int quads, const std::string& inner = "") {
  std::vector<std::string> vertices, faces;
  for (int q = 0; q < quads; ++q) {
    for (const auto& c : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{1, 0}})
      vertices.push_back(F(c.first) + ";" + F(q + c.second) + ";0.0;");
    const std::string v[4] = {std::to_string(4 * q), std::to_string(4 * q + 1),
                              std::to_string(4 * q + 2), std::to_string(4 * q + 3)};
    faces.push_back("3;" + v[0] + "," + v[1] + "," + v[2] + ";");
    faces.push_back("3;" + v[0] + "," + v[2] + "," + v[3] + ";");
  }
  return "Mesh " + name + " {\n" + std::to_string(vertices.size()) + ";\n" + List(vertices) +
         std::to_string(faces.size()) + ";\n" + List(faces) + inner + "}\n";
}

// The skin of a Quads mesh: quad q weighted 1 to bone "b<q>", whose offset takes y = q down
// to 0.
inline std::string QuadBones(int quads) {
  std::string out = "XSkinMeshHeader {\n1;\n1;\n" + std::to_string(quads) + ";\n}\n";
  for (int q = 0; q < quads; ++q) {
    out += "SkinWeights {\n\"b" + std::to_string(q) + "\";\n4;\n";
    for (int k = 0; k < 4; ++k) out += std::to_string(4 * q + k) + (k < 3 ? "," : ";\n");
    out += "1.0,1.0,1.0,1.0;\n1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0," + F(-q) +
           ",0.0,1.0;;\n}\n";
  }
  return out;
}

// Frames "b0" > "b1" > ... each one unit above its parent (b0 at the origin).
inline std::string BoneChain(int bones) {
  std::string out;
  for (int b = 0; b < bones; ++b)
    out += "Frame b" + std::to_string(b) + " {\n" + Translation(0, b == 0 ? 0 : 1, 0);
  for (int b = 0; b < bones; ++b) out += "}\n";
  return out;
}

constexpr char kHeader[] = "xof 0303txt 0032\n";

}  // namespace xtext

class XModelTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    CoInitialize(nullptr);
    ResetControls();
  }
  void TearDown() override {
    ResetControls();
    MeshTest::TearDown();
    CoUninitialize();
  }
  static void ResetControls() {
    platform::testing::ResetDirectXFile();
    platform::testing::ResetMeshCalls();
  }

  // The file in the test's folder; returns its path. (The loader makes the executable's folder
  // current, so the tests hand it whole paths.)
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.File(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string Write(const std::string& name, const std::string& text) {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  static std::vector<std::string> FrameNames(VornModel* model) {
    std::vector<std::string> names;
    for (VornObject* o = model->frames.GetTop(); o; o = o->GetNext())
      names.push_back(static_cast<VornFrame*>(o)->name);
    return names;
  }
  static VornFrame* FrameAt(VornModel* model, uint32_t i) {
    return static_cast<VornFrame*>(model->frames.GetData(i));
  }
  static VornMesh* MeshAt(VornModel* model, uint32_t i) {
    return static_cast<VornMesh*>(model->meshes.GetData(i));
  }
  static VornMaterial* MaterialAt(VornMesh* mesh, uint32_t i) {
    return static_cast<VornMaterial*>(mesh->materials.GetData(i));
  }
};
