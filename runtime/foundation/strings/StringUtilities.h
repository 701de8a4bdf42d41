#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/strings/EngineStringList.h"

// Small text functions over C strings and engine strings. Comparisons work on
// bytes; "case-insensitive" folds only the ASCII letters A to Z.

// Buffer size of PrintfToString: longer output is cut to one byte less.
constexpr size_t kPrintfToStringBufferSize = 10240;

bool StrBeginsWith(const char* text, const char* prefix);
bool StrEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool StrIEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
int StrCompare(const char* a, const char* b);
int StrICompare(const char* a, const char* b);
char ToLowerASCII(char c);
EngineString ToLowerCopy(std::string_view text);

EngineString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);
EngineString ConcatStrings(const char* a, const char* b);
EngineString AppendCString(std::string_view text, const char* tail);
EngineString TrimChars(std::string_view text, std::string_view characters);

// maxParts 0 or negative: no limit; n >= 2: at most n pieces, the last holding
// the rest of the text with its delimiters; 1: the whole text. Empty pieces
// between delimiters are left out.
void SplitStringWithLimit(std::string_view text, char delimiter, EngineStringList& out, int maxParts);

// The C library's atol: the leading decimal number, 0 when there is none.
int64_t StringToInt(const char* text);
EngineString IntToString(int32_t value);
// Sign, digits and an optional fraction; no exponent, no spaces. consumed (may be
// null) receives the number of characters taken.
float StringToFloatSimple(const char* text, int* consumed = nullptr);

EngineString PrintfToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString PrintfToStringVA(const char* format, va_list arguments);
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments);

// Two lower-case hexadecimal characters per byte, high nibble first; no terminator.
void BytesToHexString(const void* bytes, size_t count, char* out);
EngineString BytesToHex(const void* bytes, size_t count);

// The application's data folder (contents folder joined with "Data") and the
// persistent-data folder live with the file utilities, which know the file system.
const char* GetSharedFolderName();
