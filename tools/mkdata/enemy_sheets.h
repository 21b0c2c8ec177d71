// What each stage shows of the enemy sheets: the sheets it draws its enemies from and the rows
// of the enemy kind table that its enemies take their pictures from.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace mkdata {

// The sheets of stage `stage` (0-5): its own, then the one its boss fight swaps in, if any.
std::vector<std::string> StageEnemySheets(int stage);

// Every row of the kind table that an enemy of stage `stage` (0-5) can show: the sprite kinds
// of every step of every record of its table, with their second frames.
std::set<int> StageSpriteRows(int stage);

}  // namespace mkdata
