// Kernel objects between threads: thread lifetime and stacks, events releasing waiters,
// critical sections, semaphores, mutex ownership, cooperative suspension, per-thread COM.
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// A wait that only a fault makes time out.
constexpr DWORD kLong = 10000;
// How long a test lets a thread have to do what it must not do.
constexpr DWORD kBrief = 50;

// Passed by pointer to the new thread, so it has to outlive it. The thread writes id and the test
// reads it only after waiting for the thread to end, which is why it needs no atomic.
struct Gate {
  HANDLE go;
  HANDLE done;
  DWORD id = 0;
};

DWORD WINAPI WaitForGoThenReturn42(LPVOID parameter) {
  auto* gate = static_cast<Gate*>(parameter);
  gate->id = GetCurrentThreadId();
  // A failed wait gives exit code 1, so a broken event cannot pass for the expected 42.
  if (WaitForSingleObject(gate->go, INFINITE) != WAIT_OBJECT_0) return 1;
  return 42;
}

TEST(KernelThread, exit_code_is_still_active_until_the_thread_ends) {
  // The closed gate keeps the thread alive for as long as the test needs, so the STILL_ACTIVE and
  // timeout checks do not depend on timing.
  Gate gate{CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitForGoThenReturn42, &gate, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  SetEvent(gate.go);
  ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(gate.id, id) << "the thread sees the id CreateThread reported";
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
  CloseHandle(thread);
  CloseHandle(gate.go);
}

DWORD WINAPI ReportStackSize(LPVOID parameter) {
  pthread_attr_t attributes;
  size_t size = 0;
  // Asks for the attributes of the running thread, so the size is that of the stack it really has,
  // not the one requested. On failure size stays 0 and the caller's lower bound fails.
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  *static_cast<size_t*>(parameter) = size;
  return 0;
}

TEST(KernelThread, stack_size_is_honoured) {
  struct Case {
    SIZE_T requested;
    size_t at_least;
  };
  // A request of 16 MiB gets at least that. One of 4096 bytes is raised to at least 1 MiB. One of
  // 3 MiB plus one byte, not a whole number of pages, must still work and give at least 3 MiB.
  const Case cases[] = {{16u << 20, 16u << 20}, {4096, 1u << 20}, {(3u << 20) + 1, 3u << 20}};
  for (const Case& c : cases) {
    size_t size = 0;
    HANDLE thread = CreateThread(nullptr, c.requested, ReportStackSize, &size, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
    EXPECT_GE(size, c.at_least) << c.requested;
    CloseHandle(thread);
  }
}

DWORD WINAPI SpinUntilGo(LPVOID parameter) {
  // The parameter is the event handle itself, not a pointer to a struct that holds it.
  WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
  return 7;
}

TEST(KernelThread, closing_the_handle_leaves_the_thread_running) {
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Counted after the event was created, so only the thread's handle can make a difference.
  std::size_t before = platform::testing::OpenKernelHandleCount();
  HANDLE thread = CreateThread(nullptr, 0, SpinUntilGo, go, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), before);
  // The thread still holds its own reference and finishes normally.
  SetEvent(go);
  // The event is manual-reset and already set, so this second thread passes the same gate. Its end
  // shows that closing the first thread's handle disturbed neither the event nor thread creation.
  HANDLE other = CreateThread(nullptr, 0, SpinUntilGo, go, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(other, kLong), WAIT_OBJECT_0);
  CloseHandle(other);
  CloseHandle(go);
}

// The semaphore lets the test block until a waiter is through, and the counter says how many got
// through in total.
struct Waiters {
  HANDLE event;
  HANDLE passed;  // semaphore: one count per waiter let through
  std::atomic<int> count{0};
};

DWORD WINAPI WaitOnEvent(LPVOID parameter) {
  auto* waiters = static_cast<Waiters*>(parameter);
  if (WaitForSingleObject(waiters->event, INFINITE) != WAIT_OBJECT_0) return 1;
  // Counted before the semaphore is released, so a test that has taken one count from passed
  // already sees this waiter in the counter.
  waiters->count.fetch_add(1);
  ReleaseSemaphore(waiters->passed, 1, nullptr);
  return 0;
}

// Returns once the threads are created, which does not mean that they have reached their wait. The
// Waiters object must stay alive until JoinAll has returned.
std::vector<HANDLE> StartWaiters(Waiters* waiters, int n) {
  std::vector<HANDLE> threads;
  for (int i = 0; i < n; ++i)
    threads.push_back(CreateThread(nullptr, 0, WaitOnEvent, waiters, 0, nullptr));
  return threads;
}

// Closes the handles after the wait, so the vector must not be used again. One call takes at most
// MAXIMUM_WAIT_OBJECTS threads, and an empty vector would fail because a wait on 0 objects is
// refused.
void JoinAll(const std::vector<HANDLE>& threads) {
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, kLong),
            WAIT_OBJECT_0);
  for (HANDLE thread : threads) CloseHandle(thread);
}

