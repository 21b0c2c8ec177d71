// Models from X files: what the loader builds from each kind of file, the failures of the
// component, the templates and the meshes, the animation keys and the skinning templates.
#include <cstring>
#include <functional>

#include "engine/scene/animation.h"
#include "engine/scene/xmodel_fixture.h"
#include "platform/dxfile.h"
#include "platform/win32_resource.h"
#include "tools/xfile/x_writer.h"

namespace {

using xtext::kHeader;
using xtext::Quads;

// One row of a table of loads. The file is a callable, so its bytes are built when the loop
// reaches the row. The frame names are compared as a whole list in order, root first, while the
// log entries are substrings: those in logHas must occur and those in logLacks must not.
struct LoadCase {
  const char* what;
  std::function<std::vector<uint8_t>()> file;
  std::vector<std::string> frames;
  uint32_t meshes;
  uint32_t animations;
  std::vector<std::string> logHas;
  std::vector<std::string> logLacks;
};

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Only the faults are handed to the setter, so the other options keep their defaults. The
// parameter is a plain function pointer, which means a lambda passed here cannot capture anything.
xwriter::Options With(void (*set)(xwriter::Faults*)) {
  xwriter::Options options;
  set(&options.faults);
  return options;
}

// MASTER_FRAME is expected even when no file can be read, so it comes from the loader and not from
// the X file. The arm's own frames follow it in the list.
const std::vector<std::string> kArmFrames = {"MASTER_FRAME", "arm_root", "arm_upper", "arm_lower"};
// Start of the log line, cut at the opening bracket. The tests expect the same text for a missing
// file and for one whose contents cannot be parsed.
const std::string kNoFile =
    "ERROR 列挙オブジェクトの作成に失敗\nファイルがないか無効な可能性があります [";

class XLoadTest : public XModelTest {
 protected:
  // The base fixture is set up first, and StartMeshes runs on top of it before a test loads its
  // first model.
  void SetUp() override {
    XModelTest::SetUp();
    StartMeshes();
  }

  // The model must be the last in the global list, so call this before creating another one. The
  // ASSERT on null leaves only this function; the caller goes on with its next case.
  void Check(const LoadCase& c, VornModel* model, const std::string& log) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(VornModel::List().GetEnd(), model);
    EXPECT_EQ(FrameNames(model), c.frames);
    EXPECT_EQ(model->rootFrame, FrameAt(model, 0));
    EXPECT_EQ(model->meshes.GetCount(), c.meshes);
    EXPECT_EQ(model->animations.GetCount(), c.animations);
    for (const std::string& line : c.logHas)
      EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
    for (const std::string& line : c.logLacks) EXPECT_EQ(log.find(line), std::string::npos) << line;
  }
};

