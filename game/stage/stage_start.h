// The start of a stage: pictures, pools, clocks, music, the replay block and the generator.
#pragma once

void LoadStageResources();
