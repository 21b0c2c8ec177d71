// The engine modules the application frame starts, stops and carries through a device loss:
// one row per module, in module_table.cpp. A new module is one new row there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn_app {

struct Module {
  // The module's class name; each walk notes "<name>::Initialize", "<name>::Finalize",
  // "<name>::OnLostDeviceAll" or "<name>::OnResetDeviceAll" as it calls the row.
  const char* name;
  // The option bit that selects the module for start and stop.
  uint32_t option;
  // Start-up: false ends the start-up (only for modules the program cannot run without).
  bool (*initialize)();
  void (*finalize)();
  // Device loss and reset; null when the module holds nothing in video memory (and then its
  // place in that walk is 0).
  void (*onLostDevice)();
  void (*onResetDevice)();
  // The row's place in each walk, counted from 1; 0 keeps it out of that walk. The four orders
  // differ, so each walk has its own column.
  struct Places {
    int start;
    int stop;
    int lost;
    int reset;
  } places;
  // The start-up text line drawn for the module, before its start or after it.
  const char* startupText = nullptr;
  bool textAfterStart = false;
};

extern const Module kModules[];
extern const size_t kModuleCount;

// The column of a walk: &Module::Places::start, ::stop, ::lost or ::reset.
using WalkPlace = int Module::Places::*;

// Calls visit(row) for every row in the walk's order, skipping the rows out of the walk.
void WalkModules(WalkPlace place, void (*visit)(const Module&));

}  // namespace vorn_app
