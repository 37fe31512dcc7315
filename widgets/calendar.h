// The calendar's date arithmetic, apart from the screen so that it can be checked on its own.
// Months count from 0, weekdays from 0 (Sunday), days of the year from 0.
#pragma once

#include <ctime>

// Days of a month of the Gregorian calendar; any month number is taken, whole years carried into
// the year (month -1 is December of the year before, month 12 January of the year after).
int kst_days_per_month(int year, int month);
// Days of a year: 365, or 366 in a leap year.
int kst_days_per_year(int year);

// The first day of the week for a --week-start text: 0 (Sunday) to 6, 7 from a locale whose week
// starts on Sunday counted from Monday, or -1 for a negative number.
int kst_week_start(const char* setting);
// The locale rule: first_weekday counts from the weekday that week_1stday names (1 being that
// day); only the two dates of that weekday in the locale data are known.
int kst_locale_week_start(int first_weekday, long week_1stday);

// The week of the year of a day, counted from the first day of the year that is the week-start
// day (week 1; the days before it are week 0): strftime's %U for Sunday and %W for Monday.
int kst_week_of_year(int yday, int wday, int week_start);
// The ISO 8601 week of a day: strftime's %V.
int kst_iso_week(int year, int yday, int wday);

// The date a calendar starts on: today (now), with the year, month and day given on the command
// line applied where they are valid, normalised. False when the date cannot be represented.
bool kst_calendar_initial_date(const std::tm& now, int day, int month, int year, std::tm* date);
// Moves a date by whole days through the calendar, so that a day with a clock change (23 or 25
// hours long) still moves the date by one day. False, leaving the date as it was, when the new
// date cannot be represented.
bool kst_shift_days(std::tm* date, int days);
