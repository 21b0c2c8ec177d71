#include "game/pools/player_shots.h"

#include "game/pools/table_rows.h"

PlayerShot PlayerShots[kPlayerShotCount]{};
PlayerShotKind PlayerShotKinds[kPlayerShotKindCount]{};

const PlayerShotKind& PlayerShotKindRow(int kind) { return TableRowOrZero(PlayerShotKinds, kind); }

void InitPlayerShots() {
  for (PlayerShot& s : PlayerShots) s.active = 0;
  for (int i = 0; i < kPlayerShotKindCount; ++i) PlayerShotKinds[i] = PlayerShotKindTableRow(i);
}

void FirePlayerShot(int16_t, float, float, float) {}
