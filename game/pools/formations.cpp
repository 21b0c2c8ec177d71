/*
 * Works out where each option unit belongs and which way it fires. PlaceOption copies the ship's
 * state into a Layout, PlaceByType passes it to the function for that family of types, and the
 * result comes back as a Place. SpinFormation changes the stored angle, and for type 17 the
 * radius, which the next PlaceOption reads as phi and rho. Angles are in radians with y growing
 * downward, so 90 degrees points down the screen and 270 up.
 */
#include "game/pools/formations.h"

#include <algorithm>
#include <cmath>

#include "game/core/input.h"
#include "game/data/angle.h"
#include "game/pools/options.h"
#include "game/pools/player.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kUp = 4.712389f;  // 3π/2: straight up the screen

// True only for the held state: a button still in its kInputPressed state does not count yet.
bool Held(uint32_t button) { return ButtonState[button] == kInputHeld; }

float Deg(int32_t degrees) { return DegToRad(degrees); }

// What one unit's placement reads: the ship, the anchor, the formation's angle and radius.
struct Layout {
  // i is the unit's index and j its pair: units 2 and 3 both have j 1, one on each side.
  int32_t n, i, j;
  float px, py, ax, ay, phi, rho;
  bool powered;  // the bomb is active or held full
};

struct Place {
  float tx, ty, ta;
};

Place Polar(float cx, float cy, float r, float theta, float ta) {
  return {cx + r * std::cos(theta), cy + r * std::sin(theta), ta};
}

// Types 11 and 19 share their key-bent angle in degrees.
int32_t BentAngle(bool even) {
  // Up is tested after down and so wins when both are held, while left and right add up and cancel
  // out. An even unit with up and left gets 60 - 20 = 40 degrees.
  int32_t a = even ? 45 : 135;
  if (Held(kButtonDown)) a = even ? 30 : 150;
  if (Held(kButtonUp)) a = even ? 60 : 120;
  if (Held(kButtonLeft)) a -= 20;
  if (Held(kButtonRight)) a += 20;
  return a;
}

// Units stand 16 degrees apart. The 262 centres the fan on 270: with n = 3 they get 286, 270 and
// 254. In the same way 82 centres it on 90, behind the ship.
Place PlaceFans(int type, const Layout& L) {
  const int32_t n = L.n, i = L.i;
  switch (type) {
    case 0: {
      const float t = Deg(8 * (n - 2 * i) + 262);
      return Polar(L.px, L.py, 50.0f, t, t);
    }
    case 1: {
      const float t = Deg(8 * (n - 2 * i) + 82);
      return Polar(L.px, L.py, 50.0f, t, t);
    }
    case 3: {
      const float t = Deg(8 * (n - 2 * i) + 262);
      // A narrow, tall ellipse instead of a circle. A unit at 270 degrees ends 40 above the ship,
      // from -100 + 60.
      const float spread = Held(kButtonSlow) ? 10.0f : 20.0f;
      return {L.px + std::cos(t) * spread, L.py + 100.0f * std::sin(t) + 60.0f, kUp};
    }
    default: {  // 4
      const float t = Deg(8 * (n - 2 * i) + 82);
      return Polar(L.px, L.py, 80.0f, t, kUp);
    }
  }
}

