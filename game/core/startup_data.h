// Start-up data: configuration, music list, progress, folders, ranking, fades, sound effects.
#pragma once

// Runs once before the first screen: reads "config.dat" (either form) and applies its display
// settings, fills the music table, sets the run defaults the configuration decides, reads
// "system.dat", creates the "replay" and "screen" folders beside the program, and loads the
// ranking, the fade pictures and the sound effects. Every file is optional: a missing or
// damaged one gives defaults.
void InitGameData();
