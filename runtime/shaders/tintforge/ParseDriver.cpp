#include "runtime/shaders/tintforge/ParseDriver.h"

#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/tintforge/Lexer.h"
#include "runtime/shaders/tintforge/ParseContext.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

namespace Tintforge
{
namespace
{
constexpr size_t kStringArenaBlockSize = 32768;
constexpr size_t kShaderNameCapacity = 100;

EngineString g_CurrentShaderName;
} // namespace

EngineString& CurrentShaderName()
{
    return g_CurrentShaderName;
}

ParserShader* ParseShaderText(const char* text, size_t length, int rendererKind, ShaderErrors& errors)
{
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    ParseContext& parse = CurrentParse();
    parse.rendererKind = rendererKind;

    ParserState defaults;
    defaults.SetDefaults();
    ParserStateStack& stack = GetParserStateStack();
    stack.push_back(&defaults);

    g_CurrentShaderName.reserve(kShaderNameCapacity);
    g_CurrentShaderName.clear();
    parse.errors = &errors;
    parse.shader = TavroNew<ParserShader>(kMemShader);
    parse.strings =
        TavroNew<StackAllocator>(kMemShader, kStringArenaBlockSize, kMemTempOverflow, "ALLOC_TEMP_STRINGS");

    int result = 1;
    if (Lexer::BeginScan(text, length))
        result = Parse();
    Lexer::EndScan();
    // A scanner failure ends the token stream early; whatever the grammar made
    // of the rest, the parse has failed.
    if (Lexer::Failed() && result == 0)
        result = 1;

    ClearProgramSlots();
    TavroDelete(parse.strings, kMemShader);
    parse.strings = nullptr;
    parse.errors = nullptr;
    ParserShader* shader = parse.shader;
    parse.shader = nullptr;
    g_CurrentShaderName.shrink_to_fit();

    while (stack.size() > 1)
    {
        DeleteShaderObject(stack.back());
        stack.pop_back();
    }
    stack.pop_back();
    stack.shrink_to_fit();

    if (result != 0)
    {
        DestroyParserShader(shader);
        return nullptr;
    }
    return shader;
}

void DestroyParserShader(ParserShader* shader)
{
    DeleteShaderObject(shader);
}
} // namespace Tintforge
