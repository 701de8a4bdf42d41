/*
 * Lays out compiled sub-program records, and an indexed blob of such records, as little-endian
 * 32-bit words. Text is stored as a byte length, the bytes, then zeros up to a multiple of four.
 * Both writers append to a byte vector through the same small helpers, which shift values out byte
 * by byte, so the result does not depend on the host's byte order.
 */
#include "tools/shaderblobs/CompiledProgramWriter.h"

#include "runtime/persistence/blobs/ProgramBlob.h"

namespace
{
void Word(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Counts from the start of out, not of the record, so a record appended to a buffer keeps its
// layout only if the buffer's size was a multiple of four.
void Pad(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void Text(std::vector<uint8_t>& out, const std::string& text)
{
    // The length leaves out the padding: "abc" is stored as 3, its three bytes and one zero.
    Word(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    Pad(out);
}
} // namespace

void WriteCompiledSubProgram(const CompiledSubProgram& program, std::vector<uint8_t>& out)
{
    Word(out, kProgramBlobMagic);
    Word(out, program.programType);
    for (int i = 0; i < 3; ++i)
        Word(out, 0);
    Word(out, uint32_t(program.keywords.size()));
    for (const std::string& keyword : program.keywords)
        Text(out, keyword);
    Text(out, program.code);
    Word(out, program.extraSourceMask);
    Word(out, uint32_t(program.bindings.size()));
    for (const auto& binding : program.bindings)
    {
        Word(out, binding.first);
        Word(out, binding.second);
    }
    Word(out, uint32_t(program.groups.size()));
    for (const CompiledSubProgram::Group& group : program.groups)
    {
        Text(out, group.name);
        Word(out, group.size);
        Word(out, uint32_t(group.parameters.size()));
        for (const CompiledSubProgram::Parameter& parameter : group.parameters)
        {
            Text(out, parameter.name);
            Word(out, parameter.dataType);
            Word(out, parameter.rows);
            Word(out, parameter.columns);
            Word(out, parameter.isMatrix ? 1 : 0);
            Word(out, 0);
            Word(out, parameter.index);
        }
    }
    Word(out, uint32_t(program.resources.size()));
    for (const CompiledSubProgram::Resource& resource : program.resources)
    {
        Text(out, resource.name);
        Word(out, resource.kind);
        Word(out, resource.index);
        Word(out, resource.extra);
    }
}

std::vector<uint8_t> WriteCompiledSubProgram(const CompiledSubProgram& program)
{
    std::vector<uint8_t> out;
    WriteCompiledSubProgram(program, out);
    return out;
}

std::vector<uint8_t> WriteIndexedProgramBlob(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> out;
    Word(out, uint32_t(records.size()));
    // The first record follows the count and the table: with two records of 40 and 12 bytes the
    // offsets are 4 + 16 = 20 and 60.
    uint32_t offset = uint32_t(4 + 8 * records.size());
    for (const std::vector<uint8_t>& record : records)
    {
        Word(out, offset);
        Word(out, uint32_t(record.size()));
        offset += uint32_t(record.size());
    }
    for (const std::vector<uint8_t>& record : records)
        out.insert(out.end(), record.begin(), record.end());
    return out;
}
