#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"

class ShaderErrors;
class StackAllocator;

// What one parse shares between the scanner, the grammar's actions and the
// driver: the shader record under construction, the error list, the renderer
// kind, the string arena, the state stack and the current line. One parse at a
// time: the scanner and the grammar keep their state in globals too.
namespace Tintforge
{
struct ParserShader;
struct ParserState;
struct ParserProgram;

// A double-ended queue of states; the bottom entry (the driver's defaults) is
// not owned, every entry above it is a heap copy owned by the stack.
using ParserStateStack = std::deque<ParserState*, LabelAllocator<ParserState*, kMemShader>>;

struct ParseContext
{
    ParserShader* shader = nullptr;
    ShaderErrors* errors = nullptr;
    int32_t rendererKind = 0;
    StackAllocator* strings = nullptr; // token strings ("ALLOC_TEMP_STRINGS")
    int32_t line = 1;
    // The program blocks of the pass being read, by stage; a pass takes them.
    ParserProgram* programSlots[6] = {};
};

// The running parse (fields null outside one).
ParseContext& CurrentParse();

// The shared state stack (created at start-up or on first use).
ParserStateStack& GetParserStateStack();
void CleanupParserStateStack();
ParserState& TopState();
// Pushes a heap copy of the top state and returns it; PopState deletes the top.
ParserState* PushStateCopy();
void PopState();

// Token strings: copies of `length` bytes plus a terminator in the arena.
char* CopyTokenString(const char* text, size_t length);
void ReleaseTokenString(char* text);

int32_t CurrentLine();
void SetLine(int32_t line);
void AdvanceLine();

// "Parse error: %s" with the message, as an error at the current line.
void ReportParseError(const char* message);
// A message as it stands, at a line, into the running parse's error list.
void AddParseMessage(const char* message, int32_t line, bool warning);

// Drops the program blocks of the slots.
void ClearProgramSlots();
} // namespace Tintforge
