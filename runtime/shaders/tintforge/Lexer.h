#pragma once

#include <cstddef>

// The Tintforge scanner (generated from TintforgeLexer.l). It keeps its state
// in globals: one scan at a time, inside the parse of ParseContext.h, whose
// string arena receives the token strings and whose error list its reports.
// Token values are left in the parser's value slot.
namespace Tintforge
{
namespace Lexer
{
// Starts a scan over a copy of the bytes: line 1, the initial condition. False
// when the copy cannot be made (the reason is already in the error list).
bool BeginScan(const char* bytes, size_t length);
// The next token code; 0 at the end of the input and after a failure.
int NextToken();
// Frees every buffer and resets the scanner, so the next scan starts clean.
void EndScan();
// Whether an internal failure of the buffer machinery ended this scan.
bool Failed();

// One raw character past the current token; 0 or -1 at the end of the input.
int ReadChar();
// The rest of a "#warning" (true) or "#error" (false) line into the error
// list; 0 (end the input) when the line is missing or not terminated.
int ReadDiagnosticDirective(bool warning);

// Lets the next `count` scanner allocations succeed and fails every later
// one, to exercise the paths of an exhausted heap; -1 lifts the limit.
void FailAllocationsAfter(int count);
} // namespace Lexer
} // namespace Tintforge
