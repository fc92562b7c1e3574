/*
 * Converts between calendar fields, 100 ns ticks and Unix seconds, and supplies the clocks that
 * read them. FromTicks splits a tick count into a day number and a time of day, and Ticks puts
 * them together again. Date arithmetic takes that round trip, which is what normalises the fields.
 * Clock::Get hands out the installed clock, or the system clock when none is installed.
 */
#include "platform/engine/Clock.h"

#include <time.h>

#include <atomic>
#include <cmath>

namespace engine {
namespace {

constexpr int64_t TicksPerMillisecond = 10'000;
constexpr int64_t TicksPerDay = 86'400 * DateTime::TicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t DaysBeforeUnixEpoch = 719'162;

// Rounds towards minus infinity where C++ division rounds towards zero: FloorDiv(-1, 7) is -1, not
// 0. Dates before an epoch depend on this. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March so that the leap day comes last; January and February therefore
    // belong to the year before. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080,
    // which adds up to day 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives doe 135080, yoe 369, doy 306 and mp 10, which is 1
// January, and the year is raised by one again to 1970.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Taking the leap days out first lets a plain division by 365 find the year. The last term
    // keeps the final day of the 400-year era in year 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t SecondsToTicks(double seconds) {
    // Only the fraction goes through floating-point scaling, so large values keep their precision.
    // -0.25 splits into -1 and 0.75, giving -10,000,000 + 7,500,000 = -2,500,000 ticks.
    const double whole = std::floor(seconds);
    return static_cast<int64_t>(whole) * DateTime::TicksPerSecond +
           std::llround((seconds - whole) * static_cast<double>(DateTime::TicksPerSecond));
}

std::atomic<const Clock*> installedClock{nullptr};

}  // namespace

DateTime DateTime::FromTicks(int64_t ticks) {
    DateTime t;
    // Flooring keeps the time of day non-negative: tick -1 is day -1 at 23:59:59.999.
    const int64_t days = FloorDiv(ticks, TicksPerDay);
    CivilFromDays(days - DaysBeforeUnixEpoch, t.year, t.month, t.day);
    const int64_t milliseconds = (ticks - days * TicksPerDay) / TicksPerMillisecond;
    t.hour = static_cast<int>(milliseconds / 3'600'000);
    t.minute = static_cast<int>(milliseconds / 60'000 % 60);
    t.second = static_cast<int>(milliseconds / 1000 % 60);
    t.millisecond = static_cast<int>(milliseconds % 1000);
    return t;
}

DateTime DateTime::FromUnixSeconds(double seconds) {
    return FromTicks(UnixEpochTicks + SecondsToTicks(seconds));
}

int64_t DateTime::Ticks() const {
    // Day and time fields beyond their range carry over, so 32 January gives the ticks of 1
    // February.
    const int64_t days = DaysFromCivil(year, month, day) + DaysBeforeUnixEpoch;
    const int64_t milliseconds = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
    return days * TicksPerDay + milliseconds * TicksPerMillisecond;
}

double DateTime::ToUnixSeconds() const {
    return static_cast<double>(Ticks() - UnixEpochTicks) / static_cast<double>(TicksPerSecond);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // The result is cut to whole milliseconds, so adding 0.0004 s returns the same time and
    // repeated tiny steps do not add up.
    return FromTicks(Ticks() + SecondsToTicks(seconds));
}

int DateTime::DayOfWeek() const {
    // 1970-01-01 was a Thursday.
    const int64_t days = DaysFromCivil(year, month, day);
    // The shift by 4 makes weeks start on Sunday: day 0 gives 0 - 0 + 4 = 4, and day 3 gives 3 - 7
    // + 4 = 0.
    return static_cast<int>(days - FloorDiv(days + 4, 7) * 7 + 4);
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int64_t Clock::UnixSeconds() const {
    return FloorDiv(UtcTicks() - DateTime::UnixEpochTicks, DateTime::TicksPerSecond);
}

const Clock& Clock::Get() {
    static const SystemClock systemClock;
    // The acquire pairs with the release in Set, so a thread that sees a new clock also sees it
    // fully built.
    const Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

void Clock::Set(const Clock* clock) {
    installedClock.store(clock, std::memory_order_release);
}

int64_t SystemClock::UtcTicks() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return DateTime::UnixEpochTicks + int64_t{now.tv_sec} * DateTime::TicksPerSecond + now.tv_nsec / 100;
}

int64_t SystemClock::LocalTicks() const {
    const int64_t utc = UtcTicks();
    const time_t seconds =
        static_cast<time_t>(FloorDiv(utc - DateTime::UnixEpochTicks, DateTime::TicksPerSecond));
    tm local{};
    localtime_r(&seconds, &local);
    // Adding the offset to the same UTC reading keeps the fraction of a second and uses the
    // daylight-saving rule in force at that moment.
    return utc + int64_t{local.tm_gmtoff} * DateTime::TicksPerSecond;
}

double SystemClock::SecondsSinceBoot() const {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void ManualClock::Advance(double seconds) {
    utcTicks_ += SecondsToTicks(seconds);
    secondsSinceBoot_ += seconds;
}

}  // namespace engine