TEST_F(XLoadTest, EachKindOfFileGivesItsModel) {
  // The mesh stands at the top level and is referenced again inside the frame. The expected count
  // stays 1, so following the reference must not load it a second time.
  const std::string sharedMesh =
      std::string(kHeader) + Quads("shared", 1) + "Frame holder {\n{ shared }\n}\n";
  // The header's third value is the bone count. With 0 there, the presence of a skin header alone
  // must not turn the mesh into a skinned one.
  const std::string bonelessSkin =
      std::string(kHeader) + Quads("plain", 1, "XSkinMeshHeader {\n1;\n1;\n0;\n}\n");
  // The box has 4 vertices and 2 triangles on each of its 6 sides: 6 x 4 = 24 vertices and 6 x 2 x
  // 3 = 36 indices. The row with four-sided faces expects the same 36, so each quad must be split
  // into two triangles.
  const LoadCase cases[] = {
      {"a top-level mesh hangs on the root",
       [] { return xwriter::TexturedBox({}); },
       {"MASTER_FRAME"},
       1,
       0,
       {"/box.x {\n",
        "\tMesh { Vertex 24, Index 36, (  -1.000,  -1.000,  -1.000)-(   1.000,   "
        "1.000,   1.000), ",
        "} Frame 1 / Mesh 1 / "},
       {}},
      {"a mesh referenced in a frame adds nothing",
       [&] { return Bytes(sharedMesh); },
       {"MASTER_FRAME", "holder"},
       1,
       0,
       {"} Frame 2 / Mesh 1 / "},
       {}},
      {"a skin without bones is a plain mesh",
       [&] { return Bytes(bonelessSkin); },
       {"MASTER_FRAME"},
       1,
       0,
       {"} Frame 1 / Mesh 1 / "},
       {"SkinnedMesh"}},
      {"the arm, text",
       [] { return xwriter::SkinnedArm({}); },
       kArmFrames,
       1,
       2,
       {"    SkinnedMesh [2 BONE]\n", "-> Find Bone...\n", "} Frame 4 / Mesh 1 / "},
       {}},
      {"the arm, binary with doubles",
       [] {
         // Encoding and number width must not change the outcome: the row expects the frames, mesh
         // count and animation count of the text arm.
         xwriter::Options o;
         o.encoding = xwriter::Encoding::kBinary;
         o.doubles = true;
         return xwriter::SkinnedArm(o);
       },
       kArmFrames,
       1,
       2,
       {"    SkinnedMesh [2 BONE]\n"},
       {}},
      {"an object of an unknown template",
       [] {
         // One unknown object costs the whole file: the root frame is all that remains, and the
         // absence of "} Frame" shows that loading ended before the summary.
         return xwriter::TexturedBox(With([](xwriter::Faults* f) { f->unknownTemplate = true; }));
       },
       {"MASTER_FRAME"},
       0,
       0,
       {kNoFile},
       {"} Frame"}},
      {"a file cut in half",
       [] { return xwriter::SkinnedArm(With([](xwriter::Faults* f) { f->cutData = true; })); },
       {"MASTER_FRAME"},
       0,
       0,
       {kNoFile},
       {}},
      {"a key declaring a value it lacks",
       [] {
         // Only a key is wrong here, yet the arm's frames and mesh are lost too, because the
         // failure comes when the file is opened for enumeration and not when the key is read.
         return xwriter::SkinnedArm(With([](xwriter::Faults* f) { f->nValuesMismatch = true; }));
       },
       {"MASTER_FRAME"},
       0,
       0,
       {kNoFile},
       {}},
      {"a mesh name of 300 bytes",
       [] { return xwriter::TexturedBox(With([](xwriter::Faults* f) { f->longName = true; })); },
       {"MASTER_FRAME"},
       0,
       0,
       {kNoFile},
       {}},
      {"a reference to a missing frame binds nothing",
       [] {
         // Unlike the broken files above, this one still loads in full: both animations are
         // counted although a reference finds no frame.
         return xwriter::SkinnedArm(With([](xwriter::Faults* f) { f->missingReference = true; }));
       },
       kArmFrames,
       1,
       2,
       {"} Frame 4 / Mesh 1 / "},
       {}},
      {"four-sided faces",
       [] { return xwriter::TexturedBox(With([](xwriter::Faults* f) { f->quadFaces = true; })); },
       {"MASTER_FRAME"},
       1,
       0,
       {"\tMesh { Vertex 24, Index 36, "},
       {}},
      {"a face material past the list is refused by D3DX",
       [] {
         // Here the file itself opens, so only the mesh is dropped. The summary is still written
         // and reports one frame and no mesh.
         return xwriter::TexturedBox(
             With([](xwriter::Faults* f) { f->materialIndexOverCount = true; }));
       },
       {"MASTER_FRAME"},
       0,
       0,
       {"    Error : メッシュ [box_mesh] の読み込みに失敗\n", "} Frame 1 / Mesh 0 / "},
       {}},
      {"four influences on a vertex",
       [] {
         return xwriter::SkinnedArm(With([](xwriter::Faults* f) { f->fourInfluences = true; }));
       },
       {"MASTER_FRAME", "arm_root", "arm_upper", "arm_lower", "arm_hand", "arm_finger"},
       1,
       2,
       {"    SkinnedMesh [4 BONE]\n", "    [arm_finger] [0x"},
       {}},
  };
  // Each case writes box.x again and loads it while the earlier models stay in the list. Rows that
  // forbid a text depend on Log() giving only the current load's output, since earlier rows may
  // have logged that text.
  for (const LoadCase& c : cases) {
    const std::string name = Write("box.x", c.file());
    VornModel* model = CreateModel(name.c_str(), nullptr);
    Check(c, model, Log());
  }
}

