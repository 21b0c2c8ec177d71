/*
 * Holds the failures that tests arm and hands them to the production side, with one mutex guarding
 * the shared state. A creation failure is used up by the first take, while a registration failure
 * stays armed for its call number until it is replaced or reset.
 */
#include <mutex>

#include "platform/dxfile/testing_state.h"
#include "platform/testing/dxfile.h"

namespace {

struct Controls {
  std::mutex mutex;
  HRESULT create = S_OK;
  int registerCall = 0;
  HRESULT registerResult = S_OK;
};

// Built on first use, so it is ready even for calls made during static initialization.
Controls& State() {
  static Controls controls;
  return controls;
}

}  // namespace

namespace platform::testing {

void ResetDirectXFile() {
  Controls& c = State();
  std::lock_guard<std::mutex> hold(c.mutex);
  c.create = S_OK;
  c.registerCall = 0;
  c.registerResult = S_OK;
}

void FailNextDirectXFileCreate(HRESULT result) {
  Controls& c = State();
  std::lock_guard<std::mutex> hold(c.mutex);
  c.create = result;
}

void FailRegisterTemplates(int call, HRESULT result) {
  Controls& c = State();
  std::lock_guard<std::mutex> hold(c.mutex);
  c.registerCall = call;
  c.registerResult = result;
}

}  // namespace platform::testing

namespace platform::dxfile {

HRESULT TakeCreateFailure() {
  Controls& c = State();
  std::lock_guard<std::mutex> hold(c.mutex);
  const HRESULT failure = c.create;
  // Disarmed under the same lock, so two concurrent creations cannot both take it.
  c.create = S_OK;
  return failure;
}

HRESULT RegisterFailure(int call) {
  Controls& c = State();
  std::lock_guard<std::mutex> hold(c.mutex);
  return call == c.registerCall ? c.registerResult : S_OK;
}

}  // namespace platform::dxfile
