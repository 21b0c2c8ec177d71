// Kernel objects seen from one thread: events, semaphores, mutexes, waits, handles, critical
// sections, and a named mutex seen from a second process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/win32/handle.h"

namespace {

// When started with this variable set, the test program is the second process of the named
// mutex tests: it tries the mutex once and reports through its exit status (0 acquired,
// 1 refused, 2 anything else) before any test runs.
constexpr const char* kProbeVariable = "HALVORINTH_MUTEX_PROBE";

// The initializer of this namespace-scope constant runs before main, which is what lets a probe
// leave without gtest ever starting. In an ordinary run the variable is unset and the constant is
// false.
const bool kProbeChecked = [] {
  const char* name = std::getenv(kProbeVariable);
  if (name == nullptr) return false;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  DWORD result = mutex == nullptr ? WAIT_FAILED : WaitForSingleObject(mutex, 0);
  // _Exit ends the process without running exit handlers or static destructors. An acquired mutex
  // is neither released nor closed here, so ownership has to end with the process: the parent
  // expects to take the same name right after a probe that returned 0.
  std::_Exit(result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 1 : 2);
}();

// Runs this program again as a probe for the mutex name; returns its exit status.
int ProbeInOtherProcess(const std::string& name) {
  // The environment vector stores a pointer into this string, so the string has to stay alive and
  // unchanged until posix_spawn has returned.
  std::string variable = std::string(kProbeVariable) + "=" + name;
  std::vector<char*> environment;
  // Only the pointers are copied. The child inherits every variable of this process plus the probe
  // variable, and the parent's own environment is left alone, so the parent never turns into a
  // probe itself.
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  environment.push_back(variable.data());
  environment.push_back(nullptr);
  char program[] = "/proc/self/exe";
  char* arguments[] = {program, nullptr};
  pid_t child = 0;
  // posix_spawn returns an error number instead of setting errno. The result -1 lies outside the
  // probe's 0 to 2, so a probe that could not start, or that died from a signal, matches none of
  // the expected statuses.
  if (posix_spawn(&child, program, nullptr, nullptr, arguments, environment.data()) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class NamedMutexTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in place, so the template is a writable local array. Each
  // test gets a fresh folder, which keeps a plain name such as "shared" from meeting the same name
  // in another run.
  void SetUp() override {
    char folder[] = "/tmp/halvorinth-mutex-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    // The member's buffer is passed rather than the local array's, so the pointer stays valid
    // until TearDown clears the namespace.
    platform::testing::SetMutexNamespace(folder_.c_str());
  }
  // The namespace is cleared before its folder disappears. The error_code overload keeps a failed
  // removal from throwing out of the teardown.
  void TearDown() override {
    platform::testing::SetMutexNamespace(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

// Walks one mutex through unowned, owned, released, and closed while owned, and asks a fresh
// process for its view at each stage. The parent waits with timeout 0, so a wrong state shows as a
// failure and not as a hang.
TEST_F(NamedMutexTest, second_process_is_refused_while_the_first_owns_the_mutex) {
  const char* name = "Vorn\\ソ表 single";  // backslash and Shift-JIS bytes in the name
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  ASSERT_NE(mutex, nullptr);
  // This probe acquires the mutex and exits while owning it. The parent's next wait must still
  // return plain WAIT_OBJECT_0.
  EXPECT_EQ(ProbeInOtherProcess(name), 0) << "nobody owns it yet";
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(ProbeInOtherProcess(name), 1);
  // The control case: the refusal just before belongs to this name, not to named mutexes in
  // general while one is owned.
  EXPECT_EQ(ProbeInOtherProcess("another name"), 0);
  ASSERT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(ProbeInOtherProcess(name), 0) << "released";
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  // Closed without ReleaseMutex on purpose. This is the only handle in the process, so closing it
  // must end the ownership taken one line earlier.
  ASSERT_TRUE(CloseHandle(mutex));
  EXPECT_EQ(ProbeInOtherProcess(name), 0) << "closing the handle gives it up";
}

TEST_F(NamedMutexTest, same_name_in_one_process_is_one_mutex) {
  HANDLE first = CreateMutexA(nullptr, TRUE, "shared");
  ASSERT_NE(first, nullptr);
  // A successful creation of a new name must report ERROR_SUCCESS, because the last error is the
  // caller's only way to tell a new mutex from an existing one; both cases return a valid handle.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexA(nullptr, FALSE, "shared");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(first, second);
  EXPECT_EQ(ProbeInOtherProcess("shared"), 1) << "initial owner took it";
  // The owner thread takes it again through either handle; each take needs its release.
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  // Ownership is counted on the mutex, not on the handle. The initial ownership makes 1 and the
  // wait through second makes 2; this release leaves 1, so the probe is still refused, and the
  // release through second leaves 0.
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_EQ(ProbeInOtherProcess("shared"), 1);
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_EQ(ProbeInOtherProcess("shared"), 0);
  EXPECT_FALSE(ReleaseMutex(first)) << "not owned any more";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(first);
  CloseHandle(second);
}

// The events are manual-reset, so a wait changes nothing and each ResetEvent removes one
// candidate: the results go 7, 40, 63, then timeout. The timeouts 0, INFINITE and 10 all have to
// return at once while some event is set.
TEST(KernelWait, wait_multiple_returns_lowest_signalled) {
  HANDLE events[MAXIMUM_WAIT_OBJECTS];
  for (HANDLE& event : events) event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Set from the highest index down, so a wait that favoured the earliest signal would return 63
  // and not 7.
  SetEvent(events[63]);
  SetEvent(events[40]);
  SetEvent(events[7]);
  EXPECT_EQ(WaitForMultipleObjects(64, events, FALSE, 0), WAIT_OBJECT_0 + 7);
  ResetEvent(events[7]);
  EXPECT_EQ(WaitForMultipleObjects(64, events, FALSE, INFINITE), WAIT_OBJECT_0 + 40);
  ResetEvent(events[40]);
  EXPECT_EQ(WaitForMultipleObjects(64, events, FALSE, 10), WAIT_OBJECT_0 + 63);
  ResetEvent(events[63]);
  EXPECT_EQ(WaitForMultipleObjects(64, events, FALSE, 0), WAIT_TIMEOUT);
  for (HANDLE event : events) CloseHandle(event);
}

// Both set events are auto-reset. The first wait returns index 1 and must leave index 2 set for
// the second wait; the third finds both spent.
TEST(KernelWait, wait_any_takes_only_the_object_it_returns) {
  HANDLE events[3] = {CreateEventA(nullptr, FALSE, FALSE, nullptr),
                      CreateEventA(nullptr, FALSE, TRUE, nullptr),
                      CreateEventA(nullptr, FALSE, TRUE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  for (HANDLE event : events) CloseHandle(event);
}

TEST(KernelWait, wait_all_takes_every_object_or_none) {
  HANDLE objects[2] = {CreateEventA(nullptr, FALSE, TRUE, nullptr),
                       CreateSemaphoreA(nullptr, 0, 2, nullptr)};
  // The semaphore has count 0, so the wait for both fails. Taking the event along the way would
  // lose a signal, which the next line checks.
  EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(objects[0], 0), WAIT_OBJECT_0) << "the event was left set";
  // The check above consumed the auto-reset event, so it is set again before both objects are made
  // available.
  SetEvent(objects[0]);
  ReleaseSemaphore(objects[1], 1, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(objects[0], 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(objects[1], 0), WAIT_TIMEOUT);
  // A wait for all objects refuses an array that holds the same handle twice. It reports
  // WAIT_FAILED, not a timeout.
  HANDLE twice[2] = {objects[0], objects[0]};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  for (HANDLE object : objects) CloseHandle(object);
}

TEST(KernelWait, bad_arguments_fail) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
  // Each entry is a set manual-reset event, so a call that accepted the bad count would succeed at
  // once instead of returning WAIT_FAILED.
  for (HANDLE& entry : many) entry = event;
  EXPECT_EQ(WaitForMultipleObjects(0, many, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(1, nullptr, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED) << "closed handle";
}

TEST(KernelWait, finite_wait_times_out_on_the_real_clock) {
  // With the virtual clock on, a wait of 30 ms must still take 30 ms of steady_clock time. The
  // checks that follow are EXPECT and not ASSERT, so the last line is reached and later tests get
  // the setting back.
  platform::testing::UseVirtualClock(true);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  CloseHandle(event);
  platform::testing::UseVirtualClock(false);
}

TEST(KernelEvent, auto_reset_event_is_consumed_by_one_wait) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  SetEvent(event);
  SetEvent(event);  // setting a set event does not count twice
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  // A reset after a set withdraws the signal, so no later wait can see it.
  SetEvent(event);
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(KernelEvent, manual_reset_event_stays_set_until_reset) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // An infinite wait on a single thread: had the first wait consumed the event, this one would
  // never return.
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
  EXPECT_FALSE(SetEvent(event));
}

TEST(KernelSemaphore, counts_down_per_wait_and_refuses_to_pass_its_maximum) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 3, nullptr);
  ASSERT_NE(semaphore, nullptr);
  LONG previous = -1;
  // The count goes from 1 to 3, and previous receives the value before the addition.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 1);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous)) << "count 3 is the maximum";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  // Exactly three waits succeed, which also shows that the refused release left the count at 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  CloseHandle(semaphore);

  // Refused at creation: an initial count above the maximum, a maximum of 0, and a negative
  // initial count.
  EXPECT_EQ(CreateSemaphoreA(nullptr, 2, 1, nullptr), nullptr);
  EXPECT_EQ(CreateSemaphoreA(nullptr, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CreateSemaphoreA(nullptr, -1, 1, nullptr), nullptr);
}

TEST(KernelMutex, unnamed_mutex_is_recursive_for_its_owner) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  // Nobody owns the mutex yet. Afterwards two waits need two releases, and a third release fails
  // again.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(KernelHandle, close_handle_closes_once_and_handles_are_not_reused) {
  // The count is compared with its value at the start, so handles left open elsewhere do not
  // disturb the test.
  std::size_t before = platform::testing::OpenKernelHandleCount();
  HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), before + 1);
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), before);
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HANDLE second = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // The old value must not name the new event, or a stale handle would set or close an object that
  // belongs to someone else.
  EXPECT_NE(first, second);
  EXPECT_FALSE(SetEvent(first));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  CloseHandle(second);
}

TEST(KernelHandle, handles_of_the_wrong_kind_are_refused) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
  EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
  EXPECT_FALSE(ReleaseMutex(event));
  EXPECT_FALSE(SetEvent(semaphore));
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeThread(event, &code));
  // SuspendThread returns the previous suspend count, where 0 is a valid answer, so failure is
  // reported as -1 converted to DWORD.
  EXPECT_EQ(SuspendThread(event), static_cast<DWORD>(-1));
  CloseHandle(event);
  CloseHandle(semaphore);
}

int g_closed_files = 0;
// Adds the pointed-to value instead of 1, so the total depends on receiving the right object as
// well as on the number of calls.
void CloseFile(void* object) { g_closed_files += *static_cast<int*>(object); }
// Never called by the test; its address serves as a second kind of handle.
void CloseOther(void*) {}

TEST(KernelHandle, other_kinds_of_handle_close_through_their_own_function) {
  int file = 1;
  // The close function doubles as the handle's kind: ForeignHandleObject gives the object back
  // only when asked with the same function.
  HANDLE handle = platform::OpenForeignHandle(&file, CloseFile);
  EXPECT_EQ(platform::ForeignHandleObject(handle, CloseFile), &file);
  EXPECT_EQ(platform::ForeignHandleObject(handle, CloseOther), nullptr) << "another kind";
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED) << "not waitable";
  EXPECT_FALSE(SetEvent(handle));
  EXPECT_EQ(g_closed_files, 0);
  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_EQ(g_closed_files, 1);
  // The second close fails and must not run CloseFile again, so the total stays at 1.
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(g_closed_files, 1);
  EXPECT_EQ(platform::ForeignHandleObject(handle, CloseFile), nullptr);
}

}  // namespace
