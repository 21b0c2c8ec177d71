// VornMCI: CD audio, one wave file and one MIDI file through MCI command strings, under the
// aliases "cdaudio", "wave" and "midi". Every play asks for a notification to the engine window;
// OnNotify (called by the window procedure for a successful one) replays what loops and closes
// or stops the rest. Main thread only; MCI's result codes are not examined.
#pragma once

#include <cstdint>

class VornMCI {
 public:
  // Module start (option bit 0x80): opens the CD device and starts the mixer. Returns 1.
  static int32_t Initialize();
  // Stops everything, restores the mixer's start-up volumes and closes the CD device.
  static void Finalize();
  // A playback has ended normally.
  static void OnNotify();

  static void OpenCD();
  static void CloseCD();
  // Asks whether a disc is present and, when one is, reads its track table.
  static void CheckCDMedia();
  static void EjectCD();
  static void CloseCDDoor();
  // Tracks first..last (0 is the whole disc); nothing without a disc or for tracks outside
  // 0..count.
  static void PlayCD(int32_t first, int32_t last, int32_t loop);
  static void PlayCDRange(int32_t first, int32_t last);
  static void LoopCDRange(int32_t first, int32_t last);
  static void PlayCDTrack(int32_t track);
  static void LoopCDTrack(int32_t track);
  static void PlayCDAll();
  static void LoopCDAll();
  static void StopCD();
  // Pauses the playing CD, or resumes it where it paused, to the end of the stored range.
  static void PauseCD();

  // A file name too long for the 255-character command leaves everything as it was.
  static void PlayWave(const char* file_name);
  static void LoopWave(const char* file_name);
  // Pausing stops the file; resuming plays it again from its beginning.
  static void PauseWave();
  static void StopWave();
  static void PlayMidi(const char* file_name);
  static void LoopMidi(const char* file_name);
  static void PauseMidi();
  static void StopMidi();
};