TEST_F(XLoadTest, MissingFileAndResource) {
  // The file member stays empty because Check never calls it. Even without a file the caller gets
  // a model, holding just its root frame.
  const LoadCase missing{"missing",  {}, {"MASTER_FRAME"}, 0, 0, {"none.x {\n", kNoFile},
                         {"} Frame"}};
  VornModel* model = CreateModel("none.x", nullptr);
  Check(missing, model, Log());

  const std::vector<uint8_t> box = xwriter::TexturedBox({});
  // No file named boxres is written, so the mesh expected below can only come from the resource of
  // type XFILE.
  platform::AddProgramResource("boxres", "XFILE", box.data(), box.size());
  const LoadCase resource{"resource", {}, {"MASTER_FRAME"}, 1, 0, {"} Frame 1 / Mesh 1 / "}, {}};
  model = CreateModel("boxres", nullptr);
  Check(resource, model, Log());
}

// The callback is a bare function pointer without a context argument, so the count lives at
// namespace scope. Set it to 0 before each load that is counted.
uint32_t progressCalls = 0;
uint32_t CountProgress(uint32_t value) {
  EXPECT_EQ(value, 0u);
  return ++progressCalls;
}

TEST_F(XLoadTest, ProgressReachesOnlyTheTopLevelLoop) {
  // Four steps of the creator up to opening the file, two more around the walk, and one before
  // and one after each top-level object; the meshes, materials and textures below them report
  // nothing.
  const std::string text =
      std::string(kHeader) + Quads("first", 1) + "Frame f {\n" + Quads("second", 2) + "}\n";
  progressCalls = 0;
  VornModel* model = CreateModel(Write("two.x", text).c_str(), &CountProgress);
  EXPECT_EQ(model->meshes.GetCount(), 2u);
  // The top-level objects are the mesh "first" and the frame f, giving 4 + 2 + 2 x 2 = 10. The
  // mesh inside f adds no calls.
  EXPECT_EQ(progressCalls, 4u + 2u + 2u * 2u);
  progressCalls = 0;
  CreateModel("none.x", &CountProgress);
  EXPECT_EQ(progressCalls, 4u);
}

TEST_F(XLoadTest, FramesKeepTheirTreeAndMatrices) {
  const std::string text = std::string(kHeader) + "Frame moved {\n" + xtext::Translation(3, 4, 5) +
                           "Frame bare {\n" + Quads("inner", 1) + "}\n}\n" + Quads("top", 1);
  VornModel* model = CreateModel(Write("tree.x", text).c_str(), nullptr);
  ASSERT_EQ(FrameNames(model), (std::vector<std::string>{"MASTER_FRAME", "moved", "bare"}));
  VornFrame* moved = FrameAt(model, 1);
  VornFrame* bare = FrameAt(model, 2);
  EXPECT_EQ(moved->parent, model->rootFrame);
  EXPECT_EQ(bare->parent, moved);
  VornMatrix identity;
  identity.Identity();
  // The frame "bare" has no matrix in the file, so it must get an exact identity; the comparison
  // is byte for byte, without a tolerance.
  EXPECT_EQ(std::memcmp(&bare->localMatrix, &identity, sizeof identity), 0);
  // Get counts rows and columns from 1, and the translation is in row 4, so (4, 1) is x and (4, 3)
  // is z.
  EXPECT_FLOAT_EQ(moved->localMatrix.Get(4, 1), 3.0f);
  EXPECT_FLOAT_EQ(moved->localMatrix.Get(4, 3), 5.0f);
  ASSERT_EQ(model->meshes.GetCount(), 2u);
  // The nested mesh comes before "top" because a frame's contents are loaded in full before the
  // next top-level object.
  EXPECT_STREQ(MeshAt(model, 0)->name, "inner");
  EXPECT_EQ(MeshAt(model, 0)->frame, bare);
  EXPECT_EQ(MeshAt(model, 1)->frame, model->rootFrame);
}

