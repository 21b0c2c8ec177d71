// The data folder the build writes beside the game (build/<preset>/bin) holds more than the
// generated data: the game itself, the generator's stamp, and what a player's run there left
// (save files, their ".bad" copies, replays, screenshots). Tests that link or copy the folder
// take only the generated data.
#pragma once

#include <string>

inline bool IsGeneratedDataName(const std::string& name) {
  return name != "halvorinth" && name != ".demo_data_stamp" && name != "config.dat" &&
         name != "system.dat" && name != "ranking.dat" && name != "replay" && name != "screen" &&
         !name.ends_with(".bad");
}
