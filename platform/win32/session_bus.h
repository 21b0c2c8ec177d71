// Internal: keeping the process from launching a desktop message bus.
#pragma once

namespace platform::win {

// Without a session bus to join (none named in DBUS_SESSION_BUS_ADDRESS, no socket "bus" in
// XDG_RUNTIME_DIR), names one no bus library can connect to, so that asking for the bus fails at
// once instead of launching one. Runs before main; a reachable bus is left alone.
void KeepSessionBusFromLaunching();

// The address set then.
inline constexpr char kNoSessionBus[] = "disabled:";

}  // namespace platform::win
