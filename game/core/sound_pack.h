// Sound packs and streamed sounds of the sound-effect layer. A pack (game/data/sound_pack_file.h)
// holds many WAVs found by name; the loaders read the pack that Sound.path names, so the caller
// sets it with MakeSoundPath first. A long entry streams: its slot has one 4-second buffer that
// loops and is refilled 2 seconds at a time, so RefillSoundStreams must run at least once per
// 2 seconds of play (normally once a frame). Main thread only.
#pragma once

#include <cstdint>

#include "game/core/sound_effects.h"

constexpr DWORD kStreamBufferFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                     DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
                                     DSBCAPS_GETCURRENTPOSITION2;

// Loads the entry (name in any case) into a free slot with |voices| voices (at most 10): the
// slot, or -1.
int32_t LoadPackedSound(const char* name, int32_t voices);
// Streams the entry, whose play loops back to `loopOffset` bytes into its data; an entry under
// 5 seconds loads as a one-voice sound instead. The slot, or -1.
int32_t LoadPackedSoundStream(const char* name, uint32_t loopOffset);
// Refills the slot's buffer with the stream's first chunk: 1, or 0 when the pack cannot be read.
int32_t RestartSoundStream(int32_t slot);
// Writes the next chunk of every playing stream whose play cursor has passed the latest chunk's
// start; a stream whose data ran out gets one chunk of silence and then stops. 0 when some
// pack could not be read this pass (the other streams were still served), else 1.
int32_t RefillSoundStreams();
// Sets the primary buffer's format (rate 8, 11, 22, 44 meaning 8,000 to 44,100 Hz; other
// numbers are Hz) and reloads every slot where it came from, with its frequency, volume and
// pan. 0 when the format is refused: the slots then have no voices.
int32_t SetSoundFormat(int32_t channels, int32_t rate, int32_t bits);
// Appends "<program folder><wavName>" to "<program folder><packName>" as an entry named after
// the part of wavName after its last backslash. 1, or 0 when the WAV cannot be read, its name
// is too long or the pack cannot be written.
int32_t AppendToSoundPack(const char* packName, const char* wavName);
// Appends every "*.WAV" of "<program folder><folder>" (folder relative and beginning with a
// backslash, or empty) in name order, after deleting the pack first when asked. 1, or 0 when
// any append failed (the others are still in the pack).
int32_t BuildSoundPack(const char* packName, const char* folder, int32_t deleteFirst);
