/*
 * Checks C_TIME against fixed moments, so that each expected number and text is known beforehand.
 * The Clock fixture points C_TIME::Clock at FixedClock and sets the time zone to UTC; a test then
 * puts a moment made by At into g_now and calls the operations on t_. g_now is shared and is not
 * reset between tests, so each test sets it before its first call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

#include "core/classlib/clocktime.h"

namespace {

time_t g_now;
time_t FixedClock() { return g_now; }

// 2025-06-18 is a Wednesday, day 168 of the year.
time_t At(int year, int month, int day, int hour, int minute, int second) {
  // Zeroing also clears tm_isdst. June 2025 goes in as tm_year 125 and tm_mon 5, and timegm reads
  // the fields as UTC whatever TZ says.
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

// Both the clock pointer and TZ belong to the whole process, so TearDown must put them back or
// later tests would run on the fixed time.
class Clock : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    // A TZ that is unset differs from one that is empty, hence the flag beside the text. The text
    // is copied because setenv may invalidate what getenv returned.
    hadTz_ = tz != nullptr;
    if (tz) oldTz_ = tz;
    setenv("TZ", "UTC", 1);
    saved_ = C_TIME::Clock;
    C_TIME::Clock = FixedClock;
  }
  void TearDown() override {
    C_TIME::Clock = saved_;
    if (hadTz_)
      setenv("TZ", oldTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  C_TIME t_;
  time_t (*saved_)() = nullptr;
  bool hadTz_ = false;
  std::string oldTz_;
};

TEST_F(Clock, NumbersOfTheCurrentTime) {
  g_now = At(2025, 6, 18, 9, 7, 3);
  EXPECT_EQ(t_.Year(), 2025);
  EXPECT_EQ(t_.Month(), 6);
  EXPECT_EQ(t_.MonthDay(), 18);
  // Counted from 0: January to May have 151 days, and 17 more lead to the 18th.
  EXPECT_EQ(t_.YearDay(), 168);
  EXPECT_EQ(t_.WeekDay(), 3);
  EXPECT_EQ(t_.Hour(), 9);
  EXPECT_EQ(t_.Minute(), 7);
  EXPECT_EQ(t_.Second(), 3);
  // Every operation reads the clock again.
  g_now = At(2026, 1, 1, 0, 0, 0);
  EXPECT_EQ(t_.Year(), 2026);
  EXPECT_EQ(t_.WeekDay(), 4);
  // The fields keep the struct tm form: January is 0, and 2026 is 126 years after 1900.
  EXPECT_EQ(t_.m_month, 0);
  EXPECT_EQ(t_.m_year, 126);
}

TEST_F(Clock, TextsOfADate) {
  g_now = At(2005, 2, 6, 9, 7, 3);  // a Sunday
  struct Case {
    char* (C_TIME::*op)();
    const char* want;
  } cases[] = {
      {&C_TIME::StrYear2, "05"},       {&C_TIME::StrYear4, "2005"},     {&C_TIME::StrMonth, "2"},
      {&C_TIME::StrMonth2, "02"},      {&C_TIME::EngMonth, "February"}, {&C_TIME::EngSrtMonth, "Feb"},
      {&C_TIME::StrYearDay, "36"},     {&C_TIME::StrMonthDay, "6"},     {&C_TIME::StrMonthDay2, "06"},
      {&C_TIME::EngWeekDay, "Sunday"}, {&C_TIME::EngSrtWeekDay, "Sun"}, {&C_TIME::JapWeekDay, "日"},
      {&C_TIME::Str24Hour, "9"},       {&C_TIME::Str24Hour2, "09"},     {&C_TIME::StrMinute, "7"},
      {&C_TIME::StrMinute2, "07"},     {&C_TIME::StrSecond, "3"},       {&C_TIME::StrSecond2, "03"},
  };
  for (const Case& c : cases) {
    char* text = (t_.*c.op)();
    // Compares pointers, not characters: the answer is the object's own buffer, so a caller must
    // use or copy it before the next text operation.
    EXPECT_EQ(text, t_.m_text);
    EXPECT_STREQ(text, c.want);
  }
}

TEST_F(Clock, WeekDaysAndMonthsInEveryForm) {
  const char* jap[] = {"日", "月", "火", "水", "木", "金", "土"};
  const char* eng[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int d = 0; d < 7; ++d) {
    g_now = At(2025, 6, 15 + d, 12, 0, 0);  // 2025-06-15 is a Sunday
    EXPECT_STREQ(t_.JapWeekDay(), jap[d]);
    EXPECT_STREQ(t_.EngWeekDay(), eng[d]);
    EXPECT_EQ(std::string(t_.EngSrtWeekDay()), std::string(eng[d]).substr(0, 3));
  }
  const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
  for (int m = 0; m < 12; ++m) {
    // Day 28 exists in every month, so no date rolls over into the next one.
    g_now = At(1999, m + 1, 28, 0, 0, 0);
    EXPECT_STREQ(t_.EngMonth(), months[m]);
    EXPECT_EQ(std::string(t_.EngSrtMonth()), std::string(months[m]).substr(0, 3));
    EXPECT_STREQ(t_.StrYear2(), "99");
  }
}

// The twelve-hour forms as they stand: 12:xx is "午前" but PM, and
// Str12Hour keeps 0 at midnight while Str12Hour2 gives 12.
TEST_F(Clock, TwelveHourForms) {
  struct Case {
    int hour, minute;
    const char *h12, *h12two, *eng, *jap;
  } cases[] = {
      {0, 10, "0", "12", "AM", "午前"},   {1, 0, "1", "01", "AM", "午前"},  {11, 59, "11", "11", "AM", "午前"},
      {12, 30, "12", "12", "PM", "午前"}, {13, 5, "1", "01", "PM", "午後"}, {23, 0, "11", "11", "PM", "午後"},
  };
  for (const Case& c : cases) {
    g_now = At(2025, 6, 18, c.hour, c.minute, 0);
    SCOPED_TRACE(c.hour);
    EXPECT_STREQ(t_.Str12Hour(), c.h12);
    EXPECT_STREQ(t_.Str12Hour2(), c.h12two);
    EXPECT_STREQ(t_.EngAmPm(), c.eng);
    EXPECT_STREQ(t_.JapAmPm(), c.jap);
  }
}

TEST_F(Clock, LocalTimeZoneIsReadAgain) {
  g_now = At(2025, 1, 1, 23, 30, 0);
  EXPECT_EQ(t_.Hour(), 23);
  // POSIX zones count westward, so JST-9 is nine hours ahead of UTC: 23:30 on 1 January becomes
  // 08:30 on the 2nd. The test calls no tzset itself.
  setenv("TZ", "JST-9", 1);
  EXPECT_EQ(t_.Hour(), 8);
  EXPECT_EQ(t_.MonthDay(), 2);
  EXPECT_STREQ(t_.StrYear4(), "2025");
}

}  // namespace
