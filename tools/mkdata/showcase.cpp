#include "tools/mkdata/showcase.h"

namespace mkdata {
namespace {

// Every range's carriers; a range that lands adds its line.
const std::vector<ShowcaseCarrier>* const kRanges[] = {
    &kShowcase001To021, &kShowcase022To042, &kShowcase043To069, &kShowcase101To130,
    &kShowcase131To155, &kShowcase156To180, &kShowcase181To205, &kShowcase206To231,
};

}  // namespace

std::vector<CarrierChain> ShowcaseCarriers(int stage) {
  std::vector<CarrierChain> carriers;
  for (const std::vector<ShowcaseCarrier>* range : kRanges)
    for (const ShowcaseCarrier& c : *range)
      if (c.stage == stage + 1) carriers.push_back(c.chain);
  return carriers;
}

}  // namespace mkdata