TEST(KernelEventThreads, auto_reset_event_releases_one_waiter_per_set) {
  Waiters waiters;
  waiters.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The maximum of 16 is well above the 4 waiters, so no ReleaseSemaphore in a waiter can be
  // refused.
  waiters.passed = CreateSemaphoreA(nullptr, 0, 16, nullptr);
  auto threads = StartWaiters(&waiters, 4);
  // Each round sets the event once, waits for one waiter, then watches 50 ms for a second one, so
  // the four rounds take at least 200 ms. A set that comes before any thread waits is not lost,
  // because the event stays set until one takes it.
  for (int released = 1; released <= 4; ++released) {
    SetEvent(waiters.event);
    ASSERT_EQ(WaitForSingleObject(waiters.passed, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(waiters.passed, kBrief), WAIT_TIMEOUT)
        << "a second waiter passed";
    EXPECT_EQ(waiters.count.load(), released);
  }
  JoinAll(threads);
  EXPECT_EQ(WaitForSingleObject(waiters.event, 0), WAIT_TIMEOUT) << "every set was consumed";
  CloseHandle(waiters.event);
  CloseHandle(waiters.passed);
}

TEST(KernelEventThreads, manual_reset_event_releases_every_waiter) {
  Waiters waiters;
  waiters.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  waiters.passed = CreateSemaphoreA(nullptr, 0, 16, nullptr);
  auto threads = StartWaiters(&waiters, 4);
  // One set is enough even for threads that have not reached their wait yet, because the event
  // stays set; the check after the join confirms that it still is.
  SetEvent(waiters.event);
  JoinAll(threads);
  EXPECT_EQ(waiters.count.load(), 4);
  EXPECT_EQ(WaitForSingleObject(waiters.event, 0), WAIT_OBJECT_0);
  CloseHandle(waiters.event);
  CloseHandle(waiters.passed);
}

struct Shared {
  CRITICAL_SECTION section;
  long counter = 0;  // plain on purpose: only the critical section protects it
};

// Each pass adds once at depth 2 and once after the inner leave, at depth 1. If the inner leave
// already opened the section, the second addition would race with other threads and updates could
// be lost.
DWORD WINAPI IncrementNested(LPVOID parameter) {
  auto* shared = static_cast<Shared*>(parameter);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&shared->section);
    EnterCriticalSection(&shared->section);
    ++shared->counter;
    LeaveCriticalSection(&shared->section);
    ++shared->counter;
    LeaveCriticalSection(&shared->section);
  }
  return 0;
}

TEST(KernelCriticalSectionThreads, recursive_critical_section_excludes_other_threads) {
  Shared shared;
  InitializeCriticalSection(&shared.section);
  std::vector<HANDLE> threads;
  for (int i = 0; i < 4; ++i)
    threads.push_back(CreateThread(nullptr, 0, IncrementNested, &shared, 0, nullptr));
  JoinAll(threads);
  // 4 threads times 20000 passes times 2 additions gives 160000. The plain read is fine because
  // all threads have been joined, and for the same reason the section can be deleted next.
  EXPECT_EQ(shared.counter, 4 * 20000 * 2);
  DeleteCriticalSection(&shared.section);
}

// Holds a pointer because the test's own thread and the new one have to use the same section.
struct Entrant {
  CRITICAL_SECTION* section;
  HANDLE entered;
};

DWORD WINAPI EnterAndSignal(LPVOID parameter) {
  auto* entrant = static_cast<Entrant*>(parameter);
  EnterCriticalSection(entrant->section);
  // Signalled from inside the section, so the event means that EnterCriticalSection has returned,
  // not merely that the thread has started.
  SetEvent(entrant->entered);
  LeaveCriticalSection(entrant->section);
  return 0;
}