// Even units form the right wing, odd units the left. With n = 5 the even units get k = 3, 1, -1
// and the odd ones 2, 0. The base angles make up for that offset, so both wings stay centred.
Place PlaceWings(int type, const Layout& L) {
  const int32_t n = L.n, j = L.j;
  const bool even = L.i % 2 == 0;
  const bool slow = Held(kButtonSlow);
  // The wing's position along its arc: the even wing takes the odd unit out.
  const int32_t k = even ? n / 2 - 2 * j + n % 2 : n / 2 - 2 * j;
  switch (type) {
    case 5: {
      // Slow halves the spacing. With n = 5 and step 14 the right wing lies at 28, 0 and -28
      // degrees, the left at 194 and 166, centred on 180.
      const int32_t step = slow ? 7 : 14;
      const float t = Deg(even ? step * k - step : step * k + (slow ? 173 : 166));
      const float tx =
          even ? L.px + 20.0f * (std::cos(t) + 1.0f) : L.px + 20.0f * std::cos(t) - 20.0f;
      return {tx, L.py + 40.0f * std::sin(t), t};
    }
    case 6: {
      const float t = Deg(16 * k + 254);
      return {L.px + 10.0f * std::cos(t) + (even ? 90.0f : -90.0f), L.py + 40.0f * std::sin(t),
              kUp};
    }
    case 7: {
      const float t = Deg(16 * k + 254);
      const bool up = Held(kButtonUp);
      // The wings fire 30 degrees outward from straight up, or 50 degrees while up is held.
      const float ta = even ? Deg(up ? 320 : 300) : Deg(up ? 220 : 240);
      return {L.px + 10.0f * std::cos(t) + (even ? 20.0f : -20.0f),
              L.py + 40.0f * (std::sin(t) + 1.0f), ta};
    }
    default: {  // 8
      const float t = Deg(16 * k + 74);
      float tx;
      if (slow) {
        tx = even ? L.px + 10.0f * (std::cos(t) + 1.0f) : L.px + 10.0f * std::cos(t) - 10.0f;
      } else {
        // Without slow the gap between the wings widens with the number of units; with slow it
        // stays fixed.
        const float spread = static_cast<float>(5 * n);
        tx = even ? L.px + 10.0f * std::cos(t) + spread : L.px + 10.0f * std::cos(t) - spread;
      }
      return {tx, L.py + 40.0f * std::sin(t), kHalfPi};
    }
  }
}

Place PlaceRows(int type, const Layout& L) {
  const int32_t n = L.n, i = L.i;
  switch (type) {
    case 9:
      // Spaced 30 apart and centred on the ship: n = 3 gives offsets -30, 0 and 30.
      return {L.px - static_cast<float>(15 * n - 15) + static_cast<float>(30 * i), L.py - 40.0f,
              kUp};
    case 12:
      // The same row far ahead of the ship, firing back down, with a cosine ripple: unit 0 is 225
      // above the ship and unit 3 is 255 above.
      return {L.px - static_cast<float>(15 * n - 15) + static_cast<float>(30 * i),
              L.py + 15.0f * std::cos(Deg(60 * i)) - 240.0f, kHalfPi};
    default:  // 23: waiting in a row at the bottom of the field
      // Centred on x = 320 regardless of the ship: n = 4 gives 275, 305, 335 and 365.
      // PlaceOption's clamp brings the 540 to 480.
      return {static_cast<float>(15 * (2 * i - n) + 335), 540.0f, kUp};
  }
}

// Formations laid out around a ring; n is at least 1 here.
Place PlaceRings(int type, const Layout& L) {
  const int32_t n = L.n, i = L.i;
  switch (type) {
    case 2: {
      // The first m units, half of n rounded up, share the circle evenly and the rest trail them
      // by 10 degrees. With n = 5, m is 3: units 0 to 2 stand at 0, 120 and 240, units 3 and 4 at
      // 10 and 130. Each fires along the tangent.
      const int32_t m = n / 2 + n % 2;
      const int32_t a = (360 / m) * i + (i >= m ? 10 : 0);
      return Polar(L.px, L.py, 50.0f, Deg(a) + L.phi, Deg(a + 90) + L.phi);
    }
    case 13: {
      // An even count alternates two radii, which makes a star; an odd count could not alternate
      // all the way round, so it uses one radius.
      const float r = n % 2 == 1 ? 45.0f : (i % 2 == 0 ? 35.0f : 50.0f);
      const float t = Deg((360 / n) * i + 270);
      return Polar(L.ax, L.ay, r, t, t);
    }
    case 15: {
      const float t = Deg((360 / n) * i + 270);
      // phi turns only the fire angle here; the ring around the anchor stays put.
      return Polar(L.ax, L.ay, L.powered ? 18.0f : 14.0f, t, L.phi);
    }
    case 17: {
      const int32_t a = (360 / n) * i;
      return Polar(L.px, L.py, L.rho, Deg(a) + L.phi, Deg(a + 90) + L.phi);
    }
    default: {  // 18
      const float t = Deg((360 / n) * i);
      // A small ring of radius 10 whose centre circles the ship at distance 50 along phi.
      return {L.px + 10.0f * std::cos(t) + 50.0f * std::cos(L.phi),
              L.py + 10.0f * std::sin(t) + 50.0f * std::sin(L.phi), L.phi};
    }
  }
}

