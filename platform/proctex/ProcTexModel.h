#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/proctex/ProcTex.h"
#include "platform/proctex/ProcTexFormat.h"

// The kit's in-memory forms of a package and of linked data, and their byte
// readers. Readers check every count against the bytes that are left and every
// reference against what was read, so a reader never runs past its input and
// a program that reads has a valid stack and valid input references.
namespace proctex
{
struct Node
{
    Op op = Op::kConstant;
    uint32_t count = 0; // checker and noise cells, gradient axis
    uint32_t uid = 0;   // noise salt, tint and image input uid
    float weight = 0;   // blend
    float a[4] = {};
    float b[4] = {};
};

struct Input
{
    std::string name;
    uint32_t uid = 0;
    int32_t type = 0;
    uint32_t value[4] = {};
};

struct GraphOutput
{
    uint32_t uid = 0;
    std::vector<Node> nodes;
};

struct Prototype
{
    std::string name;
    std::vector<Input> inputs;
    std::vector<GraphOutput> outputs;
};

struct Package
{
    std::vector<Prototype> prototypes;
};

bool ReadPackage(const void* bytes, size_t size, Package& package);

// Linked data: inputs, the programs of the pushed outputs and the shuffled
// outputs made from them, each program tied to the prototype instance whose
// "$outputsize" and "$randomseed" it follows.
constexpr uint32_t kNoInput = 0xFFFFFFFFu;

struct LinkedInput
{
    uint32_t uid = 0;
    int32_t type = 0;
    uint32_t value[4] = {};
    uint32_t constant = 0; // 1: fixed at link time, not in the engine's input list
};

struct LinkedInstance
{
    uint32_t outputSizeUid = kNoInput;
    uint32_t randomSeedUid = kNoInput;
};

struct LinkedGraph
{
    uint32_t uid = 0;
    uint32_t instance = 0;
    std::vector<Node> nodes; // tint and image nodes name linked input uids
};

struct LinkedOutput
{
    uint32_t uid = 0;
    uint32_t format = 0;
    uint32_t mipmaps = 0;
    proctex_shuffle_desc desc{};
};

struct Linked
{
    std::vector<LinkedInput> inputs;
    std::vector<LinkedInstance> instances;
    std::vector<LinkedGraph> graphs;
    std::vector<LinkedOutput> outputs;
};

std::vector<uint8_t> WriteLinked(const Linked& linked);
// size 0 takes the size the data records.
bool ReadLinked(const void* bytes, size_t size, Linked& linked);

// Scalar words an input type holds: 1 to 4, or 0 for images and unknown types.
uint32_t InputScalarCount(int32_t type);
bool IsIntegerInput(int32_t type);
bool IsKnownInputType(int32_t type);

// Whether a program leaves exactly one colour without overflowing the stack.
bool ProgramIsValid(const std::vector<Node>& nodes);
} // namespace proctex