// A section entered twice by its owner stays closed to other threads until the owner has left
// as often as it entered; the last leave opens it.
TEST(KernelCriticalSectionThreads, owner_enters_again_and_must_leave_as_often) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  // Prepared after both enters, so the new thread finds the section closed at depth 2 however
  // early it runs.
  Entrant entrant{&section, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, EnterAndSignal, &entrant, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(entrant.entered, kBrief), static_cast<DWORD>(WAIT_TIMEOUT));
  LeaveCriticalSection(&section);
  EXPECT_EQ(WaitForSingleObject(entrant.entered, kBrief), static_cast<DWORD>(WAIT_TIMEOUT))
      << "another thread entered while the owner still held the section once";
  LeaveCriticalSection(&section);
  EXPECT_EQ(WaitForSingleObject(entrant.entered, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  // The thread signals before it leaves the section, so the event alone is not enough: the section
  // may be deleted only once the thread has ended.
  EXPECT_EQ(WaitForSingleObject(thread, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(thread);
  CloseHandle(entrant.entered);
  DeleteCriticalSection(&section);
}

struct Consumers {
  HANDLE items;
  HANDLE taken;
};

DWORD WINAPI TakeOneItem(LPVOID parameter) {
  auto* consumers = static_cast<Consumers*>(parameter);
  if (WaitForSingleObject(consumers->items, INFINITE) != WAIT_OBJECT_0) return 1;
  SetEvent(consumers->taken);
  return 0;
}

TEST(KernelSemaphoreThreads, release_lets_that_many_waiters_through) {
  // With a maximum of 1, a second release before the first count is taken would be refused. The
  // loop therefore waits for taken after each release, and a thread sets that event only after its
  // own take.
  Consumers consumers{CreateSemaphoreA(nullptr, 0, 1, nullptr),
                      CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  std::vector<HANDLE> threads;
  for (int i = 0; i < 3; ++i)
    threads.push_back(CreateThread(nullptr, 0, TakeOneItem, &consumers, 0, nullptr));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ReleaseSemaphore(consumers.items, 1, nullptr));
    ASSERT_EQ(WaitForSingleObject(consumers.taken, kLong), WAIT_OBJECT_0);
  }
  JoinAll(threads);
  EXPECT_EQ(WaitForSingleObject(consumers.items, 0), WAIT_TIMEOUT);
  CloseHandle(consumers.items);
  CloseHandle(consumers.taken);
}

// first_try and released_foreign start as the opposite of what the test expects, so a thread that
// never filled them in would fail the checks.
struct MutexProbe {
  HANDLE mutex;
  DWORD first_try = 0;
  BOOL released_foreign = TRUE;
  DWORD second_try = 0;
};

DWORD WINAPI TryMutex(LPVOID parameter) {
  auto* probe = static_cast<MutexProbe*>(parameter);
  probe->first_try = WaitForSingleObject(probe->mutex, 0);
  // The thread does not own the mutex here, so the release must fail and change nothing. Had it
  // freed the mutex, the infinite wait below would succeed and the thread would end too early.
  probe->released_foreign = ReleaseMutex(probe->mutex);
  probe->second_try = WaitForSingleObject(probe->mutex, INFINITE);
  ReleaseMutex(probe->mutex);
  return 0;
}

TEST(KernelMutexThreads, owned_mutex_refuses_other_threads_until_released) {
  char folder[] = "/tmp/halvorinth-mutex-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  platform::testing::SetMutexNamespace(folder);
  // Runs the same steps for an unnamed and a named mutex. The cast gives both list elements one
  // type; a bare nullptr beside a string would not deduce.
  for (const char* name : {static_cast<const char*>(nullptr), "single instance"}) {
    // Created already owned by the test's thread, before the other thread exists, so that thread's
    // first try cannot win.
    MutexProbe probe{CreateMutexA(nullptr, TRUE, name)};
    HANDLE thread = CreateThread(nullptr, 0, TryMutex, &probe, 0, nullptr);
    // The other thread cannot end before it owns the mutex.
    EXPECT_EQ(WaitForSingleObject(thread, kBrief), WAIT_TIMEOUT);
    ASSERT_TRUE(ReleaseMutex(probe.mutex));
    ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(probe.first_try, WAIT_TIMEOUT);
    EXPECT_FALSE(probe.released_foreign);
    EXPECT_EQ(probe.second_try, WAIT_OBJECT_0);
    // Succeeds only if the other thread gave the mutex back before it ended. The test owns it
    // again afterwards and has to release it.
    EXPECT_EQ(WaitForSingleObject(probe.mutex, 0), WAIT_OBJECT_0) << "released by the other thread";
    ReleaseMutex(probe.mutex);
    CloseHandle(thread);
    CloseHandle(probe.mutex);
  }
  platform::testing::SetMutexNamespace(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

struct Relay {
  HANDLE in;   // auto-reset
  HANDLE out;  // auto-reset
  std::atomic<int> started{0};
};

DWORD WINAPI PassOn(LPVOID parameter) {
  auto* relay = static_cast<Relay*>(parameter);
  // Set before the wait, so a test can tell a thread that never began from one that is held at its
  // wait.
  relay->started.store(1);
  if (WaitForSingleObject(relay->in, INFINITE) != WAIT_OBJECT_0) return 1;
  SetEvent(relay->out);
  return 0;
}

TEST(KernelSuspendThreads, suspended_thread_stops_at_its_wait_and_takes_nothing) {
  Relay relay{CreateEventA(nullptr, FALSE, FALSE, nullptr),
              CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, PassOn, &relay, 0, nullptr);
  // SuspendThread returns the count before the call, so two calls give 0 and then 1 and leave the
  // thread suspended twice. The thread may not have reached its wait yet; in either case it must
  // not pass on the signal.
  EXPECT_EQ(SuspendThread(thread), 0u);
  EXPECT_EQ(SuspendThread(thread), 1u);
  SetEvent(relay.in);
  EXPECT_EQ(WaitForSingleObject(relay.out, kBrief), WAIT_TIMEOUT);
  // This wait consumes the auto-reset event, which proves that the suspended thread had not taken
  // it. It has to be set again for the thread to go on later.
  EXPECT_EQ(WaitForSingleObject(relay.in, 0), WAIT_OBJECT_0) << "the event was left for others";
  SetEvent(relay.in);
  // ResumeThread also returns the previous count: 2 here leaves 1, so the thread stays put, and
  // the next call returns 1 and lets it run.
  EXPECT_EQ(ResumeThread(thread), 2u);
  EXPECT_EQ(WaitForSingleObject(relay.out, kBrief), WAIT_TIMEOUT) << "still suspended once";
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(relay.out, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  // Resuming a thread that has ended reports 0.
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
  CloseHandle(relay.in);
  CloseHandle(relay.out);
}

TEST(KernelSuspendThreads, created_suspended_thread_starts_on_resume) {
  // The input event is set from the start, so only the suspended creation can hold this thread
  // back.
  Relay relay{CreateEventA(nullptr, FALSE, TRUE, nullptr),
              CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, PassOn, &relay, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, kBrief), WAIT_TIMEOUT);
  EXPECT_EQ(relay.started.load(), 0);
  // Creation with CREATE_SUSPENDED counts as one suspension, so a single resume is enough.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(relay.started.load(), 1);
  EXPECT_EQ(WaitForSingleObject(relay.out, 0), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(relay.in);
  CloseHandle(relay.out);
}

struct SelfSuspender {
  HANDLE self = nullptr;
  std::atomic<int> resumed{0};
};

DWORD WINAPI SuspendSelf(LPVOID parameter) {
  auto* suspender = static_cast<SelfSuspender*>(parameter);
  SuspendThread(suspender->self);
  suspender->resumed.store(1);
  return 0;
}

TEST(KernelSuspendThreads, thread_that_suspends_itself_stops_at_once) {
  SelfSuspender suspender;
  // Created suspended so that its handle can be stored in self before the thread reads it.
  HANDLE thread = CreateThread(nullptr, 0, SuspendSelf, &suspender, CREATE_SUSPENDED, nullptr);
  suspender.self = thread;
  ASSERT_EQ(ResumeThread(thread), 1u);
  // Wait until the thread's own suspension shows in its count.
  for (;;) {
    // Returns 0 while the thread has not suspended itself yet and 1 once it has. The resume that
    // follows takes back this probing suspension, so each pass leaves the count as it was.
    DWORD previous = SuspendThread(thread);
    ResumeThread(thread);
    if (previous == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(WaitForSingleObject(thread, kBrief), WAIT_TIMEOUT);
  EXPECT_EQ(suspender.resumed.load(), 0);
  // The thread's own suspension is the only one left, so this call returns 1 and SuspendThread in
  // the thread can return.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(suspender.resumed.load(), 1);
  CloseHandle(thread);
}

DWORD WINAPI CreateWithoutEntering(LPVOID parameter) {
  auto* results = static_cast<HRESULT*>(parameter);
  void* object = nullptr;
  // The three results are in order: creation before the thread has entered COM, the entry itself,
  // and creation after it. The class is not registered, so the last call must fail for that reason
  // and no longer for the missing entry.
  results[0] = CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, &object);
  results[1] = CoInitialize(nullptr);
  results[2] = CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, &object);
  // Balances the CoInitialize of this same thread; the test's thread has its own pair.
  CoUninitialize();
  return 0;
}

TEST(KernelComThreads, each_thread_enters_for_itself) {
  // The test's thread stays entered during the worker's whole life. If entry counted for the
  // process, the worker's first creation would get past the check for CO_E_NOTINITIALIZED.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  HRESULT results[3] = {};
  HANDLE thread = CreateThread(nullptr, 0, CreateWithoutEntering, results, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(results[0], CO_E_NOTINITIALIZED);
  EXPECT_EQ(results[1], S_OK) << "the main thread's entry does not count for the worker";
  EXPECT_EQ(results[2], REGDB_E_CLASSNOTREG);
  CloseHandle(thread);
  CoUninitialize();
}

}  // namespace
