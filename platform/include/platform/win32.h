// The Win32 subset the engine and the game call. Each area has its own header.
#pragma once

#include "platform/win32_types.h"
#include "platform/win32_text.h"
#include "platform/win32_time.h"
#include "platform/win32_file.h"
#include "platform/win32_module.h"
#include "platform/win32_thread.h"
#include "platform/win32_com.h"
#include "platform/win32_dialog.h"
#include "platform/win32_window.h"
#include "platform/win32_resource.h"
#include "platform/win32_gdi.h"
#include "platform/win32_system.h"
