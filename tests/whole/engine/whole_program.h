// The program hooks of the engine's whole-program tests: each test sets what the engine's
// configuration callback and the program's main do before it runs VornApp::Main.
#pragma once
#include <functional>

namespace whole_program {

extern std::function<void()> configure;
extern std::function<void()> body;

}  // namespace whole_program
