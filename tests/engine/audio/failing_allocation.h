// Lets a test make the next heap allocation of its own thread fail: this test program replaces
// the global operator new.
#pragma once

// The next operator new on the calling thread fails (throws, or gives null for the nothrow
// forms); later ones succeed again.
void FailNextAllocation();
