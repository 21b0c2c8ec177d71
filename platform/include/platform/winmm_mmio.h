// Placeholder: filled by the work that builds this area.
#pragma once

#include "platform/win32_types.h"
