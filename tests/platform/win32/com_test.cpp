// The component core: entering per thread, creating registered classes, reference counts.
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

// Registers a small class with two interfaces and drives it through the component calls. Creation
// goes from CoCreateInstance to MakeCounter, which makes a Counter and passes it to HandOut for
// the interface asked for. Creation requires that the calling thread has entered with
// CoInitialize, so the later tests hold an Entered while they work. A count of live objects shows
// whether the references were balanced.
DEFINE_GUID(CLSID_TestCounter, 0x6a1f0c3e, 0x52b7, 0x4d19, 0x9e, 0x41, 0x0b, 0x7c, 0x22, 0x5d, 0xe8,
            0x13);
// Differs from the registered class only in its last byte, so a lookup that compares less than the
// whole GUID would find the wrong class.
DEFINE_GUID(CLSID_NeverRegistered, 0x6a1f0c3e, 0x52b7, 0x4d19, 0x9e, 0x41, 0x0b, 0x7c, 0x22, 0x5d,
            0xe8, 0x14);
DEFINE_GUID(IID_ITestCounter, 0x1d3c9b20, 0x7f11, 0x4a8e, 0xb6, 0x02, 0x55, 0x90, 0x3e, 0x1a, 0x77,
            0xc0);
DEFINE_GUID(IID_ITestName, 0x1d3c9b20, 0x7f11, 0x4a8e, 0xb6, 0x02, 0x55, 0x90, 0x3e, 0x1a, 0x77,
            0xc1);
// An identifier that Counter does not answer, one step away in its last byte from the two that it
// does.
DEFINE_GUID(IID_ITestMissing, 0x1d3c9b20, 0x7f11, 0x4a8e, 0xb6, 0x02, 0x55, 0x90, 0x3e, 0x1a, 0x77,
            0xc2);

struct ITestCounter : IUnknown {
  virtual int Next() = 0;
};
struct ITestName : IUnknown {
  virtual const char* Name() = 0;
};

// Raised and lowered by Counter's constructor and destructor. It must be back at 0 when a test
// ends, or the next test's counts would be off.
int g_live_counters = 0;

class Counter final : public platform::ComObject<ITestCounter, ITestName> {
 public:
  Counter() { ++g_live_counters; }
  ~Counter() override { --g_live_counters; }
  int Next() override { return ++value_; }
  const char* Name() override { return "counter"; }

 protected:
  // Each cast matters. Counter has two interface bases with their own function tables, and once
  // the pointer has become void* it can no longer be adjusted, so it must already point at the
  // right base. IID_IUnknown is not answered here and is left to ComObject.
  void* FindInterface(REFIID iid) override {
    if (iid == IID_ITestCounter) return static_cast<ITestCounter*>(this);
    if (iid == IID_ITestName) return static_cast<ITestName*>(this);
    return nullptr;
  }

 private:
  int value_ = 0;
};

// Takes no reference of its own. A created object ends up with one reference, the caller's, and
// one that lacks the interface must not survive; the failure test checks that through the live
// count.
HRESULT MakeCounter(REFIID iid, void** object) {
  return platform::HandOut(static_cast<ITestCounter*>(new Counter), iid, object);
}

// Registered from a static initialiser, as the platform's back ends do.
const bool kRegistered = (platform::RegisterComClass(CLSID_TestCounter, MakeCounter), true);

// Enters on construction and leaves once on destruction.
struct Entered {
  Entered() { CoInitialize(nullptr); }
  ~Entered() { CoUninitialize(); }
};

