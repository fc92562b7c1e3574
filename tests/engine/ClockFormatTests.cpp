// Calendar arithmetic, the injectable clock and culture-independent formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Format.h"

namespace engine {
namespace {

// Installs a ManualClock for one test and restores the system clock afterwards.
class ManualClockTest : public ::testing::Test {
protected:
    // The fixture owns the clock and installs it by address. GoogleTest runs TearDown before the
    // fixture is destroyed, also after a failed expectation, so the installed pointer never
    // outlives the member it points to.
    void SetUp() override { Clock::Set(&clock); }
    void TearDown() override { Clock::Set(nullptr); }
    ManualClock clock;
};

TEST(DateTimeTest, TicksCountFromYearOneLikeDotNet) {
    EXPECT_EQ(DateTime{}.Ticks(), 0);
    EXPECT_EQ((DateTime{1970, 1, 1}).Ticks(), DateTime::UnixEpochTicks);
    // 1 January 2000 lies 730,119 days after 1 January of year 1, and a day has 864,000,000,000
    // ticks of 100 ns, which gives exactly this product.
    EXPECT_EQ((DateTime{2000, 1, 1}).Ticks(), 630'822'816'000'000'000);
    const DateTime t{2024, 2, 29, 13, 45, 30, 250};
    EXPECT_EQ(DateTime::FromTicks(t.Ticks()), t);
    // A millisecond is 10,000 ticks, so 9,999 extra ticks are the largest remainder that must
    // still map back to the same value.
    EXPECT_EQ(DateTime::FromTicks(t.Ticks() + 9'999), t);  // below a millisecond is dropped
}

TEST(DateTimeTest, UnixSecondsAndAddingTimeNormaliseAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0), (DateTime{1970, 1, 1}));
    // The fraction survives as milliseconds: .5 becomes 500. A conversion through whole seconds
    // would lose it.
    EXPECT_EQ(DateTime::FromUnixSeconds(1'700'000'000.5), (DateTime{2023, 11, 14, 22, 13, 20, 500}));
    // Times before the epoch must round down to the earlier day. Dividing -1 by 86,400 with
    // truncation would give day 0, that is 1970, instead of the last second of 1969.
    EXPECT_EQ(DateTime::FromUnixSeconds(-1), (DateTime{1969, 12, 31, 23, 59, 59}));
    EXPECT_DOUBLE_EQ((DateTime{2023, 11, 14, 22, 13, 20, 500}).ToUnixSeconds(), 1'700'000'000.5);

    // The same hour is added in a leap year and in a common year: 23:00 on 28 February rolls into
    // the 29th in 2024 but into 1 March in 2023.
    EXPECT_EQ((DateTime{2024, 2, 28, 23}).AddSeconds(3600), (DateTime{2024, 2, 29}));
    EXPECT_EQ((DateTime{2023, 2, 28, 23}).AddSeconds(3600), (DateTime{2023, 3, 1}));
    EXPECT_EQ((DateTime{2023, 12, 31, 23, 59, 59}).AddSeconds(1), (DateTime{2024, 1, 1}));
    EXPECT_EQ((DateTime{2024, 3, 1}).AddDays(-1), (DateTime{2024, 2, 29}));
    // A century year is a leap year only when 400 divides it, so 2100 and 1900 have 28 days in
    // February while 2000 has 29.
    EXPECT_EQ((DateTime{2100, 3, 1}).AddDays(-1), (DateTime{2100, 2, 28}));
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
}

TEST(DateTimeTest, DayOfWeekAndOrdering) {
    EXPECT_EQ((DateTime{1970, 1, 1}).DayOfWeek(), 4);    // Thursday
    EXPECT_EQ((DateTime{2000, 1, 1}).DayOfWeek(), 6);    // Saturday
    EXPECT_EQ((DateTime{2024, 3, 5}).DayOfWeek(), 2);    // Tuesday
    // Days are numbered from Sunday as 0. This date is four days before Thursday 1 January 1970,
    // so 4 - 4 = 0; a negative day count must not produce a negative weekday.
    EXPECT_EQ((DateTime{1969, 12, 28}).DayOfWeek(), 0);  // Sunday, before the epoch
    // The earlier date has the larger day and hour, so the comparison passes only if the month is
    // weighed before them.
    EXPECT_LT((DateTime{2024, 1, 31, 23}), (DateTime{2024, 2, 1}));
    EXPECT_GT((DateTime{2024, 1, 1, 0, 0, 0, 1}), (DateTime{2024, 1, 1}));
}

TEST_F(ManualClockTest, TheGameReadsTheInstalledClock) {
    clock.SetUtc({2024, 3, 5, 23, 30, 9, 123});
    // The offset moves local time and nothing else: 23:30:09 UTC plus 3600 s is 00:30:09 on the
    // next day, while the UTC and Unix readings below stay as they were set.
    clock.SetUtcOffsetSeconds(3600);
    clock.SetSecondsSinceBoot(42);
    EXPECT_EQ(Clock::Get().UtcNow(), (DateTime{2024, 3, 5, 23, 30, 9, 123}));
    EXPECT_EQ(Clock::Get().LocalNow(), (DateTime{2024, 3, 6, 0, 30, 9, 123}));  // local time is past midnight
    EXPECT_EQ(Clock::Get().LocalTicks() - Clock::Get().UtcTicks(), 3600 * DateTime::TicksPerSecond);
    // Whole seconds are returned, so the 123 ms set above do not appear.
    EXPECT_EQ(Clock::Get().UnixSeconds(), 1'709'681'409);
    EXPECT_EQ(Clock::Get().SecondsSinceBoot(), 42);

    // One call moves both the calendar and the boot counter: 23:30:09.123 plus 90.5 s is
    // 23:31:39.623, and 42 + 90.5 is 132.5. Both sums are exact, so plain equality is enough.
    clock.Advance(90.5);
    EXPECT_EQ(Clock::Get().UtcNow(), (DateTime{2024, 3, 5, 23, 31, 39, 623}));
    EXPECT_EQ(Clock::Get().SecondsSinceBoot(), 132.5);
}

TEST(SystemClockTest, NullRestoresTheSystemClock) {
    ManualClock manual;
    // A manual clock goes in first so that the null below has something to replace.
    Clock::Set(&manual);
    Clock::Set(nullptr);
    const Clock& clock = Clock::Get();
    EXPECT_GE(clock.UtcNow().year, 2024);
    EXPECT_GT(clock.SecondsSinceBoot(), 0);
    // The two sides are separate readings of a running clock and one is cut to whole seconds, so
    // they may differ slightly; hence the tolerance of two seconds.
    EXPECT_NEAR(static_cast<double>(clock.UnixSeconds()), clock.UtcNow().ToUnixSeconds(), 2.0);
    // Local time is within a day of UTC whatever the zone.
    EXPECT_LE(std::abs(clock.LocalTicks() - clock.UtcTicks()), 14 * 3600 * DateTime::TicksPerSecond);
}

// --- formatting --------------------------------------------------------------------------------

TEST(FormatTest, ThousandsSeparators) {
    // The cases sit on the edges of a group: three digits take no comma, the fourth adds one, and
    // a minus sign does not count as a digit (-999 stays whole). The smallest int64_t is included
    // because its magnitude does not fit in int64_t, so simply negating it would overflow.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {-1000, "-1,000"},
                 {-999, "-999"},
                 {1234567, "1,234,567"},
                 {100000, "100,000"},
                 {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
                 {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"}};
    for (const auto& c : cases) EXPECT_EQ(Format::ThousandsSeparated(c.value), c.text);
}

TEST(FormatTest, GeneralFormatOfFloats) {
    // Floats print with up to seven significant digits and no trailing zeros. Plain notation holds
    // while the decimal exponent is from -5 + 1 to 6: 1234567 (exponent 6) and 0.0001 (exponent
    // -4) stay plain, 12345678 and 0.00001 switch to an exponent of at least two digits. Negative
    // zero loses its sign.
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"},
                 {1.5f, "1.5"},
                 {100.0f, "100"},
                 {1234567.0f, "1234567"},
                 {12345678.0f, "1.234568E+07"},
                 {123456789.0f, "1.234568E+08"},
                 {3.14159265f, "3.141593"},
                 {-2.5f, "-2.5"},
                 {0.0001f, "0.0001"},
                 {0.00001f, "1E-05"},
                 {1e20f, "1E+20"},
                 {-0.0f, "0"},
                 {std::numeric_limits<float>::max(), "3.402823E+38"},
                 {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
                 {std::numeric_limits<float>::quiet_NaN(), "NaN"},
                 {std::numeric_limits<float>::infinity(), "Infinity"},
                 {-std::numeric_limits<float>::infinity(), "-Infinity"}};
    for (const auto& c : cases) EXPECT_EQ(Format::General(c.value), c.text) << c.text;
}

TEST(FormatTest, GeneralFormatOfDoubles) {
    // Doubles follow the same pattern with 15 digits, which hides binary noise: 0.1 + 0.2 is
    // stored as about 0.30000000000000004 and prints as 0.3. The switch to an exponent comes at
    // 1e15, whose exponent equals the digit count.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},
                 {0.1 + 0.2, "0.3"},
                 {1.0 / 3.0, "0.333333333333333"},
                 {123456789012345.0, "123456789012345"},
                 {1e15, "1E+15"},
                 {1e20, "1E+20"},
                 {1.5e-7, "1.5E-07"},
                 {-1234.5, "-1234.5"},
                 {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
                 {std::numeric_limits<double>::quiet_NaN(), "NaN"},
                 {-std::numeric_limits<double>::infinity(), "-Infinity"}};
    for (const auto& c : cases) EXPECT_EQ(Format::General(c.value), c.text) << c.text;
}

TEST(FormatTest, FixedRoundsExactHalvesToEven) {
    // Only a value stored exactly halfway goes to the even digit: 0.125 gives 0.12 and 0.375 gives
    // 0.38. 1.005 has no exact binary form and is stored slightly lower, so it rounds down to
    // 1.00. A negative value that rounds to zero drops its sign.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{2.5, 0, "2"},
                 {3.5, 0, "4"},
                 {-2.5, 0, "-2"},
                 {0.125, 2, "0.12"},
                 {0.375, 2, "0.38"},
                 {1.005, 2, "1.00"},
                 {5, 3, "5.000"},
                 {-0.001, 2, "0.00"},
                 {1234.5678, 2, "1234.57"},
                 {1e21, 0, "1000000000000000000000"},
                 {std::nan(""), 2, "NaN"}};
    for (const auto& c : cases) EXPECT_EQ(Format::Fixed(c.value, c.decimals), c.text) << c.text;
    // The widest text there is: 309 integer digits and 99 decimals.
    const std::string widest = Format::Fixed(-std::numeric_limits<double>::max(), 200);
    // The 200 requested decimals are cut to 99. With the minus sign and the decimal point the text
    // has 410 characters.
    EXPECT_EQ(widest.size(), 1u + 309 + 1 + 99);
    EXPECT_EQ(widest.substr(0, 6), "-17976");
}

TEST_F(ManualClockTest, DateAndTimeFormats) {
    clock.SetUtc({2024, 3, 5, 7, 8, 9, 123});
    const DateTime now = Clock::Get().UtcNow();
    EXPECT_EQ(Format::DateDdMmYyyy(now), "05/03/2024");
    EXPECT_EQ(Format::LongTime(now), "07:08:09");
    EXPECT_EQ(Format::LongTime(DateTime{2024, 1, 1, 23, 59, 59}), "23:59:59");
    // The year is padded to four digits, just as day and month are padded to two.
    EXPECT_EQ(Format::DateDdMmYyyy(DateTime{987, 12, 31}), "31/12/0987");
    EXPECT_EQ(Format::MonthName(1), "January");
    EXPECT_EQ(Format::MonthName(12), "December");
    // Months count from 1, and a number outside 1 to 12 yields empty text instead of an error.
    EXPECT_EQ(Format::MonthName(0), "");
    EXPECT_EQ(Format::MonthName(13), "");
    EXPECT_EQ(Format::AbbreviatedMonthName(9), "Sep");
    EXPECT_EQ(Format::AbbreviatedMonthName(-1), "");
}

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx": lower-case hex, version 4, variant y in 8, 9, a, b.
bool HasGuidShape(const std::string& guid) {
    // The length is tested first, so the reads at positions 14 and 19 stay inside the string for
    // short input.
    if (guid.size() != 36 || guid[14] != '4' ||
        std::string_view("89ab").find(guid[19]) == std::string_view::npos)
        return false;
    for (size_t i = 0; i < guid.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = guid[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

TEST(FormatTest, GuidsAreLowerCaseVersion4AndUniqueAcrossThreads) {
    // Each thread appends to its own vector, so no lock is needed. The outer vector has its final
    // size before the threads start, which keeps their references valid.
    std::vector<std::vector<std::string>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& guids : perThread)
        threads.emplace_back([&guids] {
            for (int i = 0; i < 250; ++i) guids.push_back(Format::NewGuid());
        });
    // Joining first makes the lists complete and free to read from this thread.
    for (auto& thread : threads) thread.join();
    std::set<std::string> all;
    for (const auto& guids : perThread)
        for (const auto& guid : guids) {
            EXPECT_TRUE(HasGuidShape(guid)) << guid;
            all.insert(guid);
        }
    // Four threads times 250 is 1000; a set stores a duplicate once, so a repeat would lower the
    // count.
    EXPECT_EQ(all.size(), 1000u);
}

TEST(FormatTest, CaseChangesTouchAsciiOnly) {
    EXPECT_EQ(Format::ToLowerInvariant("ISTANBUL Straße ÄÖ"), "istanbul straße ÄÖ");
    EXPECT_EQ(Format::ToUpperInvariant("title: ingame äö"), "TITLE: INGAME äö");
    EXPECT_TRUE(Format::IEquals("Drivora", "dRIVORA"));
    EXPECT_FALSE(Format::IEquals("Drivora", "Drivor"));
    EXPECT_FALSE(Format::IEquals("Ä", "ä"));
}

TEST(FormatTest, TextHelpers) {
    EXPECT_EQ(Format::Trim("  \t hello world \r\n"), "hello world");
    EXPECT_EQ(Format::Trim(" \n "), "");
    EXPECT_EQ(Format::Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    // Splitting yields one more piece than there are separators, so empty text gives one empty
    // piece and a trailing comma gives an empty last one.
    EXPECT_EQ(Format::Split("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(Format::Split("a,", ','), (std::vector<std::string>{"a", ""}));
    // Matches are taken from the left without overlap: the first two letters become b and the
    // third is left over. An empty search text, tested below, changes nothing.
    EXPECT_EQ(Format::ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Format::ReplaceAll("x:credit:y:credit:", ":credit:", "$"), "x$y$");
    EXPECT_EQ(Format::ReplaceAll("abc", "", "z"), "abc");
    EXPECT_TRUE(Format::StartsWith("IAS_image.png", "IAS_"));
    EXPECT_TRUE(Format::EndsWith("IAS_image.png", ".png"));
    // The suffix is longer than the text, which must give false and not a read before its start.
    EXPECT_FALSE(Format::EndsWith("png", ".png"));
}

TEST(FormatTest, ParseIntAcceptsOnlyWholeInvariantIntegers) {
    EXPECT_EQ(Format::ParseInt("42"), 42);
    EXPECT_EQ(Format::ParseInt(" -7 "), -7);
    EXPECT_EQ(Format::ParseInt("+5"), 5);
    // The lowest int is accepted although its digits without the sign exceed the highest int; the
    // same digits without a minus are refused below.
    EXPECT_EQ(Format::ParseInt("-2147483648"), std::numeric_limits<int>::min());
    for (const char* bad : {"", " ", "1,000", "12abc", "2147483648", "+-5", "--5", "1.5", "0x10"})
        EXPECT_FALSE(Format::ParseInt(bad).has_value()) << bad;
}

TEST(FormatTest, ParseFloatIsInvariant) {
    EXPECT_EQ(Format::ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(Format::ParseFloat(" -2 "), -2.0f);
    EXPECT_EQ(Format::ParseFloat(".5"), 0.5f);
    EXPECT_EQ(Format::ParseFloat("+1e3"), 1000.0f);
    EXPECT_EQ(Format::ParseFloat("-Infinity"), -std::numeric_limits<float>::infinity());
    // NaN compares unequal to itself, so equality cannot be used here.
    EXPECT_TRUE(std::isnan(*Format::ParseFloat("NaN")));
    // 1e39 is refused because it exceeds the largest float, about 3.4e38. Infinity is accepted as
    // a full word but not in its short form.
    for (const char* bad : {"", "1,5", "abc", "1e39", "1.5f", "inf", "-", "1e"})
        EXPECT_FALSE(Format::ParseFloat(bad).has_value()) << bad;
    // Round trip of what General prints.
    EXPECT_EQ(Format::ParseFloat(Format::General(0.1f)), 0.1f);
    // Seven digits do not preserve this value: it prints as 1.234568E+08, so parsing returns
    // 123456800.
    EXPECT_EQ(Format::ParseFloat(Format::General(123456789.0f)), 123456800.0f);
}

}  // namespace
}  // namespace engine
