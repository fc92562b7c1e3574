/*
 * Turns numbers, dates and random ids into text and parses numbers back, together with small
 * string helpers. Number conversion rests on to_chars and from_chars, so the process locale does
 * not change the decimal point. Case handling touches ASCII letters only, and other bytes pass
 * through unchanged. The parsers trim first, must consume the entire remaining text, and return
 * nothing on failure.
 */
#include "platform/engine/Format.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "platform/engine/Mathf.h"

namespace engine::Format {
namespace {

constexpr std::string_view Whitespace = " \t\n\v\f\r";

constexpr std::array<std::string_view, 12> MonthNames = {"January",   "February", "March",    "April",
                                                         "May",       "June",     "July",     "August",
                                                         "September", "October",  "November", "December"};

// Expects NaN or an infinity; callers test isfinite first, since a finite number would come out as
// an infinity here.
std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

// The general format with `precision` significant digits.
std::string GeneralWithPrecision(double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Negative zero compares equal to 0 as well, so it loses its sign here.
    if (value == 0) return "0";

    // Correctly rounded digits from the exact binary value: "-d.ddddde+XX".
    char buffer[64];
    // Scientific form puts one digit before the point, hence precision - 1 after it. With 7
    // digits, 1234.5 becomes "1.234500e+03".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const bool negative = text.front() == '-';
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars does not accept a '+', so it is skipped, while a '-' is left in place for it to
    // read.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // With 7 digits, 12345678 has exponent 7 and prints as 1.234568E+07. At the small end 0.0001
    // stays plain, and 0.00001 becomes 1E-05.
    if (exponent >= precision || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) out.append(".").append(digits, 1);
        out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (exponent < 0) {
        // For 0.00125 the exponent is -3 and the digits are 125, so two zeros go between the point
        // and the digits.
        out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
    } else {
        const auto integerDigits = static_cast<size_t>(exponent) + 1;
        // Trailing zeros were stripped from the digits, so whole numbers get them back: 1200 has
        // digits 12 and needs four places.
        if (digits.size() <= integerDigits) {
            out.append(digits).append(integerDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, integerDigits).append(".").append(digits, integerDigits);
        }
    }
    return out;
}

}  // namespace

std::string ThousandsSeparated(int64_t value) {
    // Work on the magnitude as unsigned so the most negative value does not overflow.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string reversed;
    int group = 0;
    // The body runs at least once, so 0 prints as "0".
    do {
        // The comma is added only when a fourth digit follows, so 123 gets none and 1234 becomes
        // 1,234. The count restarts at 1 because that digit opens the new group.
        if (group++ == 3) {
            reversed += ',';
            group = 1;
        }
        reversed += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) reversed += '-';
    return {reversed.rbegin(), reversed.rend()};
}

std::string General(float value) {
    // Seven digits hide the float's binary error: 0.1f prints as 0.1.
    return GeneralWithPrecision(value, 7);
}
std::string General(double value) {
    // Fifteen digits do the same for doubles: 0.1 + 0.2 prints as 0.3.
    return GeneralWithPrecision(value, 15);
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    decimals = std::clamp(decimals, 0, 99);
    // Room for the largest double (309 digits), the sign, the point and 99 decimals.
    std::string out(412, '\0');
    // Rounding works on the exact binary value: 2.675 lies slightly below its decimal spelling, so
    // two decimals give 2.67.
    const auto result =
        std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
    out.resize(static_cast<size_t>(result.ptr - out.data()));
    // A small negative number can round to nothing but zeros; -0.001 with two decimals would read
    // "-0.00" and becomes "0.00".
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

std::string DateDdMmYyyy(const DateTime& date) {
    return fmt::format("{:02}/{:02}/{:04}", date.day, date.month, date.year);
}

std::string LongTime(const DateTime& time) {
    return fmt::format("{:02}:{:02}:{:02}", time.hour, time.minute, time.second);
}

std::string_view MonthName(int month) {
    // A month outside 1 to 12 gives an empty view, which AbbreviatedMonthName can still cut
    // without an error. The names are literals, so the views stay valid.
    return month >= 1 && month <= 12 ? MonthNames[static_cast<size_t>(month - 1)] : std::string_view{};
}

std::string_view AbbreviatedMonthName(int month) {
    return MonthName(month).substr(0, 3);
}

std::string NewGuid() {
    // Each thread has its own device, so concurrent calls do not share one. Four 32-bit words fill
    // the 16 bytes.
    thread_local std::random_device device;
    std::array<uint8_t, 16> bytes;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string out;
    out.reserve(36);
    constexpr char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping: 32 digits and 4
        // hyphens fill the reserved 36.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0x0F];
    }
    return out;
}

std::string ToLowerInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ToUpperInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(Whitespace);
    if (first == std::string_view::npos) return {};
    // A non-blank character exists at this point, so the search from the end always finds one.
    return std::string(text.substr(first, text.find_last_not_of(Whitespace) - first + 1));
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The rest is added even when empty, so n separators give n + 1 pieces: "a,,b" gives "a", ""
    // and "b", and an empty text gives one empty piece.
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern matches everywhere without moving start forward, so the loop below would
    // never end.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start)).append(to);
        // The search resumes after the match in the source text, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba".
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

std::optional<int> ParseInt(std::string_view text) {
    const std::string trimmed = Trim(text);
    // The view points into trimmed, which must stay alive until parsing is done.
    std::string_view digits = trimmed;
    // from_chars takes a '-' but no '+'.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        // With the plus gone, from_chars would read "+-5" as -5.
        if (digits.starts_with('-')) return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses empty text, values beyond int, and leftovers such as the "x" in "12x".
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    const std::string trimmed = Trim(text);
    std::string_view number = trimmed;
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // The sign is already removed, so "-Infinity" matches here as well. Together with the NaN case
    // this reads back the words NonFinite writes, in either case.
    if (IEquals(number, "Infinity")) return negative ? -Mathf::Infinity : Mathf::Infinity;
    if (IEquals(number, "NaN")) return std::numeric_limits<float>::quiet_NaN();
    // from_chars would also take "inf" and "nan" spellings; only digits and '.' may start a number here.
    if (number.empty() ||
        !(std::isdigit(static_cast<unsigned char>(number.front())) || number.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    // Checked while still a double, because 1e39 fits there but not in a float; it is refused
    // rather than turned into infinity.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(negative ? -value : value);
}

}  // namespace engine::Format
