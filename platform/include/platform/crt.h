// C runtime functions whose behaviour on the original platform differs from glibc's and on
// which stored data or replays depend.
#pragma once
#include "platform/crt_rand.h"
