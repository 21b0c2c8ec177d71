// The writer's models read back: the layouts the model loader relies on, the text and binary
// encodings and both float sizes alike, and every fault knob failing or parsing cleanly.
#include <cstring>
#include <string>

#include "tests/platform/dxfile/dxfile_fixture.h"
#include "tools/xfile/x_writer.h"

namespace dxfiletest {
namespace {

// Tells the skin weights apart from the mesh's other children.
const GUID kSkinWeights = {
    0x6F0D123B, 0xBAD2, 0x4167, {0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB}};

xwriter::Options Binary() {
  xwriter::Options options;
  options.encoding = xwriter::Encoding::kBinary;
  return options;
}

// Looks at direct children only, unlike FindType, and returns a pointer into parent, or null when
// no name matches.
const Dumped* ChildNamed(const Dumped& parent, const std::string& name) {
  for (const Dumped& c : parent.children)
    if (c.name == name) return &c;
  return nullptr;
}

class DxFileModelTest : public DxFileTest {};

// Offsets into the mesh follow from the sizes: the vertices end at 4 + 24 * 12 = 292, where nFaces
// stands. The first face's count is at 296 and its three indices start at 300.
TEST_F(DxFileModelTest, BoxGivesMeshAndMaterialLayouts) {
  const std::vector<Dumped> objects = Parse(xwriter::TexturedBox({}));
  ASSERT_EQ(objects.size(), 1u);
  const Dumped& mesh = objects[0];
  EXPECT_EQ(mesh.type, TID_D3DRMMesh);
  EXPECT_EQ(mesh.name, "box_mesh");
  // nVertices, 24 vectors, nFaces, 12 faces of (count, 3 indices).
  ASSERT_EQ(mesh.data.size(), 4u + 24 * 12 + 4 + 12 * 16);
  EXPECT_EQ(DwordAt(mesh.data, 0), 24u);
  EXPECT_EQ(FloatAt(mesh.data, 4), -1.0f);  // first vertex: the -z side's corner (-1, -1, -1)
  // Offset 12 is the first vertex's z: 4 for nVertices, then 8 for x and y.
  EXPECT_EQ(FloatAt(mesh.data, 12), -1.0f);
  EXPECT_EQ(DwordAt(mesh.data, 292), 12u);
  EXPECT_EQ(DwordAt(mesh.data, 296), 3u);
  EXPECT_EQ(DwordAt(mesh.data, 300 + 8), 2u);

  ASSERT_EQ(mesh.children.size(), 3u);
  EXPECT_EQ(mesh.children[0].type, TID_D3DRMMeshNormals);
  EXPECT_EQ(mesh.children[1].type, TID_D3DRMMeshTextureCoords);
  // Two floats for each of the 24 vertices, after the count.
  EXPECT_EQ(mesh.children[1].data.size(), 4u + 24 * 8);
  const Dumped& list = mesh.children[2];
  ASSERT_EQ(list.type, TID_D3DRMMeshMaterialList);
  // Two counts, materials and face entries, then one material index for each of the 12 faces.
  ASSERT_EQ(list.data.size(), 8u + 12 * 4);
  EXPECT_EQ(DwordAt(list.data, 0), 1u);
  EXPECT_EQ(DwordAt(list.data, 4), 12u);
  ASSERT_EQ(list.children.size(), 1u);
  const Dumped& material = list.children[0];
  EXPECT_EQ(material.type, TID_D3DRMMaterial);
  EXPECT_EQ(material.data.size(), 11u * 4);  // RGBA, power, specular RGB, emissive RGB
  // The power follows the four RGBA floats, hence offset 16.
  EXPECT_EQ(FloatAt(material.data, 16), 8.0f);
  ASSERT_EQ(material.children.size(), 1u);
  EXPECT_EQ(material.children[0].type, TID_D3DRMTextureFilename);
  // Dump has put the text and its terminator in place of the pointer, so the data can be read as a
  // C string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(material.children[0].data.data())),
            "box.bmp");
}

TEST_F(DxFileModelTest, ArmGivesFramesSkinAndAnimationLayouts) {
  const std::vector<Dumped> objects = Parse(xwriter::SkinnedArm({}));
  ASSERT_EQ(objects.size(), 2u);
  const Dumped& root = objects[0];
  ASSERT_EQ(root.type, TID_D3DRMFrame);
  EXPECT_EQ(root.name, "arm_root");
  // Children in file order: its matrix, the upper bone, the mesh.
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].type, TID_D3DRMFrameTransformMatrix);
  EXPECT_EQ(root.children[1].name, "arm_upper");
  EXPECT_EQ(root.children[2].type, TID_D3DRMMesh);

  const Dumped* lower = ChildNamed(root.children[1], "arm_lower");
  ASSERT_NE(lower, nullptr);
  ASSERT_EQ(lower->children.size(), 1u);
  const Dumped& matrix = lower->children[0];
  ASSERT_EQ(matrix.data.size(), 64u);  // 16 floats, row by row
  EXPECT_EQ(FloatAt(matrix.data, 0), 1.0f);
  // Float 13 is row 3, column 1 (3 * 4 + 1), the y translation in a row-vector matrix: the lower
  // bone sits 2 units along y from the upper one.
  EXPECT_EQ(FloatAt(matrix.data, 13 * 4), 2.0f);
  EXPECT_EQ(FloatAt(matrix.data, 15 * 4), 1.0f);

  const Dumped& mesh = root.children[2];
  // Keeps the file's order, so weights[1] is the lower bone's entry.
  std::vector<const Dumped*> weights;
  for (const Dumped& c : mesh.children)
    if (c.type == kSkinWeights) weights.push_back(&c);
  ASSERT_EQ(weights.size(), 2u);
  // The bone's name (inlined here from its pointer), nWeights, 8 indices, 8 weights, matrix.
  const std::vector<uint8_t>& w = weights[1]->data;
  ASSERT_EQ(w.size(), std::strlen("arm_lower") + 1 + 4 + 8 * 4 + 8 * 4 + 64);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data())), "arm_lower");
  // Fields are found from the end of the name, here 10: nWeights at +0, the first index at +4, the
  // first weight at 4 + 32 = +36 and the matrix at 36 + 32 = +68. Its y translation of -2 is the
  // opposite of the 2 in the bone's own matrix.
  const size_t at = std::strlen("arm_lower") + 1;
  EXPECT_EQ(DwordAt(w, at), 8u);
  EXPECT_EQ(DwordAt(w, at + 4), 4u);
  EXPECT_EQ(FloatAt(w, at + 36), 0.5f);
  EXPECT_EQ(FloatAt(w, at + 68 + 13 * 4), -2.0f);

  const Dumped& set = objects[1];
  ASSERT_EQ(set.type, TID_D3DRMAnimationSet);
  EXPECT_EQ(set.name, "arm_wave");
  ASSERT_EQ(set.children.size(), 2u);
  const Dumped& upper = set.children[0];
  EXPECT_EQ(upper.type, TID_D3DRMAnimation);
  EXPECT_EQ(upper.references, std::vector<std::string>{"arm_upper"});
  ASSERT_EQ(upper.children.size(), 3u);
  // AnimationKey: keyType, nKeys, then per key time, nValues and the values.
  struct KeyCase {
    uint32_t type;
    uint32_t values;
    // The last component of the second key, which is also the last float in the data.
    float lastValue;
  };
  const KeyCase keys[] = {{0, 4, 0.382683f}, {1, 3, 1.0f}, {2, 3, 0.0f}};
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<uint8_t>& k = upper.children[i].data;
    SCOPED_TRACE(i);
    EXPECT_EQ(upper.children[i].type, TID_D3DRMAnimationKey);
    // For type 0 with four values a key takes 8 + 16 = 24 bytes, so the data is 56 bytes long, the
    // second key starts at 32 and its last value is at 52.
    const size_t keySize = 8 + keys[i].values * 4;
    ASSERT_EQ(k.size(), 8 + 2 * keySize);
    EXPECT_EQ(DwordAt(k, 0), keys[i].type);
    EXPECT_EQ(DwordAt(k, 4), 2u);
    EXPECT_EQ(DwordAt(k, 8 + keySize), 60u);
    EXPECT_EQ(DwordAt(k, 8 + keySize + 4), keys[i].values);
    EXPECT_EQ(FloatAt(k, 8 + 2 * keySize - 4), keys[i].lastValue);
  }
  // at() throws if the animation has no children, which fails the test instead of reading past the
  // end.
  const Dumped& matrixKeys = set.children[1].children.at(0);
  EXPECT_EQ(set.children[1].references, std::vector<std::string>{"arm_lower"});
  // A matrix key takes 72 bytes: time, count and 16 floats. The second key's floats start at 8 +
  // 72 + 8 = 88, and float 12 is the x translation.
  ASSERT_EQ(matrixKeys.data.size(), 8u + 2 * 72);
  EXPECT_EQ(DwordAt(matrixKeys.data, 0), 4u);
  EXPECT_EQ(FloatAt(matrixKeys.data, 8 + 72 + 8 + 12 * 4), 0.5f);
}

