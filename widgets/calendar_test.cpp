/*
 * Checks the calendar's date arithmetic against hand-worked values, tables of cases and the C
 * library's own week numbers. The tables feed parameterised tests, whose names come from the row
 * labels through one helper. Local dates are built from their fields and completed by mktime
 * before they reach the functions under test, so weekday and day of the year are already filled
 * in. The clock-change tests replace the process-wide TZ while they run and put it back
 * afterwards.
 */
#include "widgets/calendar.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(CalendarDaysTest, MonthLengthsFollowTheGregorianLeapYears) {
    EXPECT_EQ(kst_days_per_month(2021, 0), 31);
    EXPECT_EQ(kst_days_per_month(2021, 1), 28);
    EXPECT_EQ(kst_days_per_month(2024, 1), 29);
    EXPECT_EQ(kst_days_per_month(1900, 1), 28) << "divisible by 100";
    EXPECT_EQ(kst_days_per_month(2000, 1), 29) << "divisible by 400";
    EXPECT_EQ(kst_days_per_month(2021, 3), 30);
    EXPECT_EQ(kst_days_per_year(2023), 365);
    EXPECT_EQ(kst_days_per_year(2024), 366);
}

TEST(CalendarDaysTest, MonthsOutsideTheYearCarryIntoTheYear) {
    EXPECT_EQ(kst_days_per_month(2024, -1), 31) << "December 2023";
    // One year is carried: -11 + 12 = 1, February of 2024 - 1.
    EXPECT_EQ(kst_days_per_month(2024, -11), 28) << "February 2023";
    EXPECT_EQ(kst_days_per_month(2023, 13), 29) << "February 2024";
    EXPECT_EQ(kst_days_per_month(2023, 12), 31) << "January 2024";
    // Two years are carried: -23 + 24 = 1, February of 2025 - 2.
    EXPECT_EQ(kst_days_per_month(2025, -23), 28) << "February 2023";
}

// A number is expected modulo 7 (8 gives 1, 7 gives 0), a negative one gives -1, and a text that
// matches no weekday falls back to 0 instead of failing.
struct WeekStartCase {
    const char* name;
    const char* setting;
    int start;
};

// clang-format off
const WeekStartCase week_start_cases[] = {
    {"not given", nullptr, 0},
    {"empty", "", 0},
    {"one is Monday", "1", 1},
    {"eight wraps to Monday", "8", 1},
    {"seven is Sunday", "7", 0},
    {"negative fails", "-2", -1},
    {"hexadecimal", "0x2", 2},
    {"octal", "010", 1},
    {"huge number", "99999999999999", 1},
    {"huge negative", "-99999999999999", -1},
    {"number with a tail is a name", "1x", 0},
    {"M is Monday", "M", 1},
    {"Mo is Monday", "Mo", 1},
    {"Mon is Monday", "Mon", 1},
    {"S is Sunday", "S", 0},
    {"Sa is Saturday", "Sa", 6},
    {"Tu is Tuesday", "Tu", 2},
    {"Th is Thursday", "Th", 4},
    {"T is Tuesday, the first match", "T", 2},
    {"full name matches nothing", "Tuesday", 0},
    {"lower case matches nothing", "mon", 0},
    {"unknown word", "Xyz", 0},
    {"C locale starts on Sunday", "locale", 0},
};
// clang-format on

class WeekStartTest : public testing::TestWithParam<WeekStartCase> {};

// The "locale" row relies on the process still being in the C locale, where a program starts; a
// setlocale call earlier in the same run could change its answer.
TEST_P(WeekStartTest, SettingGivesTheFirstWeekday) {
    EXPECT_EQ(kst_week_start(GetParam().setting), GetParam().start);
}

// GoogleTest accepts only letters, digits and underscores in a parameterised test's name, so "Mo
// is Monday" becomes "Mo_is_Monday". Names must also be unique within a suite: two labels that
// differ only in punctuation would collide. The cast matters because isalnum is undefined for a
// negative char.
std::string case_name(const char* text) {
    std::string name;
    for (char ch : std::string(text))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Calendar, WeekStartTest, testing::ValuesIn(week_start_cases),
                         [](const testing::TestParamInfo<WeekStartCase>& info) {
                             return case_name(info.param.name);
                         });

