// The censuses of all id ranges, gathered in one book so that the whole script table can be
// checked against their union. Each census file books its own entries once, at start-up.
#pragma once

#include <vector>

#include "census_kit.h"

namespace script_census {

struct BookedCensus {
  int firstBase = 0;
  int lastBase = 0;
  const Census& (*entries)() = nullptr;
};

inline std::vector<BookedCensus>& CensusBook() {
  static std::vector<BookedCensus> book;
  return book;
}

// Defined at namespace scope in a census file: books that file's census under its range.
struct CensusBookEntry {
  CensusBookEntry(int firstBase, int lastBase, const Census& (*entries)()) {
    CensusBook().push_back({firstBase, lastBase, entries});
  }
};

}  // namespace script_census
