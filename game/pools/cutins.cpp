/*
 * Defines the cut-in's shared state, zeroed at start, and reads cells through TableRowOrZero.
 */
#include "game/pools/cutins.h"

#include "game/pools/table_rows.h"

CutInPart CutInParts[kCutInPartCount]{};
CutInCell CutInCells[kCutInCellCount]{};
CutInStateData CutIn{};
uint8_t CutInGuards[kCutInGuardBytes]{};

const CutInCell& CutInCellRow(int cell) { return TableRowOrZero(CutInCells, cell); }
