// The sound effects of stage play and the menus: their ids and the files they load from.
#pragma once

#include <cstdint>

// Size of the per-effect tables, indexed by id.
constexpr int kSoundEffectTableSize = 30;

enum SoundEffectId : int32_t {
  kSeGet = 1,
  kSeDestroy = 2,
  kSeDamage = 3,
  kSeOptionUp = 4,
  kSeBarrier = 5,
  kSeBossDamage = 6,
  kSeShot = 7,
  kSeFlash = 8,
  kSeEffectFlash = 9,
  kSeMissile = 10,
  kSePi = 11,
  kSeFire = 12,
  kSeBomb = 13,
  kSeLaser = 14,
  kSeCursor = 15,
  kSeDecide = 16,
  kSeCancel = 17,
  kSePurchase = 18,
  kSeCrow = 19,
  kSeWhistle = 20,
  kSeRabbitDeath = 21,
  kSeExtraLife = 22,
  kSeBell = 23,
  kSeFinish = 24,
  kSeGun = 25,
  kSeHum = 26,
};

// The effects in load order: file (relative to the program's folder) and voice count.
struct SoundEffectFile {
  int32_t id;
  const char* file;
  int32_t voices;
};
// clang-format off
inline constexpr SoundEffectFile kSoundEffectFiles[] = {
    {kSeGet, "\\se\\get.wav", 5},           {kSeDestroy, "\\se\\dst.wav", 3},
    {kSeDamage, "\\se\\dam.wav", 1},        {kSeOptionUp, "\\se\\up.wav", 1},
    {kSeBarrier, "\\se\\bar.wav", 1},       {kSeBossDamage, "\\se\\bdam.wav", 3},
    {kSeShot, "\\se\\pat.wav", 3},          {kSeFlash, "\\se\\fls.wav", 1},
    {kSeEffectFlash, "\\se\\fls.wav", 1},   {kSeMissile, "\\se\\missile.wav", 3},
    {kSePi, "\\se\\pi.wav", 3},             {kSeFire, "\\se\\fir.wav", 1},
    {kSeBomb, "\\se\\bomb.wav", 3},         {kSeLaser, "\\se\\laser.wav", 2},
    {kSeCursor, "\\se\\poko.wav", 2},       {kSeDecide, "\\se\\puni.wav", 2},
    {kSeCancel, "\\se\\chu1.wav", 2},       {kSePurchase, "\\se\\fget.wav", 1},
    {kSeCrow, "\\se\\karasu.wav", 2},       {kSeWhistle, "\\se\\kiteki.wav", 1},
    {kSeRabbitDeath, "\\se\\usadeath.wav", 1}, {kSeExtraLife, "\\se\\1up.wav", 1},
    {kSeBell, "\\se\\usabell.wav", 1},      {kSeFinish, "\\se\\finish.wav", 1},
    {kSeGun, "\\se\\gun.wav", 1},           {kSeHum, "\\se\\hum.wav", 1},
};
// clang-format on
