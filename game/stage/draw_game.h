// The draw frame of stage play: background with shake, the draw passes, the side panels and
// the fade, in one scene.
#pragma once

void DrawGame();
