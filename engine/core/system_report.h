// The machine description written to the engine's log at start-up, line group by line group,
// in the order VornApp::Initialize writes them: directory and memory, operating system, user
// and boot mode, processor. Each function returns its lines as they go to the log; the
// VornApp::Log* functions write them.
#pragma once

#include <string>

namespace vorn_system_report {

// "  ■ Directory  : ..." and "  ■ RAM        : Total ...MB / Free ...MB".
std::string DirectoryAndMemoryLines();
// "  ■ OS         : name / version / build", or "  ■ OS         : Unknown".
std::string OSLine();
// The user-name line when the name can be had, then the boot-mode line for a known mode.
std::string UserAndBootLines();
// The six processor lines. Measures the clock over Sleep(1000) when the processor has a
// time-stamp counter.
std::string CPULines();

// Work of the program's own that runs on a helper thread while CPULines waits out its second
// (null: none, the default). CPULines waits for it to end before it goes on, so that start-up
// after the measurement finds it done. Set before start-up.
void SetWorkDuringClockMeasurement(void (*work)());

// Writes DirectoryAndMemoryLines() to the log.
void LogDirectoryAndMemory();
// Writes UserAndBootLines() to the log.
void LogUserAndBootMode();

}  // namespace vorn_system_report
