// Culture-independent text: numbers and dates always come out the same whatever the machine's locale
// (',' groups thousands, '.' separates decimals, English month names), and case changes touch ASCII
// only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Clock.h"

namespace engine::Format {

// --- numbers ----------------------------------------------------------------------------------
// "1,234,567", "-1,000", "0".
std::string ThousandsSeparated(int64_t value);
// The classic general format: 7 significant digits for float, 15 for double (not the shortest
// round trip), trailing zeros dropped; exponent form with at least two exponent digits when the
// decimal exponent is >= the precision or <= -5 (1e15 -> "1E+15", 0.0001 -> "0.0001",
// 0.00001 -> "1E-05"); "NaN", "Infinity", "-Infinity"; negative zero prints "0".
std::string General(float value);
std::string General(double value);
// Exactly `decimals` decimals (clamped to 0..99), the exact binary value rounded with halves to even;
// never "-0.00".
std::string Fixed(double value, int decimals);

// --- dates ------------------------------------------------------------------------------------
// "dd/MM/yyyy", e.g. "05/03/2024".
std::string DateDdMmYyyy(const DateTime& date);
// "HH:mm:ss", 24-hour.
std::string LongTime(const DateTime& time);
// "January".."December"; the empty text outside 1..12.
std::string_view MonthName(int month);
// "Jan".."Dec"; the empty text outside 1..12.
std::string_view AbbreviatedMonthName(int month);

// A random (version 4) GUID, lower case and hyphenated: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
// Safe from any thread; independent of engine::Random so it never disturbs seeded gameplay.
std::string NewGuid();

// --- text -------------------------------------------------------------------------------------
std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);
// Without leading and trailing ASCII whitespace (space, tab, newline, vertical tab, form feed, return).
std::string Trim(std::string_view text);
// Every piece between separators, empty pieces included ("a,,b" -> "a", "", "b").
std::vector<std::string> Split(std::string_view text, char separator);
// Every non-overlapping occurrence of from, left to right; text unchanged when from is empty.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// Equal ignoring ASCII case.
bool IEquals(std::string_view a, std::string_view b);

// Whole text (surrounding whitespace allowed), optional sign, decimal digits; nothing on any other
// text or on overflow.
std::optional<int> ParseInt(std::string_view text);
// Invariant decimal or exponent form ("1.5", "-2", ".5", "1e3", "NaN", "Infinity"); no thousands
// separators; nothing on any other text or when out of the float range.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace engine::Format
