// Pictures compared by their pixels: which archive entry a stage picture was made from.
#pragma once

class VornSurface;
class VornTexture;

// Whether two pictures hold the same pixels (false when either is missing).
bool SamePicture(VornSurface* a, VornSurface* b);
bool SamePicture(VornTexture* a, VornTexture* b);

// Whether `picture` holds the pixels of entry `entry` of archive `archive`.
bool ShowsEntry(VornSurface* picture, const char* archive, const char* entry);
bool ShowsEntry(VornTexture* picture, const char* archive, const char* entry);
