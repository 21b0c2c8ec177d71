// Carriers of scripts 22-42, spread over stages 2-6. Each holds at least until its script's
// first emission on every difficulty; the heavy spawners (22, 30, 35) hold only for a few of
// their calls and 26, which spawns on every call, for two frames.
#include "tools/mkdata/showcase.h"

namespace mkdata {

// clang-format off
const std::vector<ShowcaseCarrier> kShowcase022To042 = {
    {2, {22, true, 30}},    // every 10, a ring of kind 58
    {2, {23, true, 70}},    // every 30 or less
    {2, {24, false, 60}},   // every 10 or less, d3 none
    {2, {25, true, 130}},   // every 60, d3 none
    {2, {26, true, 2}},     // on every call
    {3, {27, true, 110}},   // every 100 (d2 40, d3 30), a row of kind 61 above the field
    {3, {28, true, 60}},    // every 25
    {3, {29, true, 130}},   // every 60 (d3 30), d0 none
    {3, {30, true, 40}},    // every 3 (d1-d3 2) a kind 62
    {4, {31, true, 110}},   // the burst from t = 4, kind 20 at 50, the next burst at 100
    {4, {32, true, 110}},   // every 50 or less
    {4, {33, true, 150}},   // every 140 (d3 80)
    {4, {34, true, 130}},   // every 60 or less
    {5, {35, true, 40}},    // every 18 a kind 18
    {5, {36, true, 90}},    // every 40
    {5, {37, true, 110}},   // every 50 (d3 40)
    {5, {38, true, 170}},   // every 80 (d3 60)
    {6, {39, true, 50}},    // every 15
    {6, {40, true, 90}},    // every 40 or less
    {6, {41, true, 50}},    // every 15 a ring of kind 78
    {6, {42, true, 50}},    // every 12, along the heading
};
// clang-format on

}  // namespace mkdata
