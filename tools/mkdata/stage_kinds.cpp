// One table of kinds per stage. A kind is written once per stage and its step 0 never changes
// once a script spawns it: a spawner that passes 0.0 for an angle takes step 0's, so step 0's
// angles are always set. A later user of the same kind may add steps after it.
#include "tools/mkdata/stage_kinds.h"

#include <cstring>
#include <vector>

namespace mkdata {
namespace {

constexpr float kRadPerDeg = 0.017453292f;
constexpr float kKeep = -1.0f;  // a negative step angle leaves the enemy's own
constexpr int16_t kFadeFrames = 30;
constexpr float kHomingLimit = 1.0f;  // degrees a frame

// A short-lived mover without a script of its own: it flies straight along its heading, may
// then turn toward the ship for a while, and fades out unhittable. A kind without flight is a
// beam's sprite: its spawner places it anew on every frame, so it shows for that one frame,
// out of reach of the shots (the beam's own bullets are what hit).
struct KindSpec {
  int16_t kind;
  int16_t sprite;  // row of the kind table
  float speed;     // pixels a frame
  float heading;   // degrees: step 0's facing and heading
  int16_t flight;  // frames of straight flight (0: shown one frame where it is spawned)
  int16_t homing;  // frames turning toward the ship afterwards (0: none)
  int32_t hp;
};

// clang-format off
// Kinds that more than one stage uses, alike on each.
constexpr KindSpec kEscort12    = {12,  12,  2.2f,  90.0f,  60,  90, 20};  // turning to the ship
constexpr KindSpec kBehind53    = {53,  53,  1.5f, 270.0f,  80, 100, 16};  // released behind
constexpr KindSpec kDropped121  = {121, 121, 2.5f,  90.0f, 260,   0, 10};  // dropped in from above
// Fed in at a side edge (124, 125): a spawn at the left edge passes 0 and takes step 0's
// heading, which points into the field; the right edge passes 180. 123 sends it upwards.
constexpr KindSpec kSideFed43   = {43,  43,  2.6f,  10.0f, 170,   0,  6};
// Spawned on the field's edge or corner (112), then turning in toward the ship.
constexpr KindSpec kCorner39    = {39,  39,  1.8f,  90.0f,  40, 140, 12};
// Fed in at an edge (132, 133): the left edge's spawns pass 0 and take step 0's heading, into
// the field; the other edges pass headings that point in.
constexpr KindSpec kEdge48      = {48,  48,  2.0f,  90.0f, 200,   0, 12};
constexpr KindSpec kEdge49      = {49,  49,  2.0f,  10.0f, 200,   0, 12};
// The down beams' sprites (137, 175, 176): charging, then the two in turn.
constexpr KindSpec kBeam63      = {63,  63,  0.0f,  90.0f,   0,   0,  1};
constexpr KindSpec kBeam64      = {64,  64,  0.0f,  90.0f,   0,   0,  1};
constexpr KindSpec kBeam65      = {65,  65,  0.0f,  90.0f,   0,   0,  1};

const std::vector<KindSpec> kStageKinds[kStageCount] = {
    {   // stage 1: the kinds of scripts 1-21
        {11, 11, 3.0f,  90.0f, 140,   0,  6},  // a dart along the aim (9)
        kEscort12,                              // (2, 10)
        {13, 13, 1.8f, 270.0f,  60, 120, 20},  // released behind, then turning back (11)
        {14, 14, 1.6f,  90.0f, 180,   0, 20},  // the ring of 13
        {15, 15, 2.4f,  90.0f, 150,   0,  6},  // dropped straight down (15)
        {16, 16, 2.0f,  90.0f,  40, 100,  6},  // dropped, then homing (17)
        {19, 19, 2.6f,  90.0f, 140,   0,  6},  // along the dropper's facing (16)
        kBehind53,                              // (12)
        {54, 54, 2.4f, 270.0f,  30, 120,  6},  // the fan of 14, turning back
        {55, 55, 1.2f,  90.0f, 200,   0,  4},  // a drifting mine (21)
        kBeam63,                                // the beam's warning sprite (137)
        kBeam64,                                // the beam's sprites, in turn
        kBeam65,
    },
    {   // stage 2
        {58, 58, 2.0f,  90.0f, 120,   0,  8},  // the rings of 22
        {59, 59, 2.5f,  90.0f, 140,   0,  8},  // the columns of 24
        {60, 60, 1.5f,  90.0f, 200,   0,  6},  // dropped on every call (26)
        {79, 79, 1.0f,  90.0f, 120,   0,  6},  // the turret circles of 43
        {82, 82, 2.0f,  90.0f, 100,   0,  8},  // escorts all round the facing (44)
        {83, 83, 2.2f,  90.0f, 150,   0,  8},  // the rows of 47
        {1, 1, 1.4f,  90.0f, 150,   0,  6},    // scattered around the spawner (101)
        {9, 9, 2.4f,  90.0f, 150,   0,  4},    // dropped below it (103)
        {23, 23, 2.0f, 90.0f,  70,  80, 10},   // flung out beside the aim, then homing (107)
        {25, 25, 2.6f, 90.0f, 160,   0,  8},   // along the aim (108)
        kEdge48,                               // (132)
        kEdge49,
        {10, 10, 2.4f, 270.0f, 100,   0,  6},  // half-rings upwards (139)
        {76, 76, 2.0f,  90.0f, 150,   0,  6},  // dropped on every call (149)
        {77, 77, 2.0f,  90.0f, 150,   0,  6},
        {84, 84, 1.5f,  90.0f, 120,   0, 20},  // dropped below its spawner (150)
        {124, 124, 2.2f, 90.0f, 140,  0,  6},  // its fan
        {85, 85, 2.0f,  90.0f, 150,   0,  8},  // its heading turning by the period (151)
        {86, 86, 1.8f,  90.0f, 150,   0,  8},  // facing anywhere, heading down (152)
        {89, 89, 1.8f,  90.0f, 150,   0,  8},  // below its spawner (156)
        {100, 100, 0.8f, 90.0f,  60, 100,  6},  // round the ship, facing it (160)
        {132, 132, 2.2f, 90.0f, 140,   0,  8},  // along the heading (181, 182)
        {133, 133, 2.2f, 90.0f, 140,   0,  8},
        {134, 134, 0.0f, 90.0f,   0,   0,  1},  // the beam's charging sprite (183)
        {135, 135, 0.0f, 90.0f,   0,   0,  1},  // its sprites, in turn
        {136, 136, 0.0f, 90.0f,   0,   0,  1},
        {161, 161, 1.0f, 90.0f, 120,   0, 10},  // below, in drawn directions (205)
        {169, 169, 1.6f, 90.0f, 120,   0,  8},  // on the spiral of 213
        {170, 170, 1.6f, 90.0f, 120,   0,  8},
        {181, 132, 1.4f, 90.0f, 200,   0, 10},  // down each side in turn (226); no picture of its own
    },
    {   // stage 3
        {61, 61, 1.8f,  90.0f, 300,   0, 20},  // the rows above the field (27)
        {62, 62, 3.0f,  90.0f, 160,   0, 10},  // the stream of 30
        kEscort12,                              // (54)
        kDropped121,                            // (50-52)
        {24, 24, 2.0f,  90.0f, 140,   0,  8},  // sent round the compass (109, 114)
        {34, 34, 1.8f,  90.0f, 200,   0, 10},  // dropped straight down (117)
        {175, 175, 2.2f, 90.0f, 200,   0, 10},  // from a corner toward the ship (133)
        // From an edge; at the left edge 133 passes 0 for its heading: step 0's, into the
        // field. No picture of its own: an animated one.
        {176, 124, 2.0f, 10.0f, 200,   0, 10},
        {102, 102, 1.8f, 90.0f, 150,   0,  8},  // in pairs to either side (161)
        {103, 103, 1.8f, 90.0f, 150,   0,  8},
        {137, 137, 1.2f, 90.0f, 150,   0, 10},  // at two fixed points (184)
        {138, 138, 1.6f, 90.0f, 120,   0, 10},  // opening out from a fixed point (185)
        {148, 148, 2.2f, 90.0f, 150,   0,  8},  // beside the line to the ship (203, 211, 212)
        {165, 165, 0.0f, 90.0f,   0,   0,  1},  // the beam's charging sprite (209)
        {166, 166, 0.0f, 90.0f,   0,   0,  1},  // its sprites, in turn
        {167, 167, 0.0f, 90.0f,   0,   0,  1},
        {172, 172, 2.0f, 90.0f, 150,   0,  8},  // in drawn directions (215)
    },
    {   // stage 4
        {20, 20, 2.5f,  90.0f,  40, 100,  4},  // darts between the bursts of 31
        kBehind53,                              // (33)
        {90, 90, 0.0f,  90.0f,   0,   0,  1},  // the beam's charging sprite (157)
        {91, 91, 0.0f,  90.0f,   0,   0,  1},  // its sprites, in turn
        {92, 92, 0.0f,  90.0f,   0,   0,  1},
        {104, 104, 2.0f, 90.0f, 300,   0,  8},  // the groups crossing the field (163)
        {116, 116, 0.0f, 90.0f,  80,   0, 20},  // its ring of turrets round the centre
        {106, 106, 0.0f, 90.0f,  60,   0,  4},  // laid where the spawner is (164, 165)
        {107, 107, 0.0f, 90.0f,  60,   0,  4},
        {140, 140, 0.5f, 90.0f, 100,   0, 10},  // on a circle round the middle (189)
        {141, 141, 1.0f, 90.0f, 100,   0, 10},  // circling the spawner (191)
        {142, 142, 1.5f, 90.0f, 120,   0, 10},  // turrets circling the spawner (190)
        {143, 143, 0.5f, 90.0f, 100,   0, 10},  // on an ellipse (186)
        {149, 149, 2.0f, 90.0f, 150,   0,  8},  // along the heading (204)
        {173, 173, 1.5f, 90.0f, 120,   0,  8},  // around the spawner (219)
        {182, 136, 2.0f, 90.0f, 150,   0,  8},  // fanned at the ship (227); no picture of its own
    },
    {   // stage 5
        {18, 18, 2.0f,  90.0f, 200,   0, 40},  // the heavy escorts of 35
        kEscort12,                              // (63)
        kDropped121,                            // (53)
        {122, 122, 2.0f, 90.0f, 300,   0, 16},  // the slow drops of 58
        {123, 123, 2.8f, 90.0f, 220,   0,  8},  // its fast drops
        {125, 125, 2.0f, 90.0f,  60, 120, 10},  // released from above the field, then homing (61)
        kCorner39,                              // (112)
        // From the bottom-left corner, 113's spawn passes 0: step 0 heads up and right into
        // the field; from the top-right corner it passes 180 and then turns in.
        {29, 29, 1.5f, 315.0f,  40, 140, 30},
        {41, 41, 2.2f,  90.0f, 160,   0, 12},  // along the aim, spread (121)
        kSideFed43,                             // (124, 125)
        {95, 95, 2.0f,  90.0f, 150,   0, 10},  // along the facing (125)
        {66, 66, 2.0f,  90.0f, 260,   0, 30},  // dropped from above the field (141)
        {67, 67, 2.4f,  90.0f, 230,   0,  8},
        {68, 68, 2.5f,  90.0f, 230,   0,  6},  // dropped on every call (144)
        {69, 69, 2.5f,  90.0f, 230,   0,  6},
        {70, 70, 2.0f,  90.0f, 150,   0, 10},  // sent backwards (145)
        {71, 71, 2.0f,  90.0f, 150,   0, 10},  // a backward fan on every call (146)
        {108, 108, 1.8f, 90.0f, 150,   0,  8},  // in pairs to either side (166, 167)
        {109, 109, 1.8f, 90.0f, 150,   0,  8},
        {110, 110, 2.0f, 90.0f, 150,   0,  8},  // the fan of 170
        {128, 128, 0.0f, 90.0f,  10,   0, 30},  // the five-part formation in slots 1-5 (201)
        {152, 152, 1.5f, 90.0f, 150,   0,  8},  // below, left and right in turn (192)
        {153, 153, 1.8f, 90.0f, 150,   0,  8},  // to either side (193)
        {162, 162, 2.0f, 90.0f, 150,   0,  8},  // escorts round the facing (206, 207)
        {174, 174, 2.0f, 90.0f, 150,   0,  8},  // fanned at the ship (220)
        {184, 118, 2.0f, 90.0f, 150,   0,  8},  // square to the facing (229); no picture of its own
        kBeam63,                                // the two beams of 175
        kBeam64,
        kBeam65,
        {115, 115, 2.2f, 90.0f, 140,   0,  8},  // in pairs at a drawn angle (174, 175)
    },
    {   // stage 6
        {78, 78, 1.0f,  90.0f, 150,   0,  4},  // the rings of 41
        {144, 144, 2.2f, 90.0f, 150,   0,  8},  // the fans of 67
        // 119 spawns along its heading less 90 degrees, 0 for a carrier heading down: these
        // take step 0's heading, down.
        {147, 147, 1.8f, 90.0f, 160,   0, 10},
        {146, 146, 1.6f, 90.0f, 160,   0, 16},
        {37, 37, 1.8f,  90.0f, 160,   0, 10},
        {36, 36, 1.8f,  90.0f, 160,   0, 10},
        // 120 sends these back past the spawner; they turn back toward the ship.
        {38, 38, 2.0f,  90.0f,  50, 110,  8},
        {93, 93, 1.4f,  90.0f,  60, 110, 24},
        {94, 92, 2.0f,  90.0f,  50, 110,  8},  // no picture of its own: a round craft
        kCorner39,
        kSideFed43,                             // (123)
        {44, 44, 1.2f,  90.0f, 120,   0,  8},  // dropped anywhere on the field (126)
        {45, 45, 1.2f,  90.0f, 120,   0,  8},
        {47, 47, 2.4f,  90.0f, 140,   0,  6},  // along the facing (128)
        {72, 72, 2.0f,  90.0f, 150,   0, 10},  // three upwards (147)
        {73, 73, 0.0f,  90.0f,   0,   0,  1},  // the two beams' warning sprites (148)
        {74, 74, 0.0f,  90.0f,   0,   0,  1},  // their sprites, in turn
        {75, 75, 0.0f,  90.0f,   0,   0,  1},
        {87, 87, 2.0f,  90.0f, 150,   0,  6},  // up from the bottom edge (155)
        {111, 111, 1.8f, 90.0f, 150,   0,  8},  // off the line to the ship (171)
        {112, 112, 2.4f, 90.0f, 150,   0,  6},  // straight down (172)
        {114, 114, 1.6f, 90.0f, 150,   0,  8},  // on alternating sides (173)
        {117, 117, 2.0f, 90.0f,  60,   0,  6},  // around the spawner (177)
        {157, 157, 1.6f, 90.0f, 150,   0, 10},  // escorts down either side (196)
        {158, 158, 2.2f, 90.0f, 150,   0,  8},  // sent at the ship (197)
        {159, 159, 2.0f, 90.0f, 150,   0,  8},  // the two fans of 198
        {164, 164, 1.6f, 90.0f, 150,   0,  8},  // drawn directions and columns (208, 217)
        {178, 155, 2.0f, 90.0f, 150,   0,  8},  // bursts and drawn directions (224, 228); no picture
        {183, 123, 1.2f, 90.0f, 120,   0,  8},  // at drawn offsets (230); no picture of its own
        kBeam63,                                // the two beams of 176
        kBeam64,
        kBeam65,
        {129, 129, 2.0f, 90.0f, 150,   0,  8},  // beside them
    },
};
// clang-format on

float Rad(float degrees) { return degrees < 0.0f ? kKeep : degrees * kRadPerDeg; }

void Step(EnemyTemplate* t, int s, int16_t length, float speed, float degrees, int16_t mode) {
  t->length[s] = length;
  t->speed[s] = speed;
  t->angle[s] = Rad(degrees);
  t->moveAngle[s] = Rad(degrees);
  t->motionMode[s] = mode;
  t->hittable[s] = 1;
}

EnemyTemplate Kind(const KindSpec& k) {
  EnemyTemplate t;
  std::memset(&t, 0, sizeof(t));
  t.used = 1;
  t.alpha = 1.0f;
  t.scale = 1.0f;
  t.hp = k.hp;
  t.score = static_cast<int16_t>(10 * k.hp);
  for (uint32_t s = 0; s < kTemplateSteps; ++s) t.spriteKind[s] = k.sprite;
  if (k.flight == 0) {
    Step(&t, 0, 0, 0.0f, k.heading, 0);
    t.hittable[0] = 0;
    return t;
  }
  int s = 0;
  Step(&t, s++, k.flight, k.speed, k.heading, 0);
  if (k.homing > 0) {
    // Mode 1: the heading homes by at most the limit a frame and the facing follows it.
    Step(&t, s, k.homing, k.speed, kKeep, 1);
    t.moveTurn[s++] = kHomingLimit * kRadPerDeg;
  }
  Step(&t, s, kFadeFrames, k.speed, kKeep, 0);
  t.alphaRate[s] = -1.0f / kFadeFrames;
  t.hittable[s] = 0;
  return t;  // the step after the fade has length 0: the enemy ends
}

// A step that a script puts a kind into at once (its spawn goes on from there with its speed and
// angles): it looks and moves unlike step 0 (another picture, turning), then fades like the rest.
struct LaterStep {
  int16_t kind;
  int16_t step;
  int16_t sprite;
  float turn;  // degrees a frame, of the facing and the heading
};

// clang-format off
constexpr LaterStep kLaterSteps[] = {
    {49,  4,  92,  2.0f},  // 179's second fan curls away
    {159, 4,  147, -2.0f},  // 198's right-hand fan
    {128, 5,  130, 6.0f},  // 201's part in slot 2 spins
    {128, 10, 156, -6.0f},  // its parts in slots 3-5 spin the other way
    {178, 10, 131, 3.0f},  // 224's and 228's enemies sent straight into step 10
};
// clang-format on
constexpr int16_t kLaterStepFrames = 120;

void AddLaterStep(const LaterStep& l, const KindSpec& k, EnemyTemplate* t) {
  Step(t, l.step, kLaterStepFrames, k.speed, kKeep, 0);
  t->spriteKind[l.step] = l.sprite;
  t->turn[l.step] = l.turn * kRadPerDeg;
  t->moveTurn[l.step] = l.turn * kRadPerDeg;
  Step(t, l.step + 1, kFadeFrames, k.speed, kKeep, 0);
  t->spriteKind[l.step + 1] = l.sprite;
  t->alphaRate[l.step + 1] = -1.0f / kFadeFrames;
  t->hittable[l.step + 1] = 0;
  t->length[l.step + 2] = 0;  // then the enemy ends
}

}  // namespace

void WriteStageKinds(int stage, EnemyTemplate* table) {
  if (stage < 0 || stage >= static_cast<int>(kStageCount)) return;
  for (const KindSpec& k : kStageKinds[stage]) {
    EnemyTemplate* t = &table[kTimelineTemplates + k.kind];
    *t = Kind(k);
    for (const LaterStep& l : kLaterSteps)
      if (l.kind == k.kind) AddLaterStep(l, k, t);
  }
}

}  // namespace mkdata
