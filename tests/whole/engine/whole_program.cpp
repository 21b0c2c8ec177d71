#include "tests/whole/engine/whole_program.h"

#include "engine/app/app_hooks.h"

namespace whole_program {

std::function<void()> configure;
std::function<void()> body;

}  // namespace whole_program

void ConfigureApplication() {
  if (whole_program::configure) whole_program::configure();
}

int GameMain(int, char**) {
  if (whole_program::body) whole_program::body();
  return 0;
}
