#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& DestroyLog() {
  static std::vector<std::string> log;
  return log;
}

// A module object as the engine's creators make them: constructed linked into a list.
class TestObject : public VornObject {
 public:
  TestObject(std::string name, VornObjectList* list, bool atTop = false) : name_(std::move(name)) {
    if (list != nullptr) {
      if (atTop) {
        list->InsertTop(this);
      } else {
        list->InsertEnd(this);
      }
    }
  }
  ~TestObject() override {
    DestroyLog().push_back(name_);
    if (held_ != nullptr) {
      held_->Release();
    }
  }
  // The object keeps a reference of its own on another object and drops it when destroyed.
  void Hold(VornObject* other) { held_ = other; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  VornObject* held_ = nullptr;
};

std::string Names(const VornObjectList& list) {
  std::string out;
  for (VornObject* o = list.GetTop(); o != nullptr; o = o->GetNext()) {
    out += static_cast<TestObject*>(o)->name();
  }
  return out;
}

// Walks the list both ways and checks count, ends and owner links against each other.
void ExpectConsistent(const VornObjectList& list) {
  uint32_t forward = 0;
  VornObject* last = nullptr;
  for (VornObject* o = list.GetTop(); o != nullptr; o = o->GetNext()) {
    EXPECT_EQ(o->GetOwnerList(), &list);
    EXPECT_EQ(o->GetPrev(), last);
    last = o;
    ++forward;
  }
  EXPECT_EQ(last, list.GetEnd());
  EXPECT_EQ(forward, list.GetCount());
  EXPECT_EQ(list.GetTop() == nullptr, list.GetCount() == 0);
  EXPECT_EQ(list.GetEnd() == nullptr, list.GetCount() == 0);
}

// A module list is a static built before any initialiser runs.
constinit VornObjectList staticList;

class ObjectListTest : public ::testing::Test {
 protected:
  void SetUp() override { DestroyLog().clear(); }
};

TEST_F(ObjectListTest, InsertLinksAtEitherEndAndMovesBetweenLists) {
  VornObjectList a;
  VornObjectList b;
  auto* x = new TestObject("x", &a);
  auto* y = new TestObject("y", &a);
  auto* z = new TestObject("z", &a, /*atTop=*/true);
  EXPECT_EQ(Names(a), "zxy");
  EXPECT_EQ(x->GetRefCount(), 1u);

  struct Step {
    const char* what;
    VornObjectList* target;
    VornObject* object;
    bool top;
    const char* a;
    const char* b;
  };
  // clang-format off
  const Step steps[] = {
      {"own tail to own head", &a, y, true, "yzx", ""},
      {"own head to own head", &a, y, true, "yzx", ""},
      {"middle to own tail", &a, z, false, "yxz", ""},
      {"head to other list", &b, y, false, "xz", "y"},
      {"tail to other head", &b, z, true, "x", "zy"},
      {"last one leaves", &b, x, false, "", "zyx"},
  };
  // clang-format on
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.top) {
      s.target->InsertTop(s.object);
    } else {
      s.target->InsertEnd(s.object);
    }
    EXPECT_EQ(Names(a), s.a);
    EXPECT_EQ(Names(b), s.b);
    ExpectConsistent(a);
    ExpectConsistent(b);
  }
  b.ReleaseAll();
  EXPECT_EQ(DestroyLog(), (std::vector<std::string>{"z", "y", "x"}));
}

TEST_F(ObjectListTest, GetDataCountsFromTheHead) {
  VornObjectList list;
  EXPECT_EQ(list.GetData(0), nullptr);
  auto* p = new TestObject("p", &list);
  auto* q = new TestObject("q", &list);
  auto* r = new TestObject("r", &list);
  EXPECT_EQ(list.GetData(0), p);
  EXPECT_EQ(list.GetData(1), q);
  EXPECT_EQ(list.GetData(2), r);
  EXPECT_EQ(list.GetData(2), list.GetEnd());
  EXPECT_EQ(list.GetData(3), nullptr);
  EXPECT_EQ(list.GetData(0xFFFFFFFFu), nullptr);
}

