// The program hooks of the engine's whole-program tests: each test sets what the engine's
// configuration callback and the program's main do before it runs VornApp::Main.
#pragma once
#include <filesystem>
#include <functional>
#include <vector>

namespace whole_program {

extern std::function<void()> configure;
extern std::function<void()> body;

// Writes interleaved stereo float at 44,100 Hz as a 16-bit WAV (folders made as needed).
void WriteStereoWave(const std::filesystem::path& path, const std::vector<float>& stereo);

}  // namespace whole_program
