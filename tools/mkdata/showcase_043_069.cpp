// Carriers of scripts 43-69 (66 has none), spread over stages 2-6. Each holds at least until its
// script's first emission on every difficulty. 43 spawns a ring on every call and holds for
// two frames; 59 and 60 lay their bars on every call for a second or two; the feeders that
// drop enemies in from fixed points above the field (50-53, 58) hold long enough for their
// columns to sweep and recur; 61's carrier already runs its script on the way down from above
// the field.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase043To069 = {
    {2, {43, true, 2}},     // on every call, a ring of kind 79
    {2, {44, true, 50}},    // every 20 (d1, d2 15, d3 12) kind 82 around the facing
    {2, {45, true, 70}},    // every 30 or less
    {2, {46, true, 90}},    // every 40 (d1-d3 20)
    {2, {47, true, 50}},    // every 20 a row of kind 83
    {2, {48, true, 30}},    // every 5 (d2, d3 4)
    {2, {55, true, 90}},    // every 40 or less
    {3, {49, true, 50}},    // every 20
    {3, {50, true, 220}},   // every 17, kind 121 on two counts of four
    {3, {51, true, 220}},   // every 9, kind 121 on eight (d2, d3 nine) counts of twelve
    {3, {52, true, 220}},   // every 17, four of kind 121 on counts 4 and 0 of eight
    {3, {54, true, 90}},    // every 40 or less, two of kind 12
    {4, {56, true, 70}},    // every 60 or less
    {4, {57, true, 80}},    // every 70 or less
    {4, {59, false, 60}},   // on every call, d3 none
    {4, {60, false, 60}},   // on every call, d3 none
    {5, {53, true, 220}},   // every 9, two columns of kind 121 sweeping out and back
    {5, {58, true, 220}},   // every 17, kinds 122 and 123
    {5, {61, true, 60, true}},  // every 15 a kind 125, from above the field on
    {5, {62, true, 130}},   // every 60 or less
    {5, {63, true, 70}},    // every 30 (d3 25), a kind 12
    {6, {64, true, 40}},    // every 12 (d2, d3 8)
    {6, {65, true, 110}},   // every 50 or less
    {6, {67, true, 110}},   // every 50, a fan of kind 144
    {6, {68, true, 90}},    // every 40
    {6, {69, true, 90}},    // every 40 or less
};
// clang-format on

}  // namespace mkdata