// 19971130 was a Sunday (0) and 19971201 a Monday (1); the expected start is that base plus
// first_weekday - 1. So 2 from Sunday gives 0 + 1 = 1, and 7 from Monday gives 1 + 6 = 7, which is
// not wrapped to 0.
TEST(CalendarLocaleTest, FirstWeekdayCountsFromTheLocalesWeekOneDay) {
    EXPECT_EQ(kst_locale_week_start(1, 19971130), 0) << "Sunday-based, week from Sunday";
    EXPECT_EQ(kst_locale_week_start(2, 19971130), 1) << "Sunday-based, week from Monday";
    EXPECT_EQ(kst_locale_week_start(1, 19971201), 1) << "Monday-based, week from Monday";
    EXPECT_EQ(kst_locale_week_start(7, 19971201), 7) << "Monday-based Sunday, shown as Sunday";
    EXPECT_EQ(kst_locale_week_start(7, 19971130), 6) << "Saturday";
    EXPECT_EQ(kst_locale_week_start(3, 19970101), 0) << "an unknown base date";
    EXPECT_EQ(kst_locale_week_start(0, 19971130), -1) << "a broken answer fails the widget";
}

// Every day of several years, against the C library's own week numbers of the same day.
TEST(CalendarWeekNumberTest, WeeksMatchStrftime) {
    // The years include ones with 53 ISO weeks (2004, 2015, 2020, 2026) and ones whose first days
    // still belong to the previous year's last ISO week (1999, 2000, 2021, 2027).
    for (int year : {1999, 2000, 2004, 2015, 2020, 2021, 2026, 2027}) {
        for (int yday = 0; yday < kst_days_per_year(year); ++yday) {
            std::tm day{};
            day.tm_year = year - 1900;
            // The month stays January and timegm normalises the overflow: yday 31 becomes 32
            // January, which is 1 February.
            day.tm_mday = 1 + yday;
            day.tm_hour = 12;
            time_t t = timegm(&day);
            gmtime_r(&t, &day);
            char sunday[8];
            char monday[8];
            char iso[8];
            strftime(sunday, sizeof sunday, "%U", &day);
            strftime(monday, sizeof monday, "%W", &day);
            strftime(iso, sizeof iso, "%V", &day);
            const std::string when = std::to_string(year) + " day " + std::to_string(yday);
            // The library pads to two digits; atoi reads "08" as decimal 8. ASSERT stops at the
            // first wrong day instead of reporting hundreds.
            ASSERT_EQ(kst_week_of_year(day.tm_yday, day.tm_wday, 0), atoi(sunday)) << when;
            ASSERT_EQ(kst_week_of_year(day.tm_yday, day.tm_wday, 1), atoi(monday)) << when;
            ASSERT_EQ(kst_iso_week(year, day.tm_yday, day.tm_wday), atoi(iso)) << when;
        }
    }
}

TEST(CalendarWeekNumberTest, OtherWeekStartsCountFromTheirFirstDay) {
    // 2021 begins on a Friday: its first Tuesday is 5 January.
    EXPECT_EQ(kst_week_of_year(3, 1, 2), 0) << "Monday 4 January";
    EXPECT_EQ(kst_week_of_year(4, 2, 2), 1) << "Tuesday 5 January";
    // Days 4 to 10 are week 1, so day 11 opens week 2.
    EXPECT_EQ(kst_week_of_year(11, 2, 2), 2) << "Tuesday 12 January";
    EXPECT_EQ(kst_week_of_year(0, 5, 5), 1) << "Friday 1 January with weeks from Friday";
}

// A date from its fields, as the widget reads today's date.
std::tm local_date(int year, int month, int day) {
    std::tm d{};
    d.tm_year = year - 1900;
    d.tm_mon = month - 1;
    d.tm_mday = day;
    d.tm_hour = 10;
    // -1 makes mktime work out daylight saving itself; it also fills in tm_wday and tm_yday.
    d.tm_isdst = -1;
    mktime(&d);
    return d;
}

// Months here count from 1. In the rollover row, today's day 30 is kept and 30 February 2021
// normalises to 30 - 28 = 2 March.
struct InitialCase {
    const char* name;
    int day, month, year;
    int want_day, want_month, want_year;
};