Place PlaceArms(int type, const Layout& L) {
  const int32_t i = L.i, j = L.j;
  const bool even = i % 2 == 0;
  switch (type) {
    case 10: {
      // 8 degrees between units, centred on phi: n = 3 gives 8, 0 and -8.
      const float t = Deg(4 * (L.n - 2 * i) - 4) + L.phi;
      return Polar(L.px, L.py, 80.0f, t, t);
    }
    case 11: {
      // The fire angle comes from where the unit is now, not from its target, so it shifts as the
      // unit moves. The bend is mirrored between the sides and starts at 20 degrees for j = 0,
      // then 10, then 0.
      const PlayerOption& o = PlayerOptions[i];
      const float bend = Deg(20 - (10 * j) % 72);
      const float out = std::atan2(o.y - L.py, o.x - L.px);
      const Place p = Polar(L.px, L.py, static_cast<float>(5 * j + 20), Deg(BentAngle(even)), 0.0f);
      return {p.tx, p.ty, even ? out + bend : out - bend};
    }
    case 14:
      // A straight line along phi: distances 24, 48, 72, or 24, 54, 84 when powered.
      return Polar(L.px, L.py, (L.powered ? 30.0f : 24.0f) * static_cast<float>(i) + 24.0f, L.phi,
                   L.phi);
    case 16: return Polar(L.px, L.py, static_cast<float>(14 * i + 24), L.phi, L.phi);
    case 19: {
      const int32_t a = BentAngle(even);
      const float r = static_cast<float>(20 * j);
      const float t = Deg(a);
      // Firing is a quarter turn from the arm, toward the top of the screen: 45 becomes -45 on the
      // right, 135 becomes 225 on the left.
      return {L.px + (r + 10.0f) * std::cos(t), L.py + (r + 20.0f) * std::sin(t) + 20.0f,
              Deg(even ? a - 90 : a + 90)};
    }
    default: {  // 20: two mirrored arms
      const float r = (L.powered ? 48.0f : 40.0f) * static_cast<float>(j) + 24.0f;
      float psi, tx;
      if (even) {
        // For phi within one turn, the two psi formulas give opposite cosines and the same sine,
        // never positive, so the arms mirror each other and never swing below their base. At phi =
        // 90 degrees they are 270 and -90, both straight up.
        psi = L.phi <= kPi ? L.phi + kPi : kPi - L.phi;
        tx = L.px + 20.0f + r * std::cos(psi);
      } else {
        psi = L.phi >= kPi ? L.phi : -L.phi;
        tx = L.px - 20.0f + r * std::cos(psi);
      }
      return {tx, L.py - 10.0f + r * std::sin(psi), kUp};
    }
  }
}

// Each family function handles one of its types in its default case, so a new type needs a case
// there as well as here, or it takes that default placement.
Place PlaceByType(int type, const Layout& L) {
  switch (type) {
    case 0:
    case 1:
    case 3:
    case 4: return PlaceFans(type, L);
    case 5:
    case 6:
    case 7:
    case 8: return PlaceWings(type, L);
    case 9:
    case 12:
    case 23: return PlaceRows(type, L);
    case 2:
    case 13:
    case 15:
    case 17:
    case 18: return PlaceRings(type, L);
    case 10:
    case 11:
    case 14:
    case 16:
    case 19:
    case 20: return PlaceArms(type, L);
    default:  // the empty rows 21 and 22: the unit sits on the ship
      return {L.px, L.py, kUp};
  }
}

