#pragma once

#include <cstdint>

// Small engine operations: the platform code, the system-language codes and
// the lenient UTF conversions managed strings and wide-string copies use.

// The platform code of this player, as scripts and the statistics report see it.
constexpr int32_t kRuntimePlatform = 8;
int32_t GetRuntimePlatform();

// The two-letter code of an engine system-language number; "" outside 0..39.
const char* GetSystemLanguageCode(int32_t language);

// Lenient UTF-8 to UTF-16, one unit per code point (no surrogate pairs: a
// code point past U+FFFF becomes U+FFFD). A sequence cut by the end of the
// input ends the conversion successfully; an ill-formed one (bytes 0x80..0xC1
// or 0xF5..0xFF first, five- and six-byte forms, a bad continuation, an
// overlong form, an encoded surrogate, a value past U+10FFFF) fails it with a
// count of 0. out holds at least length units.
bool ConvertUTF8ToUTF16(const char* bytes, int32_t length, char16_t* out, int32_t* outCount);

// Lenient UTF-16 to UTF-8: surrogate pairs join, an unpaired surrogate is
// encoded like any code point. out holds 4 bytes per input unit; the count
// excludes any terminator.
bool ConvertUTF16ToUTF8(const char16_t* units, int32_t count, char* out, int32_t* outByteCount);
