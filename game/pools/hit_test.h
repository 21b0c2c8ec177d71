// The one circle test of every contact of stage play.
#pragma once

// True when the circles (x1, y1, r1) and (x2, y2, r2) touch or overlap.
bool TestHitRadius(float x1, float y1, float r1, float x2, float y2, float r2);
