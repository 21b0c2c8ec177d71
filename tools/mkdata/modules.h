// The modules of the demo data, one per kind of file. A later kind of file adds its module
// here and to the list in generator.cpp.
#pragma once

#include "tools/mkdata/mkdata.h"

namespace mkdata {

// "stg3.dat": the picture archive of the fades, of stage play and of the front end.
Module Stg3ArchiveModule();
// "stg4.dat": the portraits of the dialogue scenes.
Module PortraitArchiveModule();
// "stg5.dat": the cut-in sheets.
Module CutInArchiveModule();
// "stg6.dat": the formation parts' pictures and windows and the shop's messages.
Module PartArchiveModule();
// "stg7.dat": the ending scenes' pictures.
Module EndingArchiveModule();
// "se\\*.wav": the sound effects loaded at start-up.
Module SoundEffectModule();
// "se\\*.mp3": the music tracks and the start-up placeholder.
Module MusicModule();
// "gf\\_bgp_mode.bmp": the start-settings background.
Module StartSettingsPictureModule();
// "stg.dat": the enemy templates of the six stages.
Module StageTemplatesModule();
// "stg2.dat": the dialogue scenes.
Module DialogueModule();
// "demo\\sound\\": WAV sounds and a sound pack for the engine's sound module.
Module DemoSoundModule();
// "demo\\music\\": MIDI tunes for the engine's music module.
Module DemoMusicModule();
// "demo\\fonts\\": a ZFD font with its sheet archive and a character-list file.
Module DemoFontModule();
// "demo\\sheet.bmp": a labelled grid larger than one texture, for the engine's sheets.
Module DemoSheetModule();
// "demo\\models\\": X files (a textured box, a skinned and animated arm) and their textures.
Module DemoModelsModule();
// "demo\\models\\height.bmp": a height map (red) with a hill and a valley.
Module DemoHeightMapModule();
// "demo\\shaders\\": a vertex and a pixel shader source for the engine's shader objects.
Module DemoShaderModule();
// "demo\\scenes\\": a ZSF scene and its texture archive for the engine's scene module.
Module DemoScenesModule();
// "se\\op.avi": the opening movie.
Module MovieModule();

}  // namespace mkdata
