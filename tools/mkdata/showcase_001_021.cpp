// Carriers of scripts 1-21, all on stage 1. Each holds at least until its script's first
// emission on every difficulty, mostly for two or three of them; the spawners without a guard
// (13, 21) hold for a few frames only. Every script whose rules also run on death is the
// carrier's death script as it leaves.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase001To021 = {
    {1, {1, true, 90}},     // every 40 (d3 35)
    {1, {2, true, 90}},     // every 40
    {1, {3, true, 90}},     // every 40
    {1, {4, true, 110}},    // every 50
    {1, {5, true, 70}},     // every 30 (d3 20)
    {1, {6, true, 110}},    // every 50
    {1, {7, true, 60}},     // every 6
    {1, {8, true, 170}},    // every 80 (d1 60, d2 and d3 10)
    {1, {9, true, 70}},     // every 30
    {1, {10, true, 90}},    // every 40
    {1, {11, true, 170}},   // every 80 (d2 50)
    {1, {12, true, 70}},    // every 30
    {1, {13, true, 3}},     // on every call
    {1, {14, false, 250}},  // from t = 60 (d2) or 80, d1's cluster at 240
    {1, {15, true, 90}},    // every 40 or less
    {1, {16, true, 130}},   // every 40 or less, d0's ring at 120
    {1, {17, true, 90}},    // every 40 or less
    {1, {18, true, 70}},    // every 30 (d2 and d3 25)
    {1, {19, true, 130}},   // every 60 (d3 50)
    {1, {20, false, 60}},   // every 6
    {1, {21, true, 2}},     // on every call
};
// clang-format on

}  // namespace mkdata
