// Test controls of the music classes: failures on demand and the synthesiser they play with.
#pragma once

#include "platform/win32_com.h"

namespace platform::testing {

// The next creation of the loader or the performance class (CoCreateInstance of
// CLSID_DirectMusicLoader or CLSID_DirectMusicPerformance) fails with `result`;
// REGDB_E_CLASSNOTREG stands for DirectMusic not being installed.
void FailDirectMusicClass(const CLSID& clsid, HRESULT result);

// Music calls that can be made to fail.
enum class DirectMusicCall {
  kInitAudio,        // IDirectMusicPerformance8::InitAudio
  kCreateAudioPath,  // CreateStandardAudioPath
  kGetObjectInPath,  // IDirectMusicAudioPath8::GetObjectInPath
};
// The next `times` calls of that kind fail.
void FailDirectMusicCall(DirectMusicCall call, int times = 1);

// Performances made from now on render with the square-wave test synthesiser (no soundfont):
// every held note is a square wave at its pitch whose amplitude is key / 256 × velocity / 127.
void UseSquareWaveSynth(bool use);

// Clears the failures and goes back to the soundfont synthesiser.
void ResetDirectMusic();

}  // namespace platform::testing
