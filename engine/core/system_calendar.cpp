// Local time, calendar arithmetic and Japanese character-code conversion of VornSystem.
#include "engine/core/system.h"
#include "platform/win32.h"

namespace {

// Century years are leap only when 400 divides them: 2000 is, 1900 is not.
bool IsLeapYear(int32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

// February is stored as 28; GetDaysInMonth adds the leap day.
constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Shift_JIS lead bytes run 0x81-0x9F and then 0xE0-0xEF.
uint8_t SjisLeadOffset(uint8_t lead) { return lead <= 0x9F ? 0x70 : 0xB0; }

}  // namespace

void VornSystem::GetLocalTime(uint32_t* year, uint32_t* month, uint32_t* dayOfWeek, uint32_t* day,
                              uint32_t* hour, uint32_t* minute, uint32_t* second,
                              uint32_t* millisecond) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // Each output is optional; a null pointer skips that field.
  if (year) *year = now.wYear;
  if (month) *month = now.wMonth;
  if (dayOfWeek) *dayOfWeek = now.wDayOfWeek;
  if (day) *day = now.wDay;
  if (hour) *hour = now.wHour;
  if (minute) *minute = now.wMinute;
  if (second) *second = now.wSecond;
  if (millisecond) *millisecond = now.wMilliseconds;
}

int32_t VornSystem::GetDaysInMonth(int32_t year, int32_t month) {
  // The check also keeps month - 1 inside the table.
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// Weekday of the 1st, 0 for Sunday to 6 for Saturday, or -1 for a bad month. 2024 gives 738760 +
// 505 - 20 + 5 = 739250 for January, remainder 1, a Monday; March adds 31 + 29 days and gives 5, a
// Friday.
int32_t VornSystem::GetFirstWeekday(int32_t year, int32_t month) {
  if (month < 1 || month > 12) return -1;
  int64_t days =
      static_cast<int64_t>(year) * 365 + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400;
  for (int32_t m = 1; m < month; ++m) days += GetDaysInMonth(year, m);
  // C++ remainders take the sign of the dividend, so the second step lifts a negative one into
  // 0-6.
  return static_cast<int32_t>(((days % 7) + 7) % 7);
}

void VornSystem::JisToEuc(uint8_t* out, const uint8_t* in) {
  out[0] = static_cast<uint8_t>(in[0] | 0x80);
  out[1] = static_cast<uint8_t>(in[1] | 0x80);
}

void VornSystem::EucToJis(uint8_t* out, const uint8_t* in) {
  out[0] = static_cast<uint8_t>(in[0] & 0x7F);
  out[1] = static_cast<uint8_t>(in[1] & 0x7F);
}

void VornSystem::JisToSjis(uint8_t* out, const uint8_t* in) {
  const uint8_t row = in[0], cell = in[1];
  // Two JIS rows share one lead byte. Row 0x30 gives 0x18 + 0x70 = 0x88; row 0x5F jumps the gap to
  // 0xE0.
  const uint8_t lead = static_cast<uint8_t>(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
  uint8_t trail;
  // Odd rows take the lower trail bytes, stepping over 0x7F: cell 0x5F becomes 0x7E and 0x60
  // becomes 0x80. Even rows start at 0x9F.
  if (row & 1)
    trail = static_cast<uint8_t>(cell + (cell >= 0x60 ? 0x20 : 0x1F));
  else
    trail = static_cast<uint8_t>(cell + 0x7E);
  out[0] = lead;
  out[1] = trail;
}

void VornSystem::SjisToJis(uint8_t* out, const uint8_t* in) {
  const uint8_t lead = in[0], trail = in[1];
  // This is the even row of the pair; a trail below 0x9F moves it back by one. 0x88 0x9F gives
  // 0x30 0x21, and 0x81 0x40 gives 0x21 0x21.
  uint8_t row = static_cast<uint8_t>((lead - SjisLeadOffset(lead)) * 2);
  uint8_t cell;
  if (trail < 0x9F) {
    row = static_cast<uint8_t>(row - 1);
    cell = static_cast<uint8_t>(trail - (trail >= 0x80 ? 0x20 : 0x1F));
  } else {
    cell = static_cast<uint8_t>(trail - 0x7E);
  }
  out[0] = row;
  out[1] = cell;
}

void VornSystem::EucToSjis(uint8_t* out, const uint8_t* in) {
  uint8_t jis[2];
  EucToJis(jis, in);
  JisToSjis(out, jis);
}

void VornSystem::SjisToEuc(uint8_t* out, const uint8_t* in) {
  // JIS is the common middle form, so the row and cell arithmetic stays in one pair of functions.
  uint8_t jis[2];
  SjisToJis(jis, in);
  JisToEuc(out, jis);
}
