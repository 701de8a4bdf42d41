#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class ShaderErrors;
class ShaderObject;

// From a shader's Tintforge text to its runtime form: the parse, then the
// conversion of the parse tree (properties into the default sheet, subshaders
// and passes with their render state and programs, UsePass references
// resolved through the shader lookup), then fallback and validation.
namespace Tintforge
{
class ParsedShader;
class Pass;
class PassState;
class SubShader;
struct ParserGrabPass;
struct ParserPass;
struct ParserShader;
struct ParserState;
struct ParserSubShader;

// The runtime shader, or null: on a failed parse, on errors in the list
// (warnings alone do not reject), or when no subshader can run here (with the
// not-supported warning unless the text says "Fallback Off"). `tree` receives
// the parse tree (null on a failed parse), which the caller destroys with
// DestroyParserShader. `dependencies` is the asset's own list, handed to the
// shader lookup untouched; `shader` (may be null) names the shader in messages.
ParsedShader* ParseAndBuildShader(const char* text, size_t length, void* dependencies, bool baked,
                                  ParserShader*& tree, ShaderErrors& errors, int rendererKind,
                                  ShaderObject* shader);

ParsedShader* BuildParsedShader(const ParserShader& tree, void* dependencies, bool baked,
                                ShaderErrors& errors, int rendererKind, ShaderObject* shader);
SubShader* BuildSubShader(const ParserShader& tree, const ParserSubShader& source, void* dependencies,
                          bool baked, ShaderErrors& errors, int rendererKind, ShaderObject* shader);
// Null for a deferred pass on a device without deferred shading.
Pass* BuildPass(const ParserShader& tree, const ParserPass& source, int rendererKind, ShaderObject* shader);
Pass* BuildGrabPass(const ParserGrabPass& source);

// The render state of a finished pass into its runtime state; property
// references become engine property names and the stencil reference joins
// the used-property list.
void ConvertPassState(const ParserShader& tree, const ParserState& source, PassState& state,
                      dynamic_array<int32_t>& usedProperties);
} // namespace Tintforge