// "Today" is 30 July 2026 in all of them.
// clang-format off
const InitialCase initial_cases[] = {
    {"nothing given is today", 0, 0, 0, 30, 7, 2026},
    {"negative values are ignored", -1, -1, -1, 30, 7, 2026},
    {"all given", 15, 8, 2021, 15, 8, 2021},
    {"year 1899 is ignored", 1, 1, 1899, 1, 1, 2026},
    {"year 1900 is applied", 1, 1, 1900, 1, 1, 1900},
    {"day 31 of February keeps today's day, which rolls over", 31, 2, 2021, 2, 3, 2021},
    {"day 29 of February in a leap year", 29, 2, 2024, 29, 2, 2024},
    {"month 13 is January of the next year", 5, 13, 2021, 5, 1, 2022},
    {"day 32 keeps today's day", 32, 1, 2021, 30, 1, 2021},
};
// clang-format on

class InitialDateTest : public testing::TestWithParam<InitialCase> {};

TEST_P(InitialDateTest, ArgumentsApplyWhereValid) {
    const InitialCase& c = GetParam();
    std::tm date{};
    ASSERT_TRUE(kst_calendar_initial_date(local_date(2026, 7, 30), c.day, c.month, c.year, &date));
    EXPECT_EQ(date.tm_mday, c.want_day);
    EXPECT_EQ(date.tm_mon + 1, c.want_month);
    EXPECT_EQ(date.tm_year + 1900, c.want_year);
    EXPECT_EQ(date.tm_hour, 10) << "the time of day stays";
}

INSTANTIATE_TEST_SUITE_P(Calendar, InitialDateTest, testing::ValuesIn(initial_cases),
                         [](const testing::TestParamInfo<InitialCase>& info) {
                             return case_name(info.param.name);
                         });

// With a clock change in the zone, adding whole days of seconds would land on the same day or
// skip one near midnight; the calendar moves by calendar days.
class ShiftDaysTest : public testing::Test {
  protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        had_tz_ = tz != nullptr;
        // The text is copied before setenv, which may invalidate the pointer from getenv.
        if (had_tz_) saved_tz_ = tz;
        // The rule is spelled out in POSIX form, so no zone database is needed: summer time runs
        // from the last Sunday of March to the last Sunday of October.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (had_tz_)
            setenv("TZ", saved_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Kept apart from the saved text because an unset TZ and an empty one are different settings.
    bool had_tz_ = false;
    std::string saved_tz_;
};

// A local time of the given day, with the zone deciding on daylight saving.
std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm d = local_date(year, month, day);
    d.tm_hour = hour;
    d.tm_min = minute;
    // local_date settled this flag for ten o'clock, which can be wrong for another hour of a
    // change day. On 25 October, 00:30 read as winter time would become 01:30 summer time.
    d.tm_isdst = -1;
    mktime(&d);
    return d;
}

TEST_F(ShiftDaysTest, ADayWithAClockChangeIsStillOneDay) {
    // 25 October 2026 has 25 hours in this zone: a day of seconds from just after midnight
    // would end on the same day.
    std::tm date = at(2026, 10, 25, 0, 30);
    // Adding 24 hours to 00:30 would give 23:30 on the 25th.
    ASSERT_TRUE(kst_shift_days(&date, 1));
    EXPECT_EQ(date.tm_mday, 26);
    EXPECT_EQ(date.tm_hour, 0);
    // 29 March 2026 has 23: from just before midnight a day of seconds would skip it.
    date = at(2026, 3, 28, 23, 30);
    // Adding 24 hours to 23:30 would give 00:30 on the 30th.
    ASSERT_TRUE(kst_shift_days(&date, 1));
    EXPECT_EQ(date.tm_mday, 29);
    date = at(2026, 3, 30, 0, 30);
    // Backwards, 24 hours before 00:30 on the 30th is 23:30 on the 28th, skipping the 29th.
    ASSERT_TRUE(kst_shift_days(&date, -1));
    EXPECT_EQ(date.tm_mday, 29);
}

TEST(CalendarShiftTest, MovesCrossMonthsAndYears) {
    std::tm date = local_date(2021, 12, 31);
    ASSERT_TRUE(kst_shift_days(&date, 1));
    EXPECT_EQ(date.tm_year + 1900, 2022);
    EXPECT_EQ(date.tm_mon, 0);
    EXPECT_EQ(date.tm_mday, 1);
    // Weekday and day of the year must follow the move, since the week numbers are computed from
    // them.
    EXPECT_EQ(date.tm_wday, 6) << "1 January 2022 is a Saturday";
    EXPECT_EQ(date.tm_yday, 0);
}

} // namespace
