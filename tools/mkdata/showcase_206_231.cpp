// Carriers of scripts 206-231, spread over stages 2-6. The beam (209) flies alone and holds 200
// frames past its charge at 70. 222 (a ring of enemies on every call) holds for two frames; 221
// lays its short bar of one-frame bullets for 60. Scripts that fire once at a fixed t hold past
// it.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase206To231 = {
    {2, {{218, false, 30},      // at 20 a ring of six
         {223, false, 20},      // every 16 an effect
         {225, false, 35},      // every 30 or less along the facing
         {231, false, 30}}},    // at 20 a ring of four
    {2, {{213, false, 60},      // every 8 or less the spiral of kinds 169 and 170
         {226, false, 85}}},    // every 40 a kind 181, one side then the other, d1-d3 none
    {3, {{209, false, 280}}, 1, true},  // charging until 70, then the beam
    {3, {{211, false, 50},      // every 24 a kind 148 at the ship
         {212, false, 30},      // at 20 two kinds 148 from fixed points
         {215, false, 25},      // every 10 a kind 172, d1-d3 none
         {222, false, 2}}},     // on every call kinds 176 all round, d2 as d1
    {4, {{219, false, 30},      // at 20 four kinds 173, d1-d3 none
         {227, false, 50}}},    // at 40 a scatter, a ring and three kinds 182, d1-d3 none
    {5, {{206, false, 20},      // every 17 or less two kinds 162 and a spray
         {207, false, 15},      // every 9 or less three kinds 162 and a spray
         {210, false, 25},      // at 15 a spread around straight down
         {214, false, 25},      // every 20 at the ship
         {216, false, 65}}},    // every 60 three lines, d1-d3 none
    {5, {{220, false, 45},      // every 40 (d2, d3 30) kinds 174 fanned at the ship
         {229, false, 25}}},    // at 15 four kinds 184 square to the facing
    {6, {{208, false, 30},      // every 24 or less a kind 164 nearby
         {217, false, 20},      // every 12 or less a kind 164 from the top
         {224, false, 30},      // at 20 a burst of kind 178 pairs, one of each in step 10
         {228, false, 35}}},    // every 8 or less a kind 178, some straight into step 10
    {6, {{221, false, 60},      // on every call a short bar of one-frame bullets
         {230, false, 30}}},    // every 24 or less a kind 183 at a drawn offset
};
// clang-format on

}  // namespace mkdata
