/*
 * Checks loading modules, looking up their functions and local memory blocks. A built-in module is
 * registered with a lookup function before the tests run; LoadLibraryA then finds it by name, and
 * GetProcAddress passes names to that lookup. Loads are counted, so every successful load needs
 * its own FreeLibrary. Injected failures are shared by the whole process and last until cleared,
 * which the fixture does after each test.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

int TestExport() { return 1234; }

FARPROC LookupTestModule(const char* name) {
  // The null for an unknown name is what makes GetProcAddress fail with ERROR_PROC_NOT_FOUND for
  // "Missing".
  return std::strcmp(name, "TestExport") == 0 ? reinterpret_cast<FARPROC>(&TestExport) : nullptr;
}

// Registered the way back ends do it: from a static initialiser.
const bool kRegistered = platform::RegisterBuiltinModule("BASETEST.DLL", LookupTestModule);

class Modules : public ::testing::Test {
 protected:
  void TearDown() override { platform::testing::ClearModuleFailures(); }
};

TEST_F(Modules, BuiltinModuleLoadsByNameIgnoringCaseAndPath) {
  ASSERT_TRUE(kRegistered);
  // A second registration under the same name is refused, even in another case.
  EXPECT_FALSE(platform::RegisterBuiltinModule("basetest.dll", LookupTestModule));
  HMODULE a = LoadLibraryA("BASETEST.DLL");
  // A name without an extension gets .DLL added, and a folder in front is ignored for built-in
  // modules, so all three loads give one handle.
  HMODULE b = LoadLibraryA("basetest");
  HMODULE c = LoadLibraryA("C:\\Windows\\System32\\BaseTest.dll");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(GetModuleHandleA("basetest.dll"), a);
  auto fn = reinterpret_cast<int (*)()>(GetProcAddress(a, "TestExport"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 1234);
  EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_TRUE(FreeLibrary(c));
  EXPECT_FALSE(FreeLibrary(a));  // more frees than loads
}

TEST_F(Modules, MissingModuleFails) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("NOSUCH.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA("plugins\\nosuch.spi"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  // The address of a local variable stands for a handle that LoadLibraryA never returned; it must
  // be rejected, not followed.
  int notAModule = 0;
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&notAModule), "x"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Modules, InjectedFailures) {
  platform::testing::FailLoadLibrary("basetest.dll");
  EXPECT_EQ(LoadLibraryA("BASETEST.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  platform::testing::ClearModuleFailures();
  HMODULE m = LoadLibraryA("BASETEST.DLL");
  ASSERT_NE(m, nullptr);
  platform::testing::FailGetProcAddress("TestExport");
  EXPECT_EQ(GetProcAddress(m, "TestExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  platform::testing::ClearModuleFailures();
  EXPECT_NE(GetProcAddress(m, "TestExport"), nullptr);
  FreeLibrary(m);
}

TEST_F(Modules, SharedObjectFileLoadsThroughItsPath) {
  // The C library is a shared object every program has; load it by its path in engine form.
  Dl_info info;
  // dladdr reports the file that strlen was loaded from, so no library path has to be written
  // here.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&strlen), &info), 0);
  std::string path = info.dli_fname;
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  HMODULE m = LoadLibraryA(path.c_str());
  ASSERT_NE(m, nullptr);
  auto len = reinterpret_cast<size_t (*)(const char*)>(GetProcAddress(m, "strlen"));
  ASSERT_NE(len, nullptr);
  EXPECT_EQ(len("abc"), 3u);
  EXPECT_TRUE(FreeLibrary(m));
}

TEST(LocalMemory, BlocksAreTheirOwnHandles) {
  HLOCAL fixed = LocalAlloc(LPTR, 64);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(LocalLock(fixed), fixed);
  const char zeros[64] = {};
  EXPECT_EQ(std::memcmp(fixed, zeros, 64), 0);
  EXPECT_EQ(LocalSize(fixed), 64u);
  EXPECT_EQ(LocalFree(fixed), nullptr);

  HLOCAL moveable = LocalAlloc(LMEM_MOVEABLE, 16);
  ASSERT_NE(moveable, nullptr);
  auto* p = static_cast<char*>(LocalLock(moveable));
  ASSERT_NE(p, nullptr);
  std::memset(p, 7, 16);
  // FALSE together with ERROR_SUCCESS means the last lock is gone, not that the call failed.
  EXPECT_FALSE(LocalUnlock(moveable));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // LocalFree returns null on success, and for a null handle too.
  EXPECT_EQ(LocalFree(moveable), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  EXPECT_EQ(LocalLock(nullptr), nullptr);
}

}  // namespace
