// The entry names in "stg6.dat" of each formation part's picture (256 x 256) and window
// (256 x 128), one per part number 0 to 29; parts 24 to 29 have none (empty names). Several
// parts share a picture or a window.
#pragma once

constexpr int kPartNameCount = 30;
constexpr int kPartNameLength = 256;

extern const char PartPictureNames[kPartNameCount][kPartNameLength];
extern const char PartWindowNames[kPartNameCount][kPartNameLength];
