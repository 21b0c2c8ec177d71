// Test controls of the DirectX File component: failures of its creation and of template
// registration.
#pragma once

#include "platform/win32_types.h"

namespace platform::testing {

// No failure pending.
void ResetDirectXFile();

// The next creation of the class (CoCreateInstance of CLSID_CDirectXFile) fails with `result`
// (REGDB_E_CLASSNOTREG stands for the component not being installed); the one after succeeds.
void FailNextDirectXFileCreate(HRESULT result);

// The call-th RegisterTemplates (1: the first, 2: the second) of every object made from now
// on fails with `result` and registers nothing, until ResetDirectXFile. Other calls succeed.
void FailRegisterTemplates(int call, HRESULT result);

}  // namespace platform::testing
