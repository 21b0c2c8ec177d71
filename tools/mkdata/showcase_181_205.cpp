// Carriers of scripts 181-205 (188 has none), spread over stages 2-6. The beam (183) flies alone
// and holds 200 frames past its charge. 195 (two streams without a guard) holds for two frames.
// The five-part formation (201) is rebuilt in slots 1-5 only while its carrier holds in the
// timeline, where no boss fight holds those slots. Scripts that fire once at a fixed t hold
// past it.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase181To205 = {
    {2, {{181, true, 205}}},    // kinds 132 every 4 or less, rings changing every 100 frames
    {2, {{182, true, 120},      // the same with the halves swapped
         {187, false, 45}}},    // at 38 a fixed ring
    {2, {{183, false, 240}}, 1, true},  // charging until 30, then the beam
    {2, {{194, true, 105},      // every 50 or less a ring with gaps
         {205, false, 35}}},    // every 16 an effect, at 10 a kind 161 below
    {3, {{184, false, 100},     // at 90 two kinds 137 at fixed points
         {185, false, 15},      // at 5 kinds 138 opening out
         {195, false, 2},       // on every call two streams, d1-d3 none
         {199, false, 35},      // every 15 (d3 12) shots backwards
         {203, false, 85}}},    // every 40 a kind 148 to one side of the ship, then the other
    {4, {{186, true, 45},       // every 20 (d3 15) a kind 143 on an ellipse
         {189, false, 25},      // every 10 (d2 6) a kind 140, d1 and d3 none
         {190, true, 25},       // every 5 or less turrets circling, rings every 10 or less
         {191, false, 35}}},    // every 15 or less a kind 141 circling
    {4, {{200, true, 20},       // every 8 a sound
         {202, true, 20},       // every 8 (d1, d2 5) a ring, d3 none
         {204, false, 30}}},    // every 12 or less a kind 149
    {5, {{192, false, 35},      // every 30 or less a kind 152 below
         {193, false, 45},      // every 40 or less a pair of kind 153
         {201, true, 40}}},     // every 8 the formation in slots 1-5, d3 none
    {6, {{196, false, 20},      // at 10 escorts of kind 157
         {197, true, 75},       // every 70 or less kinds 158 at the ship
         {198, false, 20}}},    // at 10 two fans of kind 159, the second in step 4
};
// clang-format on

}  // namespace mkdata