TEST_F(ObjectListTest, EraseUnlinksFromAnyPositionAndIgnoresForeignObjects) {
  VornObjectList list;
  VornObjectList other;
  auto* a = new TestObject("a", &list);
  auto* b = new TestObject("b", &list);
  auto* c = new TestObject("c", &list);
  auto* d = new TestObject("d", &list);
  auto* stranger = new TestObject("s", &other);

  list.Erase(stranger);  // not ours: nothing happens to either list
  EXPECT_EQ(list.GetCount(), 4u);
  EXPECT_EQ(stranger->GetOwnerList(), &other);

  list.Erase(b);  // middle
  EXPECT_EQ(Names(list), "acd");
  list.Erase(a);  // head
  EXPECT_EQ(Names(list), "cd");
  list.Erase(d);  // tail
  EXPECT_EQ(Names(list), "c");
  list.Erase(c);  // only one
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetTop(), nullptr);
  EXPECT_EQ(list.GetEnd(), nullptr);
  list.Erase(c);  // twice: still no count wrap
  EXPECT_EQ(list.GetCount(), 0u);
  for (VornObject* o : {static_cast<VornObject*>(a), static_cast<VornObject*>(b),
                        static_cast<VornObject*>(c), static_cast<VornObject*>(d)}) {
    EXPECT_EQ(o->GetOwnerList(), nullptr);
    EXPECT_EQ(o->Release(), 0);
  }
  EXPECT_EQ(DestroyLog().size(), 4u);
  ExpectConsistent(other);
}

TEST_F(ObjectListTest, ReleaseCountsDownAndTheLastReleaseDestroysAndUnlinks) {
  VornObjectList list;
  auto* keep = new TestObject("k", &list);
  auto* obj = new TestObject("o", &list);
  obj->AddRef();
  obj->AddRef();
  EXPECT_EQ(obj->Release(), 2);
  EXPECT_EQ(obj->Release(), 1);
  EXPECT_TRUE(DestroyLog().empty());
  EXPECT_EQ(obj->Release(), 0);
  EXPECT_EQ(DestroyLog(), std::vector<std::string>{"o"});
  EXPECT_EQ(Names(list), "k");
  ExpectConsistent(list);
  keep->Release();
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(ObjectListTest, ReleaseDuringDestructionDoesNotUnderflow) {
  // An object whose destructor (indirectly) releases itself again finds a count of 0.
  static int32_t seen = 12345;
  class SelfReleasing : public VornObject {
   public:
    ~SelfReleasing() override { seen = Release(); }
  };
  auto* o = new SelfReleasing;
  EXPECT_EQ(o->Release(), 0);
  EXPECT_EQ(seen, 0);
}

TEST_F(ObjectListTest, ReleaseAllReleasesFromTheHeadAndDetachesSurvivors) {
  VornObjectList list;
  new TestObject("a", &list);
  auto* b = new TestObject("b", &list);
  new TestObject("c", &list);
  auto* d = new TestObject("d", &list);
  b->AddRef();
  d->AddRef();

  list.ReleaseAll();
  EXPECT_EQ(DestroyLog(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetTop(), nullptr);
  EXPECT_EQ(list.GetEnd(), nullptr);
  EXPECT_EQ(b->GetRefCount(), 1u);
  EXPECT_EQ(b->GetOwnerList(), nullptr);
  EXPECT_EQ(d->GetOwnerList(), nullptr);

  // The emptied list is used again; the survivors' last releases leave it alone.
  auto* e = new TestObject("e", &list);
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(d->Release(), 0);
  EXPECT_EQ(Names(list), "e");
  ExpectConsistent(list);
  list.ReleaseAll();
  EXPECT_EQ(DestroyLog(), (std::vector<std::string>{"a", "c", "b", "d", "e"}));
  (void)e;
}

TEST_F(ObjectListTest, ReleaseAllSurvivesDestructorsThatReleaseTheirNeighbours) {
  // "a" owns the only reference to "b", the next object: destroying "a" destroys "b" during the
  // walk, and the walk must not step onto it afterwards.
  VornObjectList list;
  auto* a = new TestObject("a", &list);
  auto* b = new TestObject("b", &list);
  new TestObject("c", &list);
  a->Hold(b);
  list.ReleaseAll();
  EXPECT_EQ(DestroyLog(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(ObjectListTest, InitForgetsWithoutTouchingAndTheDestructorReleases) {
  auto* kept = new TestObject("kept", nullptr);
  {
    VornObjectList list;
    new TestObject("x", &list);
    new TestObject("y", &list);
    list.InsertTop(kept);
    kept->AddRef();
  }
  EXPECT_EQ(DestroyLog(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(kept->GetOwnerList(), nullptr);
  EXPECT_EQ(kept->Release(), 0);

  VornObjectList list;
  auto* z = new TestObject("z", &list);
  list.Init();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(z->GetRefCount(), 1u);
  staticList.InsertEnd(z);  // the forgotten object can join another list
  EXPECT_EQ(staticList.GetCount(), 1u);
  staticList.ReleaseAll();
  EXPECT_EQ(DestroyLog().back(), "z");
}

// A module's static list releases whatever is still listed when the program exits.
constinit VornObjectList exitList;

class ReportsAtExit : public VornObject {
 public:
  ~ReportsAtExit() override { std::fputs("released at exit\n", stderr); }
};

TEST(ObjectListExitTest, StaticListReleasesItsObjectsAtExit) {
  EXPECT_EXIT(
      {
        exitList.InsertEnd(new ReportsAtExit);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "released at exit");
}

}  // namespace
