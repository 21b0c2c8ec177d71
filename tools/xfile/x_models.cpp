// The demo models as X text; the binary encoding is derived from the text.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/xfile/x_writer.h"

namespace xwriter {

namespace {

struct Vec3 {
  double x, y, z;
};

// Six fixed decimals keep a decimal point even on whole values: 1 becomes "1.000000", which tells
// it apart from the integers of U when the text is tokenized for the binary encoding.
std::string F(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return buffer;
}

std::string U(uint64_t v) { return std::to_string(v); }

// The first 16 characters are four fields of four. The numbers are spelled the same for either
// float size; the size matters once ToBinary packs them into 4 or 8 bytes.
std::string Header(const Options& options) {
  return options.doubles ? "xof 0303txt 0064\n" : "xof 0303txt 0032\n";
}

// Elements joined by ",\n" and closed by ";".
std::string List(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i)
    out += items[i] + (i + 1 < items.size() ? ",\n" : ";\n");
  // An empty list still has to be closed, and the loop adds nothing for it.
  return items.empty() ? ";\n" : out;
}

// Each vector closes its own components and List then separates the vectors, so the last one ends
// in two semicolons: the single vector (1, 0, 0) gives "1;" and then
// "1.000000;0.000000;0.000000;;".
std::string Vectors(const std::vector<Vec3>& vs) {
  std::vector<std::string> items;
  for (const Vec3& v : vs) items.push_back(F(v.x) + ";" + F(v.y) + ";" + F(v.z) + ";");
  return U(vs.size()) + ";\n" + List(items);
}

// Every face starts with its own length, so the triangle 0, 1, 2 becomes "3;0,1,2;" and a quad
// needs no other layout.
std::string Faces(const std::vector<std::vector<uint32_t>>& faces) {
  std::vector<std::string> items;
  for (const auto& f : faces) {
    std::string item = U(f.size()) + ";";
    for (size_t i = 0; i < f.size(); ++i) item += U(f[i]) + (i + 1 < f.size() ? "," : ";");
    items.push_back(item);
  }
  return U(faces.size()) + ";\n" + List(items);
}

// Closes the array with one semicolon; the callers add the second, which closes the member or key
// around it.
std::string Floats(const std::vector<double>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i)
    out += F(values[i]) + (i + 1 < values.size() ? "," : ";");
  return out;
}

std::string Matrix(const std::vector<double>& m) {
  return "FrameTransformMatrix {\n" + Floats(m) + ";\n}\n";
}

