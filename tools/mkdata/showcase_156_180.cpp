// Carriers of scripts 156-180, spread over stages 2-6. The three beams (157, 175, 176) each fly
// alone and hold 200 frames past their charge (176 has none). 163 reads its carrier's step: it
// holds 75 frames in each of steps 3, 6, 9, 12 and 15, the steps that send its crossing groups,
// with short holds of its neighbours or pauses between. 177 (six enemies on every call) holds
// for two frames.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase156To180 = {
    {5, {{174, true, 10},       // every 3 (d2 2) a pair of kind 115
         {158, true, 45},       // every 5 or less a stream, every 20 or less aimed shots
         {180, true, 85}}},     // every 40 spinning shots
    {5, {{175, false, 270}}, 1, true},  // two beams charging until 60, the pairs beside them
    {6, {{176, false, 220}}, 1, true},  // two beams from the first frame, every 50 or less kind 129
    {2, {{156, false, 40},      // every 18 a kind 89 below
         {160, true, 35},       // every 15 kinds 100 round the ship
         {179, false, 50}}},    // at 40 two fans of kind 49, the second in step 4
    {3, {{161, true, 35},       // every 15 kinds 102 and 103 either side
         {162, false, 60}}},    // on every call a short bar of one-frame bullets
    {4, {{157, false, 260}}, 1, true},  // charging until 50, then the beam
    // Step 2 holds 164, step 4 holds 165, 163 holds steps 3, 6, 9, 12 and 15.
    {4, {{164, true, 10}, {163, true, 75}, {165, true, 10}, {0, false, 1},
         {163, true, 75}, {0, false, 1}, {0, false, 1},
         {163, true, 75}, {0, false, 1}, {0, false, 1},
         {163, true, 75}, {0, false, 1}, {0, false, 1},
         {163, true, 75}}},
    {5, {{159, true, 45},       // every 40 (d2 35, d3 30) a kind 95 from the nose
         {166, true, 20},       // every 15 pairs of kinds 108 and 109
         {167, true, 20},
         {168, true, 20},
         {169, true, 20}}},
    {5, {{170, true, 35}}},     // every 30 thirteen of kind 110, d3 none
    {6, {{171, true, 75},       // every 70 kinds 111 facing the ship
         {172, true, 10},       // every 4 a kind 112 straight down
         {173, true, 50}}},     // every 24 or less a kind 114 and a ring, sides swapping
    {6, {{178, true, 10},       // every 3 two effects below
         {177, false, 2}}},     // on every call six of kind 117
};
// clang-format on

}  // namespace mkdata
