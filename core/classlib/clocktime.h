// The current local date and time as numbers and as texts in English and
// Japanese forms. Every operation reads the clock and the local time zone
// again; every text operation fills the object's one text buffer and returns
// it, so the text is overwritten by the next text operation.
#pragma once

#include <cstdint>
#include <ctime>

class C_TIME {
 public:
  C_TIME();

  void Now();
  int Year();      // four digits
  int Month();     // 1 to 12
  int MonthDay();  // 1 to 31
  int YearDay();   // 0 to 365
  int WeekDay();   // 0 Sunday to 6
  int Hour();      // 0 to 23
  int Minute();
  int Second();

  char* StrYear2();
  char* StrYear4();
  char* StrMonth();
  char* StrMonth2();
  char* EngMonth();
  char* EngSrtMonth();
  char* StrYearDay();
  char* StrMonthDay();
  char* StrMonthDay2();
  char* EngWeekDay();
  char* EngSrtWeekDay();
  char* JapWeekDay();
  char* Str24Hour();
  char* Str24Hour2();
  // The hour less 12 above 12, else the hour: 0 stays 0 and 12 stays 12.
  char* Str12Hour();
  // 01 to 12: hours 0 and 12 both give 12.
  char* Str12Hour2();
  // AM for 0 to 11, PM for 12 to 23.
  char* EngAmPm();
  // "午後" above 12, else "午前": 12 o'clock counts as morning.
  char* JapAmPm();
  char* StrMinute();
  char* StrMinute2();
  char* StrSecond();
  char* StrSecond2();

  // Where the clock is read (seconds since 1970); tests set their own.
  static time_t (*Clock)();

  // Fields, in their order: the broken-down local time, then the text.
  int32_t m_second;
  int32_t m_minute;
  int32_t m_hour;
  int32_t m_monthDay;
  int32_t m_month;  // 0 to 11
  int32_t m_year;   // less 1900
  int32_t m_weekDay;
  int32_t m_yearDay;
  int32_t m_isDst;
  char m_text[256];

 private:
  char* Number(int value);
  char* Two(int value);
  char* Copy(const char* text);
};

extern C_TIME Time;
