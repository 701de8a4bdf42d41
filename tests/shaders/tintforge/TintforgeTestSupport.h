#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

// Helpers of the Tintforge tests: parsing a text, printing trees, tokens and
// error lists in a compact form that golden texts can pin, and the fixture
// shaders the corruption test and the golden tests share.
namespace tintforge_test
{
constexpr int kDesktopCore = 17;

struct TreeDeleter
{
    void operator()(Tintforge::ParserShader* shader) const { Tintforge::DestroyParserShader(shader); }
};
using Tree = std::unique_ptr<Tintforge::ParserShader, TreeDeleter>;

struct Parsed
{
    Tree tree;
    ShaderErrors errors;
};
std::unique_ptr<Parsed> ParseText(const std::string& text, int rendererKind = kDesktopCore);

// Every token up to the end of input, as NAME or NAME(value).
std::vector<std::string> ScanTokens(const std::string& text, ShaderErrors* errors = nullptr);
std::string JoinTokens(const std::vector<std::string>& tokens);

// One line per node; state fields only where they differ from the defaults.
std::string DumpTree(const Tintforge::ParserShader& shader);
std::string DumpState(const Tintforge::ParserShader& shader, const Tintforge::ParserState& state);
// "E12: text" / "W12: text", one per line, in the list's order.
std::string DumpErrors(const ShaderErrors& errors);

// Live allocations of the heap behind the shader label (and the string and
// array labels, which share it).
int LiveShaderHeapAllocations();

// Shader texts exercising every part of the grammar.
const std::vector<std::string>& FixtureShaders();
} // namespace tintforge_test
