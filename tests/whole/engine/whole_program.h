// The program that the engine's whole-program tests run: a windowed engine with the modules of
// `option` (the sound module, 0x04, unless told), on the null sink, logging beside itself. Each
// test hands it the body of its GameMain.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace wholeprogram {

// Runs VornApp::Main with `body` as the game main; returns the program's log (CR removed).
// *exit_code gets Main's result. `configure`, when given, runs at the end of the program's
// configuration callback (more VornApp setters).
std::string Run(const std::function<void()>& body, int* exit_code, unsigned option = 0x04,
                const std::function<void()>& configure = nullptr);

// Writes interleaved float samples as a 16-bit PCM WAV (by default: stereo at the output rate).
void WriteWave(const std::filesystem::path& path, const std::vector<float>& samples,
               int channels = 2, int rate = 44100);

// The demo sound pack that the build writes beside the game, and its one-second drum bar
// (mono, 44,100 Hz) as float; empty when the demo data is missing.
std::string PackPath();
std::vector<float> DrumBar();

// tests/output of the build folder.
std::filesystem::path OutputFolder();

}  // namespace wholeprogram
