/*
 * Builds a package in memory and flattens it to bytes. Callers chain calls on prototypes and
 * outputs: inputs are kept as records until the end, while an output encodes its program at once,
 * one opcode byte and its operands per node. Write then walks prototypes, inputs and outputs in
 * the order they were added, so the same calls give the same bytes. Uids, axes and input types go
 * out as given, without a check.
 */
#include "tools/proctexpack/ProcTexPackageWriter.h"

#include <cstring>

#include "platform/proctex/ProcTexFormat.h"

namespace
{
// Lowest byte first whatever the host's byte order: 0x11223344 goes out as 44 33 22 11.
void PutWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

// Copies the bit pattern, where a cast would convert the number: 1.0f gives 0x3F800000, not 1.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A length word and then the bare characters with no terminator: "ab" becomes 02 00 00 00 61 62.
void PutString(std::vector<uint8_t>& bytes, const std::string& text)
{
    PutWord(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}
} // namespace

void ProcTexPackageWriter::Output::Word(uint32_t word)
{
    PutWord(m_Bytes, word);
}

void ProcTexPackageWriter::Output::Colours(std::initializer_list<Colour> colours)
{
    for (const Colour& colour : colours)
        for (float channel : {colour.r, colour.g, colour.b, colour.a})
            Word(FloatBits(channel));
}

// Like the other node methods, keeps m_Nodes in step with m_Bytes: one opcode, its operands, one
// count. A constant takes 1 + 16 = 17 bytes.
ProcTexPackageWriter::Output& ProcTexPackageWriter::Output::Constant(Colour colour)
{
    m_Bytes.push_back(uint8_t(proctex::Op::kConstant));
    Colours({colour});
    ++m_Nodes;
    return *this;
}

ProcTexPackageWriter::Output& ProcTexPackageWriter::Output::Checker(uint32_t cells, Colour a, Colour b)
{
    m_Bytes.push_back(uint8_t(proctex::Op::kChecker));
    Word(cells);
    Colours({a, b});
    ++m_Nodes;
    return *this;
}

ProcTexPackageWriter::Output& ProcTexPackageWriter::Output::Gradient(uint32_t axis, Colour from, Colour to)
{
    m_Bytes.push_back(uint8_t(proctex::Op::kGradient));
    Word(axis);
    Colours({from, to});
    ++m_Nodes;
    return *this;
}

ProcTexPackageWriter::Output& ProcTexPackageWriter::Output::Noise(uint32_t cells, uint32_t salt)
{
    m_Bytes.push_back(uint8_t(proctex::Op::kNoise));
    Word(cells);
    Word(salt);
    ++m_Nodes;
    return *this;
}

// Names the input by uid alone and does not look it up, so the input may be added before or after
// the node.
ProcTexPackageWriter::Output& ProcTexPackageWriter::Output::Tint(uint32_t inputUid)
{
    m_Bytes.push_back(uint8_t(proctex::Op::kTint));
    Word(inputUid);
    ++m_Nodes;
    return *this;
}

ProcTexPackageWriter::Output& ProcTexPackageWriter::Output::Image(uint32_t inputUid)
{
    m_Bytes.push_back(uint8_t(proctex::Op::kImage));
    Word(inputUid);
    ++m_Nodes;
    return *this;
}

ProcTexPackageWriter::Output& ProcTexPackageWriter::Output::Blend(float weight)
{
    m_Bytes.push_back(uint8_t(proctex::Op::kBlend));
    Word(FloatBits(weight));
    ++m_Nodes;
    return *this;
}

// Stores the floats as bits, so that float and integer inputs share one record layout and Write
// needs no case for the type.
ProcTexPackageWriter::Prototype&
ProcTexPackageWriter::Prototype::FloatInput(const std::string& name, uint32_t uid, int32_t type, Colour value)
{
    m_Inputs.push_back(
        {name, uid, type, {FloatBits(value.r), FloatBits(value.g), FloatBits(value.b), FloatBits(value.a)}});
    return *this;
}

ProcTexPackageWriter::Prototype& ProcTexPackageWriter::Prototype::IntegerInput(const std::string& name,
                                                                               uint32_t uid, int32_t type,
                                                                               int32_t x, int32_t y,
                                                                               int32_t z, int32_t w)
{
    // Negative values keep their two's complement bits: -1 is stored as 0xFFFFFFFF.
    m_Inputs.push_back({name, uid, type, {uint32_t(x), uint32_t(y), uint32_t(z), uint32_t(w)}});
    return *this;
}

ProcTexPackageWriter::Prototype& ProcTexPackageWriter::Prototype::ImageInput(const std::string& name,
                                                                             uint32_t uid)
{
    // The four words are unused by the caller but still written, because input records all have
    // the same layout.
    m_Inputs.push_back({name, uid, 5, {0, 0, 0, 0}});
    return *this;
}

// The reference points into m_Outputs, and the next AddOutput may move the elements: finish one
// output's program before adding another.
ProcTexPackageWriter::Output& ProcTexPackageWriter::Prototype::AddOutput(uint32_t uid)
{
    m_Outputs.emplace_back();
    m_Outputs.back().m_Uid = uid;
    return m_Outputs.back();
}

// A later AddPrototype may likewise move the prototypes, so complete one before starting the next.
ProcTexPackageWriter::Prototype& ProcTexPackageWriter::AddPrototype(const std::string& name)
{
    m_Prototypes.emplace_back();
    m_Prototypes.back().m_Name = name;
    return m_Prototypes.back();
}

std::vector<uint8_t> ProcTexPackageWriter::Write() const
{
    std::vector<uint8_t> bytes;
    PutWord(bytes, proctex::kPackageMagic);
    PutWord(bytes, proctex::kPackageVersion);
    PutWord(bytes, uint32_t(m_Prototypes.size()));
    for (const Prototype& prototype : m_Prototypes)
    {
        PutString(bytes, prototype.m_Name);
        PutWord(bytes, uint32_t(prototype.m_Inputs.size()));
        for (const Prototype::InputRecord& input : prototype.m_Inputs)
        {
            PutString(bytes, input.name);
            PutWord(bytes, input.uid);
            PutWord(bytes, uint32_t(input.type));
            for (uint32_t word : input.words)
                PutWord(bytes, word);
        }
        PutWord(bytes, uint32_t(prototype.m_Outputs.size()));
        for (const Output& output : prototype.m_Outputs)
        {
            PutWord(bytes, output.m_Uid);
            // The program's byte length is not stored, so only this count tells where the node
            // bytes end and the next output begins.
            PutWord(bytes, output.m_Nodes);
            bytes.insert(bytes.end(), output.m_Bytes.begin(), output.m_Bytes.end());
        }
    }
    return bytes;
}
