// Internal: the standard effect objects that a buffer's effect chain holds.
#pragma once

#include "platform/dsound.h"

namespace platform::dsound {

// A new effect object of a standard class (one reference), or null for an unknown class.
IUnknown* CreateEffect(REFGUID effectClass);

}  // namespace platform::dsound
