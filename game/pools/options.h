// The option units that fly around the ship, and the formation parts that set their fire, the
// ship's speed and the extra drops.
#pragma once

#include <cstdint>

struct PlayerOption {
  uint8_t active;
  uint8_t docked;  // 1: sits at its formation place
  float x, y;
  float speed;
  float fireAngle;
  float moveAngle;
  int16_t timer;  // frames since it last docked
};
constexpr int kPlayerOptionCount = 12;
constexpr int kPlayerOptionMax = 10;
extern PlayerOption PlayerOptions[kPlayerOptionCount];

struct FormationPart {
  int16_t interval;  // option fire interval, frames
  int16_t shot;      // option shot type
  float speed;       // ship speed while options exist
  float falloff;     // damage loss per option
  uint8_t drop;      // extra large items per kill while options exist
};
constexpr int kFormationPartCount = 24;
extern FormationPart FormationParts[kFormationPartCount];

// The row of a formation type, or zeros outside the table.
const FormationPart& FormationPartRow(int type);

// The formation type a part number plays as: a part outside the table (a damaged replay can
// carry one) plays as the empty type 22.
int FormationTypeOf(int part);

// The ship's speed before the slow-down: the formation part's while units are out, else 4.2.
// The empty rows (types 21 and 22) give no speed, so a ship with units moves at 4.2 there too.
float FormationShipSpeed(int formationType, int options);

// Refills the formation table (every stage start).
void FillFormationParts();

// Every option record inactive (the ship's count is left alone).
void ClearOptions();

// One more unit at the ship, flying to its place; nothing once ten are out.
void AddOption();

// Turns the formation's angle and radius by the formation type and the keys (once a player
// pass, in every ship state).
void SpinFormation();