TEST_F(XLoadTest, LongNamesAreCut) {
  // The component accepts names up to 255 bytes; the mesh keeps 63 of them.
  const std::string name(255, 'm');
  VornModel* model = CreateModel(
      Write("long.x", std::string(kHeader) + "Frame " + name + " {\n" + Quads(name, 1) + "}\n")
          .c_str(),
      nullptr);
  ASSERT_EQ(model->meshes.GetCount(), 1u);
  EXPECT_EQ(std::string(FrameAt(model, 1)->name), name);
  EXPECT_EQ(std::string(MeshAt(model, 0)->name), name.substr(0, 63));
}

// An AnimationKey block of the kind with keys (time, values).
std::string Keys(uint32_t type, const std::vector<std::pair<uint32_t, std::vector<double>>>& keys) {
  std::vector<std::string> items;
  for (const auto& [time, values] : keys) {
    // The count written is the real number of values, so a key of the wrong size is still valid
    // text. It passes the parser and reaches the loader's own size check. Time 0 with 1, 2, 3
    // becomes "0;3;", the three values separated by commas, then ";;".
    std::string item = std::to_string(time) + ";" + std::to_string(values.size()) + ";";
    for (size_t i = 0; i < values.size(); ++i)
      item += xtext::F(values[i]) + (i + 1 < values.size() ? "," : ";");
    items.push_back(item + ";");
  }
  return "AnimationKey {\n" + std::to_string(type) + ";\n" + std::to_string(keys.size()) + ";\n" +
         xtext::List(items) + "}\n";
}

TEST_F(XLoadTest, AnimationKeysAndBinding) {
  // The frames are listed as root, twin, other, twin, so indices 1 and 3 share a name. The third
  // animation refers to no frame.
  const std::string text =
      std::string(kHeader) + "Frame twin {\n}\nFrame other {\nFrame twin {\n}\n}\n" +
      "AnimationSet moves {\nAnimation {\n{ twin }\n" +
      // keyType 3 and 5 add nothing.
      Keys(3, {{0, {1, 2, 3}}}) + Keys(5, {{0, {1, 2, 3}}}) +
      // Out of time order, one key of the wrong size between.
      Keys(2, {{60, {1, 2, 3}}, {30, {9, 9, 9, 9}}, {0, {4, 5, 6}}}) +
      // A second block of a kind replaces the first.
      Keys(1, {{0, {7, 7, 7}}}) + Keys(1, {{10, {2, 2, 2}}, {20, {3, 3, 3}}}) +
      Keys(0, {{5, {0.5, 0.1, 0.2, 0.3}}}) +
      Keys(4, {{0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}}, {1, {1, 2, 3}}}) +
      "}\nAnimation {\n{ other }\n}\n" + "Animation {\n" + Keys(2, {{0, {1, 1, 1}}}) + "}\n}\n";
  VornModel* model = CreateModel(Write("keys.x", text).c_str(), nullptr);
  ASSERT_EQ(model->animations.GetCount(), 3u);
  auto* track = static_cast<VornAnimation*>(model->animations.GetTop());
  EXPECT_STREQ(track->name, "twin");
  // Binding goes by name and reaches both frames called twin, which share one track object.
  EXPECT_EQ(FrameAt(model, 1)->animation, track);
  EXPECT_EQ(FrameAt(model, 3)->animation, track);
  EXPECT_EQ(FrameAt(model, 2)->animation, model->animations.GetData(1));
  EXPECT_STREQ(static_cast<VornAnimation*>(model->animations.GetData(2))->name, "");

  // Times 60, 30 and 0 go in. The key at 30 has four values and is dropped, and the other two come
  // out sorted as 0 and 60.
  ASSERT_EQ(track->positionCount, 2u);
  EXPECT_EQ(track->positionKeys[0].time, 0);
  EXPECT_FLOAT_EQ(track->positionKeys[0].value.x, 4.0f);
  EXPECT_EQ(track->positionKeys[1].time, 60);
  EXPECT_FLOAT_EQ(track->positionKeys[1].value.z, 3.0f);
  // Two keys, not three: the block with times 10 and 20 takes the place of the earlier single key
  // instead of adding to it.
  ASSERT_EQ(track->scaleCount, 2u);
  EXPECT_EQ(track->scaleKeys[1].time, 20);
  EXPECT_FLOAT_EQ(track->scaleKeys[1].value.y, 3.0f);
  ASSERT_EQ(track->rotationCount, 1u);
  // The file's w, x, y, z stored as x, y, z, w.
  EXPECT_FLOAT_EQ(track->rotationKeys[0].x, 0.1f);
  EXPECT_FLOAT_EQ(track->rotationKeys[0].z, 0.3f);
  EXPECT_FLOAT_EQ(track->rotationKeys[0].w, 0.5f);
  // The second matrix key has 3 values instead of 16 and is dropped. Element (4, 2) is the 14th
  // value of the first key, 8.
  ASSERT_EQ(track->matrixCount, 1u);
  EXPECT_FLOAT_EQ(track->matrixKeys[0].matrix.Get(4, 2), 8.0f);
}

