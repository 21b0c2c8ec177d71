// LoadScene: what a file builds (layers, surfaces, shared textures, items, channels, parents)
// and logs, and every damaged layout stopping with its line and the scene as far as it got.
#include <string>
#include <vector>

#include "scene_fixture.h"

namespace {

// Builds a small scene description in memory, has the fixture write it as a ZSF file and load it,
// and compares the scene object and the log text with what the description should give. Sample()
// is the common start: the first test loads it unchanged, the others alter a copy or the way it is
// loaded. Log() returns just the text added since the previous call, so a call whose result is
// dropped clears the ground for the next check. Scenes are released inside the tests, while the
// modules are still running.
const float kMin[3] = {-1, -1, -1}, kMax[3] = {1, 1, 1};

// One model "box" of one layer with three surfaces (one empty) on two names of one texture; a
// camera item; "box" under the camera, "empty" (no model) and "child" of "empty".
zsfwriter::Scene Sample() {
  zsfwriter::Scene s;
  zsfwriter::Layer box = zsfwriter::Box(kMin, kMax, 0xFFFFFFFF, "wall");
  // The ranges split the box's 36 indices as 18 + 0 + 18, so the empty second surface and the
  // third both start at 18.
  box.surfaces = {{"wall", 0, 18}, {"wall", 18, 0}, {"wall", 18, 18}};
  s.models.push_back({"box", {box}, {}});
  s.name = "sample";
  s.firstFrame = 3, s.lastFrame = 90, s.frameValueA = 11, s.frameValueB = 12;
  s.fovA = 0.5f, s.fovB = 1.0f, s.aspect = 1.5f;
  s.camera.name = "camera";
  zsfwriter::Item a, b, c;
  // Kind 3 selects the camera item and ignores the number. There is no item 7 among the three, so
  // a load that used the number could not pass the parent check.
  a.name = "box", a.parentKind = 3, a.parentNumber = 7;
  b.name = "empty";
  // Kind 1 with number 1 means index 1 of s.items, which is "empty". Reordering that list changes
  // the parent.
  c.name = "child", c.parentKind = 1, c.parentNumber = 1;
  c.channels[0] = zsfwriter::Linear({{0, 1}, {10, 2}}, 2, 3);
  s.items = {a, b, c};
  return s;
}

// Counts from 0 in file order. The cast is unchecked, so n must be below items.GetCount().
VornSceneItem* ItemAt(VornScene* scene, uint32_t n) {
  return static_cast<VornSceneItem*>(scene->items.GetData(n));
}

TEST_F(SceneTest, LoadBuildsLayersSurfacesTexturesItemsAndParents) {
  StartScenes();
  Archive("wall", Picture(4, 4, [](uint32_t, uint32_t) { return 0xFF808080u; }));
  VornScene* scene = Load(Sample());
  ASSERT_NE(scene, nullptr);
  // A newly loaded scene goes to the end of the module's list.
  EXPECT_EQ(VornScene::List().GetEnd(), scene);
  EXPECT_EQ(scene->textureArchive, dir_.File("pictures.dat"));
  ASSERT_EQ(scene->layers.GetCount(), 1u);
  auto* layer = static_cast<VornSceneLayer*>(scene->layers.GetTop());
  EXPECT_STREQ(layer->modelName, "box");
  EXPECT_EQ(layer->vertexCount, 24);
  // 12 triangles of three indices each.
  EXPECT_EQ(layer->indexCount, 36);
  EXPECT_NE(layer->vertexBuffer, nullptr);
  EXPECT_NE(layer->indexBuffer, nullptr);
  // The empty surface is logged but not made; both others share one texture, loaded once.
  ASSERT_EQ(layer->surfaces.GetCount(), 2u);
  ASSERT_EQ(scene->textures.GetCount(), 1u);
  auto* first = static_cast<VornSceneSurface*>(layer->surfaces.GetTop());
  auto* second = static_cast<VornSceneSurface*>(layer->surfaces.GetEnd());
  EXPECT_EQ(first->texture, second->texture);
  EXPECT_TRUE(first->texture->IsValid());
  // Surfaces keep the file's order with the empty one left out, so the last one made is the file's
  // third.
  EXPECT_EQ(second->firstIndex, 18);
  EXPECT_EQ(second->indexCount, 18);

  EXPECT_EQ(scene->GetFirstFrame(), 3);
  EXPECT_EQ(scene->GetLastFrame(), 90);
  // The second frame value, frameValueB in the sample; the first is read from its field below.
  EXPECT_EQ(scene->GetFrameParam(), 12);
  EXPECT_EQ(scene->frameValueA, 11);
  ASSERT_NE(scene->cameraItem, nullptr);
  EXPECT_STREQ(scene->cameraItem->name, "camera");
  EXPECT_EQ(scene->cameraItem->layer, nullptr);
  ASSERT_EQ(scene->items.GetCount(), 3u);
  EXPECT_EQ(ItemAt(scene, 0)->layer, layer);
  EXPECT_EQ(ItemAt(scene, 0)->parent, scene->cameraItem);  // kind 3, whatever the number
  EXPECT_EQ(ItemAt(scene, 1)->layer, nullptr);
  EXPECT_EQ(ItemAt(scene, 1)->parent, nullptr);
  EXPECT_EQ(ItemAt(scene, 2)->parent, ItemAt(scene, 1));  // an item without a layer as parent
  EXPECT_EQ(scene->cameraItem->parent, nullptr);          // kind 0, number -1
  EXPECT_EQ(ItemAt(scene, 2)->channels[0].GetKeyCount(), 2);
  EXPECT_EQ(ItemAt(scene, 2)->channels[1].GetKeyCount(), 0);
  // Frame 15 lies 5 past the last key at 10, so the value swings back to that of frame 5, halfway
  // between 1 and 2.
  EXPECT_FLOAT_EQ(ItemAt(scene, 2)->channels[0].Evaluate(15, 0), 1.5f);  // oscillating after
  EXPECT_EQ(scene->GetItem(3, -1), scene->cameraItem);
  // Kind 1 does use the number: valid indices here are 0 to 2, and -1 and 3 on either side give
  // null.
  EXPECT_EQ(scene->GetItem(1, -1), nullptr);
  EXPECT_EQ(scene->GetItem(1, 3), nullptr);
  EXPECT_EQ(scene->FindLayer("box"), layer);
  // Layers are found by model name, and the comparison respects case.
  EXPECT_EQ(scene->FindLayer("Box"), nullptr);

  const std::string log = Log();
  // The ID is an address that differs from run to run, so it is taken from the log itself: "[0x",
  // eight hex digits and "]" make 12 characters.
  const std::string id = log.substr(log.find("[0x"), 12);
  const std::vector<std::string> lines = {
      "○ LoadScene ID " + id + " / Model [1] {\n",
      "    [box] / Layer [1] {\n",
      "      Vertex {\n        { Vertex [24], Polygon [12], Surface [3] }\n      }\n"
      "      Material {\n          { [0] -> [18], [wall] }\n          -> ",
      "          { [18] -> [0], [wall] }\n          { [18] -> [18], [wall] }\n      }\n    }\n"
      "} Load Scene Data [sample] {\n    Frame [3] -> [90]\n"
      "    Camera Fov(0.500, 1.000), Aspect 1.500\n"
      "    { [camera] ParentItem [0] ParentNo [-1] }\n       { Channnel 0 { Keys [0] } }\n",
      "       { Channnel 8 { Keys [0] } }\n    { [box] ParentItem [3] ParentNo [7] }\n",
      "    { [child] ParentItem [1] ParentNo [1] }\n       { Channnel 0 { Keys [2] } }\n",
      "       { Channnel 8 { Keys [0] } }\n}\n"};
  size_t at = 0;
  for (const std::string& line : lines) {
    // Each search starts where the previous match ended, so the pieces must appear in this order,
    // while other lines, such as the texture's, may stand between them.
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n---\n" << log;
    at = found + line.size();
  }
  // The last piece must also end the log; nothing may follow the closing brace.
  EXPECT_EQ(at, log.size());
  EXPECT_EQ(log.find("CreateTexture"), log.rfind("CreateTexture"));  // one texture load

  scene->Release();
  EXPECT_EQ(VornScene::List().GetCount(), 0u);
  // The texture goes with its holder, before the scene's own line.
  const std::string release = Log();
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test.
  EXPECT_EQ(release.rfind("● ReleaseTexture", 0), 0u) << release;
  // Everything after the first line must be the scene's line, which also shows that just one
  // texture was released.
  EXPECT_EQ(release.substr(release.find('\n') + 1), "● ReleaseScene ID " + id + "\n");
}

TEST_F(SceneTest, DamagedFilesStopWithTheirLineAndKeepWhatWasBuilt) {
  StartScenes();
  const std::string bad = "ERROR : 正しいZSFファイルではありません\n}\n";
  const std::string version = "ERROR : 正しいバージョンではありません\n}\n";
  const size_t whole = zsfwriter::Bytes(Sample()).size();
  // Bytes of the file up to the end of the model: 112 bytes before the vertices, 24 vertices of 24
  // bytes, 36 two-byte indices and three surfaces of 72 bytes, 976 in all. A change of the
  // sample's box or of the layout must be carried over here, or the cuts land in another part.
  const size_t modelPart = 8 + 68 + 36 + 24 * 24 + 36 * 2 + 3 * 72;
  struct Case {
    const char* what;
    void (*damage)(zsfwriter::Scene*);
    // Length to which the written file is cut; SIZE_MAX keeps it whole.
    size_t cut;
    // Refers to one of the two strings above, which must therefore outlive the table.
    const std::string& line;
    // A layer is kept once its vertices and indices have passed: a bad index leaves 0, a bad
    // surface leaves 1.
    uint32_t layers;
    // The camera item is made after the scene header and the item count are accepted, and before
    // the items.
    bool camera;
    // An item counts once its name has passed, before its channels are read: a bad name in item 0
    // leaves 0, a bad key count in item 1 leaves 2.
    uint32_t items;
  } cases[] = {
      {"model magic", [](zsfwriter::Scene* s) { s->modelMagic = "ZMX"; }, SIZE_MAX, bad, 0, false,
       0},
      {"scene magic", [](zsfwriter::Scene* s) { s->sceneMagic = "ZSF"; }, SIZE_MAX, bad, 1, false,
       0},
      {"version", [](zsfwriter::Scene* s) { s->version = 0x20000; }, SIZE_MAX, version, 1, false,
       0},
      {"file cut in the vertices", [](zsfwriter::Scene*) {}, 8 + 68 + 36 + 100, bad, 0, false, 0},
      {"file cut in the scene header", [](zsfwriter::Scene*) {}, modelPart + 40, bad, 1, false, 0},
      {"file cut in the last item", [](zsfwriter::Scene*) {}, whole - 10, bad, 1, true, 3},
      {"negative model count", [](zsfwriter::Scene* s) { s->modelCountField = -1; }, SIZE_MAX, bad,
       0, false, 0},
      {"huge vertex count",
       [](zsfwriter::Scene* s) { s->models[0].layers[0].vertexCountField = 0x7FFFFFFF; }, SIZE_MAX,
       bad, 0, false, 0},
      {"negative surface count",
       [](zsfwriter::Scene* s) { s->models[0].layers[0].surfaceCountField = -3; }, SIZE_MAX, bad, 1,
       false, 0},
      {"huge item count", [](zsfwriter::Scene* s) { s->itemCountField = 0x7FFFFFFF; }, SIZE_MAX,
       bad, 1, false, 0},
      {"negative key count",
       [](zsfwriter::Scene* s) { s->items[1].channels[4].keyCountField = -2; }, SIZE_MAX, bad, 1,
       true, 2},
      {"index past the vertices",
       [](zsfwriter::Scene* s) { s->models[0].layers[0].indices[5] = 24; }, SIZE_MAX, bad, 0, false,
       0},
      {"surface past the indices",
       [](zsfwriter::Scene* s) { s->models[0].layers[0].surfaces[2].indexCount = 21; }, SIZE_MAX,
       bad, 1, false, 0},
      {"surface before the indices",
       [](zsfwriter::Scene* s) { s->models[0].layers[0].surfaces[0].firstIndex = -3; }, SIZE_MAX,
       bad, 1, false, 0},
      {"model name without terminator",
       [](zsfwriter::Scene* s) { s->models[0].name = std::string(64, 'm'); }, SIZE_MAX, bad, 0,
       false, 0},
      {"texture name without terminator",
       [](zsfwriter::Scene* s) {
         s->models[0].layers[0].surfaces[1].texture = std::string(70, 't');
       },
       SIZE_MAX, bad, 1, false, 0},
      {"item name without terminator",
       [](zsfwriter::Scene* s) { s->items[0].name = std::string(64, 'i'); }, SIZE_MAX, bad, 1, true,
       0},
      {"scene name without terminator", [](zsfwriter::Scene* s) { s->name = std::string(64, 's'); },
       SIZE_MAX, bad, 1, false, 0},
  };
  for (const Case& c : cases) {
    zsfwriter::Scene s = Sample();
    c.damage(&s);
    VornScene* scene = Load(s, "", c.cut);
    ASSERT_NE(scene, nullptr) << c.what;
    const std::string log = Log();
    // Without this check a shorter log would make the unsigned subtraction below wrap around.
    ASSERT_GE(log.size(), c.line.size()) << c.what;
    EXPECT_EQ(log.substr(log.size() - c.line.size()), c.line) << c.what << "\n" << log;
    EXPECT_EQ(scene->layers.GetCount(), c.layers) << c.what;
    EXPECT_EQ(scene->cameraItem != nullptr, c.camera) << c.what;
    EXPECT_EQ(scene->items.GetCount(), c.items) << c.what;
    // Whatever was built can be updated and drawn (a scene without a camera item does nothing).
    scene->Update(5);
    scene->DrawLayer();
    scene->Release();
  }

  const std::string nothing = dir_.File("nothing.zsf");
  // Calls LoadScene directly because Load() would write the file first. A file that cannot be read
  // still gives a scene object, which must be released.
  VornScene* missing = LoadScene(nothing.c_str(), nullptr);
  ASSERT_NE(missing, nullptr);
  EXPECT_NE(Log().find("ERROR : ファイル[" + nothing + "]が読めません\n}\n"), std::string::npos);
  missing->Release();
  Log();

  // An archive name that does not fit the scene's 64 bytes: the log names it and says why.
  const std::string tooLong(64, 'a');
  // 64 characters need 65 bytes with the terminator, one more than the field holds.
  VornScene* longArchive = Load(Sample(), tooLong.c_str());
  const std::string log = Log();
  EXPECT_NE(
      log.find("ERROR : テクスチャアーカイブ名[" + tooLong + "]が長すぎます (63 バイトまで)\n}\n"),
      std::string::npos);
  EXPECT_EQ(log.find(bad), std::string::npos);
  // The name is refused whole, not cut to fit, and no layer is built.
  EXPECT_STREQ(longArchive->textureArchive, "");
  EXPECT_EQ(longArchive->layers.GetCount(), 0u);
  longArchive->Release();
}

TEST_F(SceneTest, ParentCyclesAreBrokenAtLoad) {
  StartScenes();
  zsfwriter::Scene s = Sample();
  s.items[0].parentKind = 1, s.items[0].parentNumber = 0;  // itself
  s.items[1].parentNumber = 2;                             // 1 -> 2 -> 1
  s.camera.parentKind = 3;                                 // the camera under itself
  VornScene* scene = Load(s);
  EXPECT_EQ(ItemAt(scene, 0)->parent, nullptr);
  EXPECT_EQ(scene->cameraItem->parent, nullptr);
  // True when exactly one of the two parents is null; which of them it is does not matter here.
  const bool oneCut =
      (ItemAt(scene, 1)->parent == nullptr) != (ItemAt(scene, 2)->parent == nullptr);
  EXPECT_TRUE(oneCut);
  scene->Update(1);  // every walk up ends
  scene->Release();
}

}  // namespace
