#pragma once
// Formatting and parsing of primitive values the way the class library does
// (culture-invariant: '.' decimal separator, no grouping unless asked).
#include <cstdint>
#include <string>
#include <string_view>

namespace pravik
{

struct ClassInfo;

// Formats the primitive or enum value at `value` (of class `klass`) with a
// standard format string ("", "G", "D4", "F2", "N0", "X8", "E3", "P1", "R")
// or a simple custom one ("0.00", "#.#", "000"). Unknown formats raise
// FormatException. Enums format as their name ("G") or number ("D", "X").
std::string FormatPrimitive(ClassInfo* klass, const void* value, std::string_view format);

// Parsing: true on success; false when the text is not a number of that kind
// (overflow reported through *overflow when given).
bool ParseInt64(std::u16string_view text, int64_t* out, bool* overflow = nullptr);
bool ParseUInt64(std::u16string_view text, uint64_t* out, bool* overflow = nullptr);
bool ParseDouble(std::u16string_view text, double* out);

} // namespace pravik
