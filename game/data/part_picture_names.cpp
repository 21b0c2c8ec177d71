/*
 * Two parallel name tables indexed by part number: entry n of one belongs with entry n of the
 * other, so their order must stay in step.
 */
#include "game/data/part_picture_names.h"

// Parts 0 and 18 share "fm_front"; parts 20 to 22 share "fm_wiper".
const char PartPictureNames[kPartNameCount][kPartNameLength] = {
    "fm_front", "fm_ria",      "fm_obit", "fm_pin",    "fm_sapo",   "fm_shell",
    "fm_twin",  "fm_3way",     "fm_back", "fm_wall",   "fm_umbrella", "fm_v2",
    "fm_naia",  "fm_hukuro",   "fm_sword", "fm_kata",  "fm_bring",  "fm_hylow",
    "fm_front", "fm_wing",     "fm_wiper", "fm_wiper", "fm_wiper",  "fm_zero",
    "",         "",            "",        "",          "",          ""};

// Sharing differs here: only part 20 has "win_wiper", while 21 and 22 take "win_front".
const char PartWindowNames[kPartNameCount][kPartNameLength] = {
    "win_front", "win_ria",      "win_obit", "win_pin",   "win_sapo",     "win_shell",
    "win_twin",  "win_3way",     "win_back", "win_wall",  "win_umbrella", "win_v2",
    "win_naia",  "win_hukuro",   "win_sword", "win_kata", "win_bring",    "win_hylow",
    "win_front", "win_wing",     "win_wiper", "win_front", "win_front",   "win_zero",
    "",          "",             "",         "",          "",             ""};
