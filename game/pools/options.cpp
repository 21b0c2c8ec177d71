/*
 * Keeps the option units as the leading records of a fixed array, with the ship's count as the
 * index of the next one, and answers what a formation part does for them. The lookups read a table
 * that is zero until FillFormationParts copies the constant rows in. ClearOptions leaves the count
 * alone, so starting over means zeroing PlayerState.options before the first AddOption.
 */
#include "game/pools/options.h"

#include "game/pools/player.h"
#include "game/pools/table_rows.h"

PlayerOption PlayerOptions[kPlayerOptionCount]{};
FormationPart FormationParts[kFormationPartCount]{};

namespace {

// clang-format off
constexpr FormationPart kFormationRows[kFormationPartCount] = {
    {11, 1, 4.6f, 0.02f, 0}, {9, 1, 4.6f, 0.0f, 0},     {7, 1, 3.2f, 0.0f, 0},
    {13, 1, 2.6f, 0.03f, 1}, {13, 1, 3.6f, 0.04f, 0},   {8, 1, 4.6f, 0.0f, 1},
    {9, 1, 4.0f, 0.02f, 0},  {8, 1, 4.0f, 0.0f, 0},     {8, 1, 4.6f, 0.02f, 1},
    {13, 1, 3.2f, 0.0f, 0},  {13, 1, 4.0f, 0.0f, 1},    {7, 1, 4.6f, 0.02f, 0},
    {10, 1, 3.8f, 0.0f, 1},  {6, 2, 5.0f, 0.0f, 2},     {2, 2, 4.0f, 0.0f, 2},
    {26, 5, 3.0f, 0.04f, 1}, {5, 1, 3.0f, 0.06f, 2},    {2, 2, 4.0f, 0.0f, 0},
    {10, 3, 4.0f, 0.03f, 0}, {6, 1, 4.6f, 0.03f, 0},    {3, 4, 4.0f, 0.03f, 1},
    {0, 0, 0.0f, 0.0f, 0},   {0, 0, 0.0f, 0.0f, 0},     {10000, 4, 4.6f, 0.0f, 3},
};
// clang-format on

constexpr float kHalfPi = 1.5707964f;

}  // namespace

const FormationPart& FormationPartRow(int type) { return TableRowOrZero(FormationParts, type); }

int FormationTypeOf(int part) { return part >= 0 && part < kFormationPartCount ? part : 22; }

float FormationShipSpeed(int formationType, int options) {
  const float speed = FormationPartRow(FormationTypeOf(formationType)).speed;
  // Type 15 gives 3.0 with units out and 4.2 with none; part 40 becomes type 22, whose zero speed
  // also gives 4.2.
  return options == 0 || speed == 0.0f ? 4.2f : speed;
}

void FillFormationParts() {
  for (int i = 0; i < kFormationPartCount; ++i) FormationParts[i] = kFormationRows[i];
}

void ClearOptions() {
  for (PlayerOption& o : PlayerOptions) o = PlayerOption{};
}

void AddOption() {
  PlayerStateData& p = PlayerState;
  if (p.options < 0 || p.options >= kPlayerOptionMax) return;
  PlayerOption& o = PlayerOptions[p.options];
  o.active = 1;
  o.docked = 0;
  o.x = p.x;
  o.y = p.y;
  o.speed = 5.4f;
  o.fireAngle = o.moveAngle = kHalfPi;
  o.timer = 0;
  ++p.options;
}
