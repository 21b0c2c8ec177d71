// The one line a player gets for a file of the game's data that is missing or damaged. The game
// goes on with what it has (no enemies, no dialogue, no pictures, no sound); the line names the
// file, what is wrong with it and what the player will miss, once per file and program run:
//   data: stg.dat is missing; the stages have no enemies and their bosses never come
#pragma once

#include <string>

#include "game/data/scrambled_file.h"

// Writes "data: <file> <problem>; <what the player misses>" to stderr unless the file was named
// already in this run; true when it wrote the line. `problem` reads after the name ("is
// missing", "is damaged (it is empty)"). What is missed is looked up by the file's name.
bool ReportDataFileOnce(const char* file, const std::string& problem);

// What the player misses without `file`: the stage and picture files by name, the sound
// effects and music tracks by their folder and extension.
const char* WhatIsMissedWithout(const char* file);

// The problem of a refused read of a record of `length` bytes: "is missing", "cannot be read
// (<reason>)", "is damaged (<reason>)"; empty for a record that was read.
std::string DescribeRefusedRecord(const RecordReadResult& read, uint32_t length);

// Checks a ScrambledFile of a `length`-byte record without reading the record: its length word
// and that the file holds the whole record (kRead when both are right).
RecordReadResult InspectScrambledFile(const char* path, uint32_t length);

// Forgets which files were named (for tests that start the game's data over).
void ForgetReportedDataFiles();
