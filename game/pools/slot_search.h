// The search for the first free record of a pool, with take-only sweeps.
//
// A plain search walks the pool from its first slot. While a sweep of the pool is open, the
// caller promises that records are only taken, never freed: the slots a search has passed over
// then stay live, so the next search goes on from where the last one stopped and still finds
// the first free slot. A sweep over a full pool stops searching after its first miss.
#pragma once

#include <algorithm>

class SlotSearch {
 public:
  // Off: sweeps are ignored and every search starts at the first slot (to compare the two).
  static inline bool sweepsOn = true;

  // The first index in [begin, end) whose record's active byte is 0, or -1 when there is none.
  template <typename Record>
  int Find(const Record* pool, int begin, int end) {
    const bool sweeping = open_ > 0 && sweepsOn;
    for (int i = sweeping ? std::max(begin, next_) : begin; i < end; ++i)
      if (pool[i].active == 0) {
        // Not past it: a caller may look for a slot and then not take it.
        if (sweeping) next_ = i;
        return i;
      }
    if (sweeping) next_ = end;
    return -1;
  }

  void Open() {
    if (open_++ == 0) next_ = 0;
  }
  void Close() { --open_; }
  // Slot `slot` was freed: an open sweep searches from it again. The pools' own clearing and
  // freeing functions call it, so that they may run inside a sweep.
  void Freed(int slot) { next_ = std::min(next_, std::max(slot, 0)); }

 private:
  int open_ = 0;  // sweeps open (they nest)
  int next_ = 0;  // while sweeping: every slot below it was seen live
};

// One take-only sweep of a pool, for the life of the object.
class SlotSweep {
 public:
  explicit SlotSweep(SlotSearch& search) : search_(search) { search_.Open(); }
  ~SlotSweep() { search_.Close(); }
  SlotSweep(const SlotSweep&) = delete;
  SlotSweep& operator=(const SlotSweep&) = delete;

 private:
  SlotSearch& search_;
};
