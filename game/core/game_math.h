// Small shared helpers of the game: its one random generator, decimal digits, angles in float
// radians.
//
// Every random number of stage play comes from the C runtime's generator (platform/crt.h), seeded
// at every stage start; a replay reproduces its stage only when the draws come in the same order,
// so each function below documents how many draws it takes.
#pragma once

#include <cstdint>

#include "game/data/angle.h"

// Seeds the generator with the current time in whole seconds since 1970 and returns that seed.
uint32_t SeedRandomFromTime();
void SeedRandom(uint32_t seed);

// The generator as the game has driven it: its last seed and the draws taken since, which
// together fix its state. Every draw of the game goes through DrawRandom or GetRandomRange.
struct RandomUse {
  uint32_t seed;
  uint32_t draws;
};
extern RandomUse GameRandom;

// One draw, 0 to 32767.
int32_t DrawRandom();

// lo + (rand() * rand()) mod (hi - lo + 1): always exactly two draws. Small remainders are
// favoured (the product of two draws is not uniform). hi < lo returns lo.
int32_t GetRandomRange(int32_t lo, int32_t hi);

// Decimal digits of n (1 for 0 to 9 and for every negative value).
int32_t CountDigits(int32_t n);
// Digit `position` of value counted from 1 at the units: (value / 10^(position-1)) mod 10, both
// truncating toward zero (negative values give negative digits). position < 1 acts as 1.
int32_t GetDigit(int32_t value, int32_t position);

// Adds 2*pi until the angle is 0 or more; angles already 0 or more come back unchanged.
// Angles below -65536 are first reduced into one turn; NaN and infinities give 0.
float WrapAnglePositive(float angle);
float AbsFloat(float x);

// Appends the text to a file opened in text mode.
void AppendTextToFile(const char* path, const char* text);
