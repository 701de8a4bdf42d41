#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes what the shader compiler leaves for the player: compiled sub-program
// records (the program blob format the engine's record reader takes) and the
// indexed blob of a shader that "GpuProgramIndex" addresses (u32 count, then
// count {u32 offset, u32 size} entries counted from the blob's start, then the
// records).
struct CompiledSubProgram
{
    struct Parameter
    {
        std::string name;
        uint32_t dataType = 0; // 0 float, 1 int, 2 bool, 3 half, 4 short
        uint32_t rows = 1;
        uint32_t columns = 4;
        bool isMatrix = false;
        uint32_t index = 0;
    };
    // Group 0 holds the sub-program's own parameters; every later group is a
    // constant buffer of that name and size.
    struct Group
    {
        std::string name;
        uint32_t size = 0;
        std::vector<Parameter> parameters;
    };
    enum ResourceKind : uint32_t
    {
        kTexture = 0,       // extra: dimension | sampler index << 8 (0xFFFFFF: none)
        kBufferBinding = 1, // a constant buffer's bind index
        kBuffer = 2,
    };
    struct Resource
    {
        std::string name;
        uint32_t kind = kTexture;
        uint32_t index = 0;
        uint32_t extra = 0;
    };

    uint32_t programType = 0;
    std::vector<std::string> keywords;
    std::string code;
    uint32_t extraSourceMask = 0;
    std::vector<std::pair<uint32_t, uint32_t>> bindings; // {source channel, target slot}
    std::vector<Group> groups = {Group()};
    std::vector<Resource> resources;

    // The extra word of a texture resource.
    static uint32_t TextureExtra(uint32_t dimension, int samplerIndex)
    {
        uint32_t sampler = samplerIndex < 0 ? 0xFFFFFFu : uint32_t(samplerIndex);
        return (dimension & 0xFFu) | (sampler << 8);
    }
};

// Appends one record.
void WriteCompiledSubProgram(const CompiledSubProgram& program, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteCompiledSubProgram(const CompiledSubProgram& program);
// The indexed blob of the records, in order.
std::vector<uint8_t> WriteIndexedProgramBlob(const std::vector<std::vector<uint8_t>>& records);
