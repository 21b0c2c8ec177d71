// A look over a picture archive before the game needs its pictures: the header and every entry's
// header are read, the pictures are not. An archive that fails here gives black pictures
// where its entries would be drawn.
#pragma once

#include <string>

// Empty when the archive looks whole: the magic "ZAG", at least one entry, and entries that
// each have a size and format in range and stored data that lies within the file and can hold
// its pixels, the last one ending where the file ends. Otherwise the problem, worded to follow
// the file's name ("is missing", "is damaged (entry 3 \"bgp_01\" runs past the end of the
// file)").
std::string InspectPictureArchive(const char* path);
