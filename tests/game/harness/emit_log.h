// A log of the script variants that act in stage play: while it runs, stage play calls every
// enemy script through a logger and every call out of the scripts through one, noting the
// variant (base id + 1000 x difficulty) of the call in progress when it emits (fires, spawns,
// plays a sound, writes a slot) and when it draws a random number.
#pragma once

namespace emit_log {

// Empties the log and puts the loggers in place of EnemyScriptDoor and ScriptDoor.
void Start();
// Puts the game's own door and call outs back.
void Stop();

bool Emitted(int variant);
bool Drew(int variant);
// How many variants emitted, and how many drew.
int EmittedCount();
int DrawingCount();

}  // namespace emit_log
