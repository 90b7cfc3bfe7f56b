#include "core/classlib/clocktime.h"

#include <cstring>

#include "platform/base/crtfmt.h"

namespace {

// The C library's names in its default ("C") locale, which the program never
// changes: the same texts as %B, %b, %A, %a and %p give there.
const char* const kMonth[12] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekDay[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kJapWeekDay[7] = {"日", "月", "火", "水", "木", "金", "土"};

time_t SystemClock() { return ::time(nullptr); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

time_t (*C_TIME::Clock)() = SystemClock;

C_TIME::C_TIME()
    : m_second(0),
      m_minute(0),
      m_hour(0),
      m_monthDay(1),
      m_month(0),
      m_year(70),
      m_weekDay(4),
      m_yearDay(0),
      m_isDst(0) {
  m_text[0] = '\0';
}

void C_TIME::Now() {
  tzset();
  time_t t = (Clock ? Clock : SystemClock)();
  struct tm tm;
  if (!localtime_r(&t, &tm)) return;
  m_second = tm.tm_sec;
  m_minute = tm.tm_min;
  m_hour = tm.tm_hour;
  m_monthDay = tm.tm_mday;
  m_month = tm.tm_mon;
  m_year = tm.tm_year;
  m_weekDay = tm.tm_wday;
  m_yearDay = tm.tm_yday;
  m_isDst = tm.tm_isdst;
}

int C_TIME::Year() {
  Now();
  return m_year + 1900;
}
int C_TIME::Month() {
  Now();
  return m_month + 1;
}
int C_TIME::MonthDay() {
  Now();
  return m_monthDay;
}
int C_TIME::YearDay() {
  Now();
  return m_yearDay;
}
int C_TIME::WeekDay() {
  Now();
  return m_weekDay;
}
int C_TIME::Hour() {
  Now();
  return m_hour;
}
int C_TIME::Minute() {
  Now();
  return m_minute;
}
int C_TIME::Second() {
  Now();
  return m_second;
}

// A whole number as the library's number texts give it with no decimals.
char* C_TIME::Number(int value) {
  crt_snprintf(m_text, sizeof m_text, "%d", value);
  return m_text;
}

char* C_TIME::Two(int value) {
  crt_snprintf(m_text, sizeof m_text, "%02d", value);
  return m_text;
}

char* C_TIME::Copy(const char* text) {
  std::strncpy(m_text, text, sizeof m_text - 1);
  m_text[sizeof m_text - 1] = '\0';
  return m_text;
}

char* C_TIME::StrYear2() {
  Now();
  return Two(((m_year + 1900) % 100 + 100) % 100);
}
char* C_TIME::StrYear4() {
  Now();
  return Number(m_year + 1900);
}
char* C_TIME::StrMonth() {
  Now();
  return Number(m_month + 1);
}
char* C_TIME::StrMonth2() {
  Now();
  return Two(m_month + 1);
}
char* C_TIME::EngMonth() {
  Now();
  return Copy(kMonth[Clamp(m_month, 0, 11)]);
}
char* C_TIME::EngSrtMonth() {
  Now();
  crt_snprintf(m_text, sizeof m_text, "%.3s", kMonth[Clamp(m_month, 0, 11)]);
  return m_text;
}
char* C_TIME::StrYearDay() {
  Now();
  return Number(m_yearDay);
}
char* C_TIME::StrMonthDay() {
  Now();
  return Number(m_monthDay);
}
char* C_TIME::StrMonthDay2() {
  Now();
  return Two(m_monthDay);
}
char* C_TIME::EngWeekDay() {
  Now();
  return Copy(kWeekDay[Clamp(m_weekDay, 0, 6)]);
}
char* C_TIME::EngSrtWeekDay() {
  Now();
  crt_snprintf(m_text, sizeof m_text, "%.3s", kWeekDay[Clamp(m_weekDay, 0, 6)]);
  return m_text;
}
char* C_TIME::JapWeekDay() {
  Now();
  return Copy(kJapWeekDay[Clamp(m_weekDay, 0, 6)]);
}
char* C_TIME::Str24Hour() {
  Now();
  return Number(m_hour);
}
char* C_TIME::Str24Hour2() {
  Now();
  return Two(m_hour);
}
char* C_TIME::Str12Hour() {
  Now();
  return Number(m_hour > 12 ? m_hour - 12 : m_hour);
}
char* C_TIME::Str12Hour2() {
  Now();
  int h = m_hour % 12;
  return Two(h == 0 ? 12 : h);
}
char* C_TIME::EngAmPm() {
  Now();
  return Copy(m_hour < 12 ? "AM" : "PM");
}
char* C_TIME::JapAmPm() {
  Now();
  return Copy(m_hour > 12 ? "午後" : "午前");
}
char* C_TIME::StrMinute() {
  Now();
  return Number(m_minute);
}
char* C_TIME::StrMinute2() {
  Now();
  return Two(m_minute);
}
char* C_TIME::StrSecond() {
  Now();
  return Number(m_second);
}
char* C_TIME::StrSecond2() {
  Now();
  return Two(m_second);
}