// The default text form is the baseline for all four combinations. Equality includes the data
// sizes, so a file written with doubles must still come back as 4-byte floats.
TEST_F(DxFileModelTest, EncodingsAndFloatSizesGiveIdenticalObjects) {
  for (auto model : {xwriter::TexturedBox, xwriter::SkinnedArm}) {
    const std::vector<Dumped> text = Parse(model({}));
    ASSERT_FALSE(text.empty());
    for (bool binary : {false, true})
      for (bool doubles : {false, true}) {
        SCOPED_TRACE(std::string(binary ? "bin" : "txt") + (doubles ? " 0064" : " 0032"));
        xwriter::Options options = binary ? Binary() : xwriter::Options{};
        options.doubles = doubles;
        const std::vector<uint8_t> bytes = model(options);
        // Bytes 8 to 15 of the header name the encoding and the float size. Without this check, a
        // writer that ignored its options would pass the comparison below.
        ASSERT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16),
                  std::string(binary ? "bin " : "txt ") + (doubles ? "0064" : "0032"));
        EXPECT_TRUE(Parse(bytes) == text);
      }
  }
}

TEST_F(DxFileModelTest, FaultKnobsFailOrParseCleanly) {
  using Knob = bool xwriter::Faults::*;
  struct Case {
    const char* what;
    // Selects the flag to set through a pointer to member, so one loop can drive every fault.
    Knob knob;
    // True builds the skinned arm, false the textured box.
    bool arm;
    HRESULT text;     // CreateEnumObject's result, text encoding
    bool anyFailure;  // binary: any failure will do where the text's code is given
  };
  // The first five rows must be refused when the file is opened. The last four describe files that
  // are odd but well formed, so they must open, and what they contain is left to the reader of the
  // objects.
  const Case cases[] = {
      {"unknown template", &xwriter::Faults::unknownTemplate, true, DXFILEERR_NOTEMPLATE, false},
      {"nValues mismatch", &xwriter::Faults::nValuesMismatch, true, DXFILEERR_PARSEERROR, true},
      {"cut data", &xwriter::Faults::cutData, true, DXFILEERR_PARSEERROR, true},
      {"cut box", &xwriter::Faults::cutData, false, DXFILEERR_PARSEERROR, true},
      {"long name", &xwriter::Faults::longName, false, DXFILEERR_PARSEERROR, false},
      {"missing reference", &xwriter::Faults::missingReference, true, DXFILE_OK, false},
      {"quad faces", &xwriter::Faults::quadFaces, false, DXFILE_OK, false},
      {"material index", &xwriter::Faults::materialIndexOverCount, false, DXFILE_OK, false},
      {"four influences", &xwriter::Faults::fourInfluences, true, DXFILE_OK, false},
  };
  for (const Case& c : cases)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (binary ? " (binary)" : " (text)"));
      // Options are built anew on each pass, so exactly one fault is active at a time.
      xwriter::Options options = binary ? Binary() : xwriter::Options{};
      options.faults.*c.knob = true;
      const std::vector<uint8_t> bytes =
          c.arm ? xwriter::SkinnedArm(options) : xwriter::TexturedBox(options);
      ASSERT_GT(bytes.size(), 16u);  // the writer wrote the file, faults and all
      const HRESULT hr = Open(bytes);
      if (binary && c.anyFailure)
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
      else
        EXPECT_EQ(hr, c.text);
    }
}

