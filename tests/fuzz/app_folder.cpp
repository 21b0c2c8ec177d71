// The fuzz programs have no program folder to return to: they stay in their scratch folder.
#include <cstdint>

#include "engine/core/app.h"

uint32_t VornApp::SetCurrentDirectoryToExe() { return 1; }