// The arm member prepares one failure just before the load. The other members give what must
// survive it: the number of frames, the names of the meshes left in order, and a log line.
struct FailureCase {
  const char* what;
  std::function<void()> arm;
  const char* file;  // "two": two top-level meshes; "arm": the skinned arm
  uint32_t frames;
  std::vector<std::string> meshes;  // the names left
  std::string line;
};

TEST_F(XLoadTest, FailuresLeaveTheModelThePartsThatLoaded) {
  using platform::testing::FailNextMeshCall;
  using platform::testing::MeshCall;
  const std::string two = std::string(kHeader) + Quads("first", 1) + Quads("second", 1);
  const std::vector<std::string> both = {"first", "second"};
  const std::vector<std::string> secondOnly = {"second"};
  // An armed mesh failure strikes one call. In the file with two meshes it therefore costs "first"
  // while "second" still loads, whereas the arm keeps its 4 frames but loses its only mesh. The
  // first three rows fail before the file is opened and leave only the root.
  const FailureCase cases[] = {
      {"component missing",
       [] { platform::testing::FailNextDirectXFileCreate(REGDB_E_CLASSNOTREG); },
       "two",
       1,
       {},
       "ERROR Xファイルインスタンスの作成に失敗\n"},
      {"standard templates",
       [] { platform::testing::FailRegisterTemplates(1, E_FAIL); },
       "two",
       1,
       {},
       "ERROR D3DRMテンプレートの登録に失敗\n"},
      {"skinning templates",
       [] { platform::testing::FailRegisterTemplates(2, E_FAIL); },
       "two",
       1,
       {},
       "ERROR D3D8テンプレートの登録に失敗\n"},
      {"original mesh", [] { FailNextMeshCall(MeshCall::kGetOriginalMesh, E_FAIL); }, "two", 1,
       secondOnly, "ERROR Failed GetOriginalMesh\n    Error : メッシュ [first] の読み込みに失敗\n"},
      {"clone", [] { FailNextMeshCall(MeshCall::kCloneMeshFVF, E_FAIL); }, "two", 1, secondOnly,
       "ERROR Failed CloneMeshFVF\n"},
      {"optimize", [] { FailNextMeshCall(MeshCall::kOptimize, E_FAIL); }, "two", 1, secondOnly,
       "ERROR Failed Optimize\n"},
      {"attribute table", [] { FailNextMeshCall(MeshCall::kGetAttributeTable, E_FAIL); }, "two", 1,
       secondOnly, "ERROR Failed GetAttributeTable\n"},
      {"skin mesh load", [] { FailNextMeshCall(MeshCall::kLoadSkinMeshFromXof, E_FAIL); }, "two", 1,
       secondOnly, "    Error : メッシュ [first] の読み込みに失敗\n"},
      {"indexed blended mesh",
       [] { FailNextMeshCall(MeshCall::kConvertToIndexedBlendedMesh, E_FAIL); },
       "arm",
       4,
       {},
       "    Error : メッシュ [arm_mesh] の読み込みに失敗\n"},
  };
  const std::string twoName = Write("two.x", two);
  const std::string armName = Write("arm.x", xwriter::SkinnedArm({}));
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous row armed, so a failure that was not used up cannot strike this
    // load.
    ResetControls();
    c.arm();
    VornModel* model =
        CreateModel((std::string(c.file) == "arm" ? armName : twoName).c_str(), nullptr);
    const std::string log = Log();
    EXPECT_EQ(model->frames.GetCount(), c.frames);
    std::vector<std::string> names;
    for (VornObject* o = model->meshes.GetTop(); o; o = o->GetNext())
      names.push_back(static_cast<VornMesh*>(o)->name);
    EXPECT_EQ(names, c.meshes);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // Only a model that got as far as the file reports its summary.
    EXPECT_EQ(log.find("} Frame") != std::string::npos, c.frames > 1 || !c.meshes.empty());
  }
  ResetControls();
  // With nothing armed the same file gives both meshes, which shows that the losses above came
  // from the armed failures.
  EXPECT_EQ(CreateModel(twoName.c_str(), nullptr)->meshes.GetCount(), both.size());
}

