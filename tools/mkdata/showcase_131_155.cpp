// Carriers of scripts 131-155 (138 has none), spread over stages 1-6. The two beams (137, 148)
// each fly alone and hold 200 frames past their charge, so the beam is seen (and dodged) with
// no other carrier firing beside it; 155 flies alone too and holds long enough for its fan from
// the bottom edge to widen. The spawners without a guard (144, 146, 149) hold for two frames,
// 139 (a ring of enemies every second frame) for two calls. The edge feeders (132-134) hold
// until each edge has had its turn, or two of them.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase131To155 = {
    {1, {{137, false, 300}}, 1, true},  // warning sprite, at 100 (d2, d3 60) the beam
    {1, {{131, false, 35},      // every 15 two slow bullets sideways
         {140, true, 35},       // every 30 or less, up and down
         {142, true, 65}}},     // every 60 (d3 50)
    {2, {{132, false, 125},     // every 30 kinds 48 and 49 from the right, bottom, left, top
         {139, true, 4},        // every 2 a half-ring of kind 10
         {149, false, 2}}},     // on every call kinds 76 and 77
    {2, {{150, false, 10},      // every 8 a kind 84 and a fan of kind 124
         {151, false, 45},      // every 20 or less a kind 85
         {152, false, 35}}},    // every 15 or less a kind 86
    {3, {{133, false, 105},     // every 50 kinds 175 and 176 from a corner and an edge, d3 none
         {134, false, 55}}},    // 133 d0's rules on every difficulty
    {3, {{135, false, 105},     // every 100 three rings, d0 and d1 none
         {136, true, 55}}},     // every 50 (d3 40), d0 none
    {4, {{143, true, 65},       // every 60 (d3 50) four ways
         {153, true, 20},       // every 8 along the facing
         {154, true, 30}}},     // every 12 or less
    {5, {{141, false, 25},      // every 10 (d2, d3 8) kinds 66 and 67 from above
         {144, false, 2},       // on every call a kind 68 or 69 from above
         {145, false, 12},      // every 5 (d3 3) a kind 70 backwards
         {146, false, 2}}},     // on every call seven of kind 71 backwards
    {6, {{148, false, 300}}, 1, true},  // two warning sprites, at 100 two beams
    {6, {{155, true, 400}}, 1, true},   // every 5 (d1-d3 2), the fan from the bottom widening
    {6, {{147, false, 85}}},    // every 80 three of kind 72 upwards, d3 none
};
// clang-format on

}  // namespace mkdata
