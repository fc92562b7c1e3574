// Wall-clock and boot time behind an injectable clock, so tests can stand at any date.
// `Clock::Get()` is the clock the game reads; tests install a `ManualClock` with `Clock::Set`.
#pragma once

#include <compare>
#include <cstdint>

namespace engine {

// A calendar date and time to the millisecond (Gregorian, no time zone of its own: UtcNow and
// LocalNow say which it is). Ticks count 100 ns since 0001-01-01 00:00, as .NET counts them.
struct DateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    static constexpr int64_t TicksPerSecond = 10'000'000;
    // Ticks of 1970-01-01 00:00.
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // Sub-millisecond ticks are dropped.
    static DateTime FromTicks(int64_t ticks);
    static DateTime FromUnixSeconds(double seconds);
    int64_t Ticks() const;
    double ToUnixSeconds() const;

    // Negative seconds go back; the fields come out normalised (across months, years, leap days).
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
    // 0 Sunday .. 6 Saturday.
    int DayOfWeek() const;
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    // Field order is significance order, so the member-wise comparison is the time order.
    auto operator<=>(const DateTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;

    virtual int64_t UtcTicks() const = 0;
    // UtcTicks shifted by the local time zone's offset at that moment.
    virtual int64_t LocalTicks() const = 0;
    // Time since the device booted, including time asleep (CLOCK_BOOTTIME on the system clock).
    virtual double SecondsSinceBoot() const = 0;

    DateTime UtcNow() const { return DateTime::FromTicks(UtcTicks()); }
    DateTime LocalNow() const { return DateTime::FromTicks(LocalTicks()); }
    // Whole seconds since 1970-01-01 UTC.
    int64_t UnixSeconds() const;

    // The clock in use; the system clock unless a test installed another. Set does not take
    // ownership; nullptr restores the system clock.
    static const Clock& Get();
    static void Set(const Clock* clock);
};

class SystemClock final : public Clock {
public:
    int64_t UtcTicks() const override;
    int64_t LocalTicks() const override;
    double SecondsSinceBoot() const override;
};

// A clock that stands still until told otherwise (tests). Starts at 2000-01-01 00:00 UTC, zero offset,
// booted 0 s ago.
class ManualClock final : public Clock {
public:
    int64_t UtcTicks() const override { return utcTicks_; }
    int64_t LocalTicks() const override { return utcTicks_ + utcOffsetSeconds_ * DateTime::TicksPerSecond; }
    double SecondsSinceBoot() const override { return secondsSinceBoot_; }

    void SetUtc(const DateTime& utc) { utcTicks_ = utc.Ticks(); }
    // Local time = UTC + offset (e.g. 3600 for UTC+1).
    void SetUtcOffsetSeconds(int64_t offset) { utcOffsetSeconds_ = offset; }
    void SetSecondsSinceBoot(double seconds) { secondsSinceBoot_ = seconds; }
    // Moves wall time and boot time forward together.
    void Advance(double seconds);

private:
    int64_t utcTicks_ = DateTime{2000, 1, 1}.Ticks();
    int64_t utcOffsetSeconds_ = 0;
    double secondsSinceBoot_ = 0;
};

}  // namespace engine
