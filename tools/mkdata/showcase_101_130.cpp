// Carriers of scripts 101-130 (115 has none), spread over stages 2-6. Most of this range are
// spawners and rhythms with short periods, so each carrier runs a chain of them in turn, each
// script held until its first emission on every difficulty with rules (mostly for two). 102
// aims from the enemy in slot 0 and on d0/d1 fires only from slots that are multiples of 5 or 4,
// so ten carriers fly it side by side; 122 also runs above the field, so its carrier brings it
// down from there. 110 and 111 lay a ring every third frame and hold for three of them.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase101To130 = {
    {2, {{101, true, 10},       // every 3 (d1-d3 2) a kind 1 scattered around
         {103, true, 20},       // every 8 a kind 9 below
         {104, true, 30},       // every 2 four streams sweeping 6 degrees a frame, d3 none
         {110, true, 9}}},      // every 3 a ring, d3 none
    {2, {{107, true, 45},       // every 40 two (d2 three) of kind 23 and a ring, d3 none
         {108, true, 50}}},     // every 22 (d1, d2 15) a kind 25 along the aim, d3 none
    {3, {{102, true, 50}}, 10}, // every 20 (d3 15), aimed from slot 0's enemy
    {3, {{122, false, 60, true},  // always: four arms of life-1 bullets, above the field too
         {105, true, 45},       // every 20 or less, the ring turning every few volleys
         {109, true, 35}}},     // every 16 (d1 12, d2 8) a kind 24 turning 10 degrees a frame
    {3, {{114, true, 30},       // every 12 (d1 8, d2 5) a kind 24, d3 none
         {116, true, 20},       // every 6 or less along the heading, d3 none
         {117, true, 60}}},     // every 50 (d1 40, d2 30) a kind 34, d3 none
    {4, {{111, true, 9},        // every 3 a ring, d3 none
         {118, true, 25},       // every 10 a ring
         {127, true, 45},       // every 20 a ring
         {129, true, 65},       // every 60 (d1 30, d2 and d3 25) a ring of five
         {130, false, 25}}},    // every 5 a group circling its centre bullet, d3 none
    {5, {{106, true, 45},       // every 20 or less, the ring turning every few volleys
         {112, true, 45},       // every 20 a kind 39 from two corners, d3 none
         {113, true, 45}}},     // every 20 a kind 29 from two corners, d3 none
    {5, {{121, true, 55},       // every 50 (d1 40, d2 and d3 30) a kind 41
         {124, true, 25},       // every 10 or less a kind 43 from a side edge
         {125, false, 125}}},   // fed in from the sides, every 120 or less a kind 95 and a ring
    {6, {{119, true, 60},       // every 15 (d1-d3 10) kinds 147, 146, 37, 36 in turn, rings
         {120, true, 65}}},     // every 60 or less kinds 38, 94, 38, 93, 39 backwards
    {6, {{123, true, 25},       // every 10 six of kind 43 upwards
         {126, true, 25},       // every 12 or less kinds 44 and 45 anywhere on the field
         {128, true, 75}}},     // every 12 (d1-d3 8) a kind 47, the fans on the long period
};
// clang-format on

}  // namespace mkdata
