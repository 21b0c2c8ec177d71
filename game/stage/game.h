// Stage play: the driver of screen 10.
#pragma once

// One frame of stage play.
void UpdateGame();