TEST_F(XLoadTest, SkinningTemplatesRegisterAsOneLine) {
  // The size passed to RegisterTemplates leaves out the terminating zero, so it must equal strlen.
  // Editing the template text means updating both numbers.
  EXPECT_EQ(kVornSkinTemplateBytes, 484u);
  EXPECT_EQ(std::strlen(kVornSkinTemplates), 484u);
  EXPECT_EQ(std::string(kVornSkinTemplates, 16), "xof 0303txt 0032");
  EXPECT_EQ(std::string(kVornSkinTemplates).find('\n'), std::string::npos);

  // They build on the standard set (Matrix4x4).
  IDirectXFile* component = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_CDirectXFile, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectXFile,
                             reinterpret_cast<void**>(&component)),
            S_OK);
  // The order matters: the skinning templates use Matrix4x4 from the standard set, so that set
  // must be registered on this new component first.
  ASSERT_EQ(component->RegisterTemplates(const_cast<unsigned char*>(D3DRM_XTEMPLATES),
                                         D3DRM_XTEMPLATE_BYTES),
            S_OK);
  EXPECT_EQ(
      component->RegisterTemplates(const_cast<char*>(kVornSkinTemplates), kVornSkinTemplateBytes),
      S_OK);
  // Objects of the three templates now parse without the file declaring them.
  const std::string text =
      std::string(kHeader) +
      "XSkinMeshHeader {\n1;\n2;\n3;\n}\nVertexDuplicationIndices {\n1;\n1;\n0;\n}\n"
      "SkinWeights {\n\"bone\";\n1;\n0;\n1.0;\n"
      "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n}\n";
  platform::AddProgramResource("skinobjects", "XFILE", text.data(), text.size());
  // A null module means the running program, where the resource was just added under this name and
  // type.
  DXFILELOADRESOURCE source{nullptr, "skinobjects", "XFILE"};
  IDirectXFileEnumObject* objects = nullptr;
  // EXPECT is used rather than ASSERT so that a failure still reaches the releases below; the
  // enumerator then stays null and is skipped.
  EXPECT_EQ(component->CreateEnumObject(&source, DXFILELOAD_FROMRESOURCE, &objects), S_OK);
  if (objects) objects->Release();
  component->Release();
}

}  // namespace
