// Where the tree's sources and this build's outputs are. Only build_folders.cpp is told them by
// the build: every other test source then compiles to the same object in any clone of the tree,
// so a compiler cache filled by one clone serves the next.
#pragma once

#include <string>

// The tree's top folder (fixtures are under tests/fixtures).
const std::string& SourceFolder();
// The build folder (build/<preset>): the game and its data folder are in bin/.
const std::string& BuildFolder();