TEST_F(DxFileModelTest, FaultsThatParseCarryWhatTheyWrite) {
  xwriter::Options options;
  options.faults.quadFaces = true;
  options.faults.materialIndexOverCount = true;
  std::vector<Dumped> box = Parse(xwriter::TexturedBox(options));
  ASSERT_EQ(box.size(), 1u);
  // The vertex count is still 24, so nFaces stays at offset 292.
  EXPECT_EQ(DwordAt(box[0].data, 292), 6u);  // six faces ...
  EXPECT_EQ(DwordAt(box[0].data, 296), 4u);  // ... of four indices
  const Dumped* list = FindType(box, TID_D3DRMMeshMaterialList);
  ASSERT_NE(list, nullptr);
  // With six faces, 8 + 5 * 4 = 28 is the last face's entry. The index comes back as written, not
  // checked against the number of materials.
  EXPECT_EQ(DwordAt(list->data, 8 + 5 * 4), 1u);  // one material, index 1

  // Clears the box's faults before the arm's are set.
  options = {};
  options.faults.fourInfluences = true;
  options.faults.missingReference = true;
  const std::vector<Dumped> arm = Parse(xwriter::SkinnedArm(options));
  ASSERT_EQ(arm.size(), 2u);
  // Counts the skin weights whose first index is vertex 0. For each, at skips the inlined name and
  // its terminator, and the first index follows the 4 bytes of nWeights.
  int onFirstVertex = 0;
  for (const Dumped& c : arm[0].children[2].children)
    if (c.type == kSkinWeights) {
      const size_t at = std::strlen(reinterpret_cast<const char*>(c.data.data())) + 1;
      onFirstVertex += DwordAt(c.data, at + 4) == 0 ? 1 : 0;
    }
  EXPECT_EQ(onFirstVertex, 4);
  // A reference to a name that no object bears still parses, and the name is reported unchanged.
  EXPECT_EQ(arm[1].children[0].references, std::vector<std::string>{"arm_missing"});
}

}  // namespace
}  // namespace dxfiletest
