#include "runtime/shaders/tintforge/ParseContext.h"

#include <cstring>

#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

namespace Tintforge
{
namespace
{
ParseContext g_Parse;
ParserStateStack* g_StateStack = nullptr;
// Stands in for a token string the arena could not hold.
char g_EmptyToken[1] = {0};

void InitStack(void*)
{
    GetParserStateStack();
}
void CleanupStack(void*)
{
    CleanupParserStateStack();
}
StaticInitAndCleanupRegistration g_StackRegistration(InitStack, CleanupStack, 0);
} // namespace

ParseContext& CurrentParse()
{
    return g_Parse;
}

ParserStateStack& GetParserStateStack()
{
    if (g_StateStack == nullptr)
        g_StateStack = TavroNew<ParserStateStack>(kMemShader);
    return *g_StateStack;
}

void CleanupParserStateStack()
{
    TavroDelete(g_StateStack, kMemShader);
    g_StateStack = nullptr;
}

ParserState& TopState()
{
    return *GetParserStateStack().back();
}

ParserState* PushStateCopy()
{
    ParserState* copy = TavroNew<ParserState>(kMemShader, TopState());
    GetParserStateStack().push_back(copy);
    return copy;
}

void PopState()
{
    ParserStateStack& stack = GetParserStateStack();
    // The bottom entry belongs to the driver; the grammar never pops it.
    if (stack.size() <= 1)
        return;
    DeleteShaderObject(stack.back());
    stack.pop_back();
}

char* CopyTokenString(const char* text, size_t length)
{
    // Aligned to 8: the arena keeps its block header just before each piece.
    char* copy = static_cast<char*>(g_Parse.strings->Allocate(length + 1, 8));
    if (copy == nullptr)
    {
        // The arena falls back to the heap when its block is full; both failing
        // leaves the token empty rather than the scanner stuck.
        return g_EmptyToken;
    }
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void ReleaseTokenString(char* text)
{
    if (text != nullptr && text != g_EmptyToken && g_Parse.strings != nullptr)
        g_Parse.strings->Deallocate(text);
}

int32_t CurrentLine()
{
    return g_Parse.line;
}

void SetLine(int32_t line)
{
    g_Parse.line = line;
}

void AdvanceLine()
{
    // Saturates rather than wrapping after a huge "#line".
    if (g_Parse.line < INT32_MAX)
        ++g_Parse.line;
}

void ReportParseError(const char* message)
{
    AddParseMessage(PrintfToString("Parse error: %s", message).c_str(), g_Parse.line, false);
}

void AddParseMessage(const char* message, int32_t line, bool warning)
{
    if (g_Parse.errors != nullptr)
        g_Parse.errors->AddError(message, line, warning);
}

void ClearProgramSlots()
{
    for (ParserProgram*& program : g_Parse.programSlots)
    {
        DeleteShaderObject(program);
        program = nullptr;
    }
}
} // namespace Tintforge
