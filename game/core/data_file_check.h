// Start-up's look over the files that screens and stages read later: the dialogue file, the
// picture archives and the music tracks. Each that is missing or damaged is named once on
// stderr with what the player will miss (ReportDataFileOnce); the game starts all the same.
#pragma once

// Run by InitGameData, after the music table is set.
void CheckDataFiles();
