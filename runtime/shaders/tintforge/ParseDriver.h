#pragma once

#include <cstddef>

#include "runtime/foundation/containers/EngineString.h"

class ShaderErrors;

// The entry from a shader's Tintforge text to its parse tree. The conversion
// of the tree into the runtime shader starts from what ParseShaderText
// returns; nothing of the parse is left in any global by then, so the
// conversion may parse other shaders (fallbacks, UsePass references).
namespace Tintforge
{
struct ParserShader;

// Parses the text (a UTF-8 byte order mark is skipped) for a device of
// `rendererKind`, adding every parse error and warning to `errors` (entries
// without the keep flag, at their lines). Null on a syntax error, a stack
// overflow or a scanner failure; a tree otherwise, even when `errors` then
// holds errors (the caller decides: errors reject a shader, warnings do not).
// The caller owns the tree (DestroyParserShader).
ParserShader* ParseShaderText(const char* text, size_t length, int rendererKind, ShaderErrors& errors);
void DestroyParserShader(ParserShader* shader);

// The name of the shader being parsed, set as soon as its name is read and
// left as it was after the parse (nested parses save and restore it).
EngineString& CurrentShaderName();

// Runs the grammar over the current scan: 0 parsed, 1 syntax error, 2 stack
// exhausted. ParseShaderText sets up what it needs.
int Parse();
// The grammar's name of a token code (for diagnostics and tests).
const char* GetTokenName(int token);
} // namespace Tintforge