// Written row by row with the offset in the last row, elements 12 to 14, as row vectors need it.
std::vector<double> Translation(double x, double y, double z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// One material is declared and the faces use index 0. With overCount the last face gets 1, the
// first index past the end.
std::string TexturedMaterialList(size_t faces, const char* texture, bool overCount) {
  std::vector<std::string> indexes(faces, "0");
  if (overCount && !indexes.empty()) indexes.back() = "1";
  std::string out = "MeshMaterialList {\n1;\n" + U(faces) + ";\n";
  for (size_t i = 0; i < indexes.size(); ++i) out += indexes[i] + (i + 1 < faces ? "," : ";\n");
  return out +
         "Material {\n1.000000;1.000000;1.000000;1.000000;;\n8.000000;\n"
         "0.200000;0.200000;0.200000;;\n0.000000;0.000000;0.000000;;\n"
         "TextureFilename {\n\"" +
         texture + "\";\n}\n}\n}\n";
}

std::string TextureCoords(const std::vector<std::pair<double, double>>& uvs) {
  std::vector<std::string> items;
  for (const auto& uv : uvs) items.push_back(F(uv.first) + ";" + F(uv.second) + ";");
  return "MeshTextureCoords {\n" + U(uvs.size()) + ";\n" + List(items) + "}\n";
}

// The order matters: the unknown object joins the text before encoding, so both encodings carry
// it, and the cut comes last, so it halves the encoded bytes. If ToBinary gives up, the result is
// empty. The returned string can hold zero bytes and has to be handled by its length.
std::string Finish(std::string text, const Options& options) {
  if (options.faults.unknownTemplate) text += "UnknownThing {\n1;\n}\n";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (options.encoding == Encoding::kBinary) bytes = ToBinary(text);
  if (options.faults.cutData) bytes.resize(bytes.size() / 2);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

constexpr char kSkinTemplates[] =
    "template XSkinMeshHeader {\n<3CF169CE-FF7C-44AB-93C0-F78F62D172E2>\n"
    "WORD nMaxSkinWeightsPerVertex;\nWORD nMaxSkinWeightsPerFace;\nWORD nBones;\n}\n"
    "template VertexDuplicationIndices {\n<B8D65549-D7C9-4995-89CF-53A9A8B031E3>\n"
    "DWORD nIndices;\nDWORD nOriginalVertices;\narray DWORD indices[nIndices];\n}\n"
    "template SkinWeights {\n<6F0D123B-BAD2-4167-A0D0-80224F25FABB>\n"
    "STRING transformNodeName;\nDWORD nWeights;\narray DWORD vertexIndices[nWeights];\n"
    "array FLOAT weights[nWeights];\nMatrix4x4 matrixOffset;\n}\n";

// The count is followed by two parallel arrays, first the vertex indices and then the weights in
// the same order. The offset matrix takes a vertex from the mesh's space into the bone's.
std::string SkinWeights(const char* bone, const std::vector<std::pair<uint32_t, double>>& weights,
                        const std::vector<double>& offset) {
  std::string out = std::string("SkinWeights {\n\"") + bone + "\";\n" + U(weights.size()) + ";\n";
  for (size_t i = 0; i < weights.size(); ++i)
    out += U(weights[i].first) + (i + 1 < weights.size() ? "," : ";\n");
  for (size_t i = 0; i < weights.size(); ++i)
    out += F(weights[i].second) + (i + 1 < weights.size() ? "," : ";\n");
  return out + Floats(offset) + ";\n}\n";
}

// Time 0 with the values 1, 0, 0, 0 starts "0;4;"; with oneTooMany it starts "0;5;" while still
// only four values follow.
std::string Key(uint32_t time, const std::vector<double>& values, bool oneTooMany) {
  return U(time) + ";" + U(values.size() + (oneTooMany ? 1 : 0)) + ";" + Floats(values) + ";";
}

// Type 0 holds rotations, 1 scales, 2 positions and 4 whole matrices. The wrong value count can go
// to the first key only; the number of keys stays right.
std::string AnimationKey(uint32_t type,
                         const std::vector<std::pair<uint32_t, std::vector<double>>>& keys,
                         bool firstOneTooMany) {
  std::vector<std::string> items;
  for (size_t i = 0; i < keys.size(); ++i)
    items.push_back(Key(keys[i].first, keys[i].second, firstOneTooMany && i == 0));
  return "AnimationKey {\n" + U(type) + ";\n" + U(keys.size()) + ";\n" + List(items) + "}\n";
}

}  // namespace

std::vector<uint8_t> TexturedBox(const Options& options) {
  // Each side: its outward normal and two axes spanning it.
  const Vec3 sides[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  std::vector<Vec3> vertices, normals;
  std::vector<std::pair<double, double>> uvs;
  std::vector<std::vector<uint32_t>> faces, faceNormals;
  // The corners run clockwise as seen from outside in left-handed axes. This holds for each side
  // because its two axes are chosen so that their cross product points against the normal;
  // swapping the two would turn the side inside out.
  const double corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (uint32_t s = 0; s < 6; ++s) {
    const Vec3 &n = sides[s][0], &a = sides[s][1], &b = sides[s][2];
    for (const auto& c : corner) {
      // The normal doubles as the side's centre, one unit from the origin. On the first side the
      // corner (-1, 1) gives the point (-1, 1, -1).
      vertices.push_back({n.x + a.x * c[0] + b.x * c[1], n.y + a.y * c[0] + b.y * c[1],
                          n.z + a.z * c[0] + b.z * c[1]});
      // Maps -1..1 to 0..1 and flips the second axis, as v runs down the picture: the corner (-1,
      // 1) gets (0, 0), the picture's top left.
      uvs.push_back({(c[0] + 1) / 2, (1 - c[1]) / 2});
    }
    // One normal a side, so faceNormals index by side, not by vertex. They need an entry for each
    // face with as many indices as the face has.
    normals.push_back(n);
    const uint32_t v = s * 4;
    if (options.faults.quadFaces) {
      faces.push_back({v, v + 1, v + 2, v + 3});
      faceNormals.push_back({s, s, s, s});
    } else {
      // Both triangles keep the corners' winding and share the diagonal v to v + 2: side 1 gives
      // 4, 5, 6 and 4, 6, 7.
      faces.push_back({v, v + 1, v + 2});
      faces.push_back({v, v + 2, v + 3});
      faceNormals.push_back({s, s, s});
      faceNormals.push_back({s, s, s});
    }
  }
  const std::string name = options.faults.longName ? std::string(300, 'n') : "box_mesh";
  std::string text =
      Header(options) + "// A textured box\nMesh " + name + " {\n" + Vectors(vertices) +
      Faces(faces) + "MeshNormals {\n" + Vectors(normals) + Faces(faceNormals) + "}\n" +
      TextureCoords(uvs) +
      TexturedMaterialList(faces.size(), "box.bmp", options.faults.materialIndexOverCount) + "}\n";
  return Bytes(Finish(text, options));
}

std::vector<uint8_t> SkinnedArm(const Options& options) {
  const Faults& faults = options.faults;
  std::vector<Vec3> vertices, normals;
  std::vector<std::pair<double, double>> uvs;
  // The ring's corners lie 0.707107 from the axis, so the factor 1.414214 below brings the normals
  // to unit length.
  const double ring[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
  for (int level = 0; level < 3; ++level)
    for (const auto& r : ring) {
      vertices.push_back({r[0], 2.0 * level, r[1]});
      normals.push_back({r[0] * 1.414214, 0, r[1] * 1.414214});
      // The loop variable must stay a reference, since its address gives the corner's index: u is
      // 0, 0.25, 0.5 or 0.75, and v falls from 1 at the bottom ring to 0 at the top.
      uvs.push_back({(&r - ring) / 4.0, 1.0 - level / 2.0});
    }
  std::vector<std::vector<uint32_t>> faces;
  for (uint32_t level = 0; level < 2; ++level)
    for (uint32_t side = 0; side < 4; ++side) {
      // The remainder closes the ring: side 3 of level 0 joins vertices 3 and 0, giving the
      // triangles 3, 7, 4 and 3, 4, 0.
      const uint32_t a = level * 4 + side, b = level * 4 + (side + 1) % 4;
      faces.push_back({a, a + 4, b + 4});
      faces.push_back({a, b + 4, b});
    }
  const uint32_t bones = faults.fourInfluences ? 4 : 2;
  // There is one normal per vertex at the same index, so the face list serves again as the
  // normals' face list.
  std::string mesh = "Mesh arm_mesh {\n" + Vectors(vertices) + Faces(faces) + "MeshNormals {\n" +
                     Vectors(normals) + Faces(faces) + "}\n" + TextureCoords(uvs) +
                     TexturedMaterialList(faces.size(), "arm.bmp", false) + "XSkinMeshHeader {\n" +
                     U(faults.fourInfluences ? 4 : 2) + ";\n" + U(faults.fourInfluences ? 4 : 2) +
                     ";\n" + U(bones) + ";\n}\n";
  mesh += SkinWeights("arm_upper",
                      {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0.5}, {5, 0.5}, {6, 0.5}, {7, 0.5}},
                      Translation(0, 0, 0));
  // The middle ring, vertices 4 to 7, is shared half and half with the upper bone, so the weights
  // of each vertex add up to 1.
  std::vector<std::pair<uint32_t, double>> lowerWeights = {{4, 0.5}, {5, 0.5}, {6, 0.5}, {7, 0.5},
                                                           {8, 1},   {9, 1},   {10, 1},  {11, 1}};
  // The added influences weigh 0: vertex 0 then has four bones, but its weights still add up to 1.
  if (faults.fourInfluences) lowerWeights.insert(lowerWeights.begin(), {0, 0.0});
  // Each offset undoes the bone's rest position in the mesh: the lower bone rests at y = 2, the
  // hand at 2 + 2 = 4 and the finger at 4 + 1 = 5. A change to a frame matrix below needs the
  // matching change here.
  mesh += SkinWeights("arm_lower", lowerWeights, Translation(0, -2, 0));
  if (faults.fourInfluences) {
    mesh += SkinWeights("arm_hand", {{0, 0.0}}, Translation(0, -4, 0));
    mesh += SkinWeights("arm_finger", {{0, 0.0}}, Translation(0, -5, 0));
  }
  mesh += "}\n";
  // Frame matrices are relative to the parent frame, unlike the offsets above, which count from
  // the mesh's origin.
  std::string lower = "Frame arm_lower {\n" + Matrix(Translation(0, 2, 0));
  if (faults.fourInfluences)
    lower += "Frame arm_hand {\n" + Matrix(Translation(0, 2, 0)) + "Frame arm_finger {\n" +
             Matrix(Translation(0, 1, 0)) + "}\n}\n";
  lower += "}\n";
  // The brace after the lower frame closes "arm_upper", so the mesh belongs to "arm_root" and is
  // not moved by the bones' own frames.
  const std::string frames = "Frame arm_root {\n" + Matrix(Translation(0, 0, 0)) +
                             "Frame arm_upper {\n" + Matrix(Translation(0, 0, 0)) + lower + "}\n" +
                             mesh + "}\n";
  const double s = 0.382683, c = 0.923880;  // a quarter turn's half angle: 45 degrees about z
  std::string animation = "AnimationSet arm_wave {\nAnimation {\n{ " +
                          std::string(faults.missingReference ? "arm_missing" : "arm_upper") +
                          " }\n";
  // Quaternions with w first: from no turn to (cos 22.5, 0, 0, sin 22.5), which is a turn of 45
  // degrees about z.
  animation += AnimationKey(0, {{0, {1, 0, 0, 0}}, {60, {c, 0, 0, s}}}, faults.nValuesMismatch);
  animation += AnimationKey(1, {{0, {1, 1, 1}}, {60, {1, 1.5, 1}}}, false);
  animation += AnimationKey(2, {{0, {0, 0, 0}}, {60, {0, 0.5, 0}}}, false);
  animation += "}\nAnimation {\n{ arm_lower }\n";
  // A matrix key stands for the frame's whole matrix, so both keys repeat the rest offset of 2
  // along y; only x moves, by 0.5.
  animation += AnimationKey(4, {{0, Translation(0, 2, 0)}, {60, Translation(0.5, 2, 0)}}, false);
  animation += "}\n}\n";
  // The skinning templates go before the objects that use them.
  return Bytes(Finish(Header(options) + kSkinTemplates + frames + animation, options));
}

}  // namespace xwriter
