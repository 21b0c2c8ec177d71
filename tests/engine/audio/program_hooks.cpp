// The program hooks the engine's application frame expects; these tests never run the frame.
#include "engine/app/app_hooks.h"

void ConfigureApplication() {}
int GameMain(int, char**) { return 0; }
