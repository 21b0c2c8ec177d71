// The ship's draw pass (declared with the other field passes in field_draw.h) and what a frame
// that cannot draw owes it.
#pragma once

// The random numbers DrawPlayer would have taken this frame, taken without drawing: a frame
// whose scene could not begin still takes them, so that a replay stays in step.
void TakePlayerDrawNumbers();