// Keeps a turning angle within one turn; `both` also lifts a negative angle.
void Wrap(float& phi, bool both) {
  // One correction is enough because no step in SpinFormation exceeds 15 degrees.
  if (phi > kFullTurn) phi -= kFullTurn;
  if (both && phi < 0.0f) phi += kFullTurn;
}

// Type 10 points the formation by the direction keys while the shot is up.
void AimByKeys(float& phi) {
  const bool right = Held(kButtonRight), left = Held(kButtonLeft);
  const bool up = Held(kButtonUp), down = Held(kButtonDown);
  // The formation points away from the keys: right gives 180 degrees, which is left. Diagonals
  // come last so that they replace the single-key values, and with no key held phi keeps its
  // angle.
  if (right) phi = kPi;
  if (left) phi = 0.0f;
  if (up) phi = kHalfPi;
  if (down) phi = kUp;
  if (right && up) phi = 2.3561945f;
  if (right && down) phi = 3.926991f;
  if (left && up) phi = 0.7853982f;
  if (left && down) phi = 5.4977875f;
}

}  // namespace

void PlaceOption(int32_t i, float* tx, float* ty, float* ta) {
  const PlayerStateData& p = PlayerState;
  Layout L{};
  L.n = std::max<int32_t>(p.options, 1);  // a ring never divides by zero units
  L.i = i;
  L.j = i / 2;
  L.px = p.x;
  L.py = p.y;
  L.ax = p.anchorX;
  L.ay = p.anchorY;
  L.phi = p.optionAngle;
  L.rho = p.optionRadius;
  L.powered = p.gaugeState == 2 || p.gaugeState == 3;
  // SpinFormation looks the type up the same way, so placement and turning agree.
  const Place place = PlaceByType(FormationTypeOf(p.formationType), L);
  *tx = place.tx;
  *ty = std::clamp(place.ty, 0.0f, 480.0f);
  *ta = place.ta;
}

void SpinFormation() {
  PlayerStateData& p = PlayerState;
  // A reference, so each step below writes straight into the ship's record.
  float& phi = p.optionAngle;
  switch (FormationTypeOf(p.formationType)) {
    case 2:
      phi += Deg(1);
      Wrap(phi, false);
      break;
    case 20:
      phi += Deg(3);
      Wrap(phi, false);
      break;
    case 17:
      phi += Deg(5);
      // The ring widens by 2 a call while slow is held and shrinks back to 50 otherwise. At 150
      // with slow still held, the second branch takes 2 off and the next call restores it.
      if (Held(kButtonSlow) && p.optionRadius < 150.0f) {
        p.optionRadius += 2.0f;
      } else if (p.optionRadius > 50.0f) {
        p.optionRadius -= 2.0f;
      }
      Wrap(phi, false);
      break;
    case 14:
    case 16:
      // Turns only while the shot is held too; left and right together cancel out.
      if (Held(kButtonRight) && Held(kButtonShot)) phi += Deg(6);
      if (Held(kButtonLeft) && Held(kButtonShot)) phi -= Deg(6);
      Wrap(phi, true);
      break;
    case 15:
      if (Held(kButtonRight) && Held(kButtonSlow)) phi += Deg(2);
      if (Held(kButtonLeft) && Held(kButtonSlow)) phi -= Deg(2);
      Wrap(phi, true);
      break;
    case 18:
      if (Held(kButtonRight)) phi += Deg(15);
      if (Held(kButtonLeft)) phi -= Deg(15);
      Wrap(phi, true);
      break;
    case 10:
      // Firing locks the direction: the keys aim only while the shot is neither pressed nor held.
      if (ButtonState[kButtonShot] != kInputHeld && ButtonState[kButtonShot] != kInputPressed)
        AimByKeys(phi);
      break;
    default: break;
  }
}
