#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class ShaderObject;

// The conversion of a pass's program blocks into runtime programs: which
// sub-programs the device keeps, the compiled records of the shader's blob
// that "GpuProgramIndex" names, and the parameters each variant declares.
namespace Tintforge
{
class Program;
class SubProgram;
struct ParserProgram;
struct ParserSubProgram;

// A new program of the stage with one variant per kept sub-program; the caller
// holds its reference. `shader` may be null.
Program* BuildProgram(const ParserProgram& program, int stage, int32_t gpuProgramID, int rendererKind,
                      dynamic_array<int32_t>* usedProperties, ShaderObject* shader);
// One runtime variant, or null when its program type cannot run here.
SubProgram* CreateSubProgram(const ParserSubProgram& source, int rendererKind,
                             dynamic_array<int32_t>* usedProperties, ShaderObject* shader);
bool CheckProgramTypeSupported(int32_t programType, ShaderObject* shader);

// A compiled sub-program record (the program blob format) as a parse-tree
// sub-program, or null when the record is truncated, malformed or binds a
// vertex input outside the 28 slots. The caller destroys it.
ParserSubProgram* ReadCompiledSubProgram(const uint8_t* begin, const uint8_t* end);
// The program type of a record: 0 unless it starts with the record magic.
int32_t ReadCompiledSubProgramType(const uint8_t* begin, const uint8_t* end);
} // namespace Tintforge
