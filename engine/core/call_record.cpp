/*
 * Keeps a mutex-guarded list of calls, filled by Note and handed over whole by Take. Note appends
 * without looking at the atomic flag, so asking On first is the caller's part.
 */
#include "engine/core/call_record.h"

#include <atomic>
#include <mutex>

namespace vorn_record {
namespace {
std::atomic<bool> g_on{false};
std::mutex g_mutex;
std::vector<Call> g_calls;
}  // namespace

void Start() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
  g_on.store(true);
}

void Stop() {
  g_on.store(false);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
}

bool On() { return g_on.load(std::memory_order_relaxed); }

void Note(Call call) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.push_back(std::move(call));
}

std::vector<Call> Take() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<Call> taken;
  // The swap empties the shared list, so each call is handed out once.
  taken.swap(g_calls);
  return taken;
}

}  // namespace vorn_record