TEST(Com, co_initialize_nests_per_thread) {
  ASSERT_TRUE(kRegistered);
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ITestCounter, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE still counts as an entry and needs its own CoUninitialize, so the single leave below
  // does not end the thread's use.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  // Still entered once: creation works.
  ASSERT_EQ(
      CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object),
      S_OK);
  // Released before the thread leaves for the last time.
  static_cast<ITestCounter*>(object)->Release();
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ITestCounter, &object),
            CO_E_NOTINITIALIZED);
  CoUninitialize();  // one too many: ignored
  // S_OK, not S_FALSE, shows that this is a first entry again: the extra leave did not upset the
  // count.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
  // The reserved argument must be null. The refused call is not an entry, so no leave follows.
  EXPECT_EQ(CoInitialize(reinterpret_cast<void*>(1)), E_INVALIDARG);
}

TEST(Com, co_create_instance_of_registered_class_answers_its_interfaces) {
  Entered entered;
  ITestCounter* counter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ITestCounter,
                             reinterpret_cast<void**>(&counter)),
            S_OK);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(g_live_counters, 1);
  EXPECT_EQ(counter->Next(), 1);

  ITestName* name = nullptr;
  ASSERT_EQ(counter->QueryInterface(IID_ITestName, reinterpret_cast<void**>(&name)), S_OK);
  EXPECT_STREQ(name->Name(), "counter");
  IUnknown* from_counter = nullptr;
  IUnknown* from_name = nullptr;
  // Asked through both interfaces. The two base pointers may differ, so comparing IUnknown
  // pointers is the way to tell whether they are one object.
  counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&from_counter));
  name->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&from_name));
  EXPECT_EQ(from_counter, from_name) << "one identity whichever interface is asked";
  void* missing = reinterpret_cast<void*>(1);
  EXPECT_EQ(counter->QueryInterface(IID_ITestMissing, &missing), E_NOINTERFACE);
  // The marker value has been replaced, so a failed query clears its output. It adds no reference
  // either, as the counts below show.
  EXPECT_EQ(missing, nullptr);

  // Five references now (counter, name, two identities... each QueryInterface added one).
  EXPECT_EQ(from_counter->Release(), 3u);
  // Creation gave one reference and the three successful queries one each. The releases therefore
  // count down 3, 2, 1, 0, whichever interface they go through.
  EXPECT_EQ(from_name->Release(), 2u);
  EXPECT_EQ(name->Release(), 1u);
  // One reference is left and the object is still alive; it goes with the last release below.
  EXPECT_EQ(g_live_counters, 1);
  EXPECT_EQ(counter->Release(), 0u);
  EXPECT_EQ(g_live_counters, 0);
}

TEST(Com, co_create_instance_failures_leave_null) {
  // Without this entry the calls would stop at CO_E_NOTINITIALIZED and never reach the checks
  // meant here.
  Entered entered;
  struct Case {
    const char* what;
    const CLSID& clsid;
    IUnknown* outer;
    DWORD context;
    const IID& iid;
    HRESULT expected;
  };
  // A live object to pass as the outer one in the aggregation row. It has to last until the loop
  // is done.
  ITestCounter* outer = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ITestCounter,
                             reinterpret_cast<void**>(&outer)),
            S_OK);
  // clang-format off
  const Case cases[] = {
      {"unregistered class", CLSID_NeverRegistered, nullptr, CLSCTX_ALL, IID_IUnknown,
       REGDB_E_CLASSNOTREG},
      {"no in-process context", CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
       REGDB_E_CLASSNOTREG},
      {"aggregation", CLSID_TestCounter, outer, CLSCTX_ALL, IID_IUnknown, CLASS_E_NOAGGREGATION},
      {"interface the class lacks", CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ITestMissing,
       E_NOINTERFACE},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Set to a non-null marker for each row, so the null check shows that the call itself cleared
    // it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, c.outer, c.context, c.iid, &object), c.expected) << c.what;
    EXPECT_EQ(object, nullptr) << c.what;
  }
  // With nowhere to put the object the call fails with a code of its own.
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr),
            E_POINTER);
  outer->Release();
  // The row with the missing interface is the one that can make an object before failing. With
  // outer released, a count of 0 means that object was destroyed.
  EXPECT_EQ(g_live_counters, 0) << "a failed creation leaks no object";
}

}  // namespace
