// The two functions the program built on the engine supplies; VornApp::Main calls them by name.
#pragma once

// Sets the application's configuration through the VornApp setters. Runs before anything else
// is created; may call VornApp::Exit to end the program at once.
void ConfigureApplication();

// The program's whole life once the modules are up; returns when VornApp::Run reports the end.
int GameMain(int argc, char** argv);

// The process's argument count and vector as VornApp::Main hands them to GameMain. The program's
// entry stores them before it calls WinMain.
void VornSetProcessArguments(int argc, char** argv);

// True when the last VornApp::Main refused to start the program (a second instance, no window,
// modules that could not be brought up); the process then ends with a non-zero status even
// though Main itself answers 0.
bool VornStartupRefused();
