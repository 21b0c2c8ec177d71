// Internal: the failures the test controls have armed.
#pragma once

#include "platform/win32_types.h"

namespace platform::dxfile {

// The armed failure of the next class creation (taken), or S_OK.
HRESULT TakeCreateFailure();
// The armed failure of the call-th RegisterTemplates of an object, or S_OK.
HRESULT RegisterFailure(int call);

}  // namespace platform::dxfile
