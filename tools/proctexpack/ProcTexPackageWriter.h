#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes packages of the procedural-texture kit (the format is described in
// platform/proctex/ProcTexFormat.h): prototypes with their inputs and their
// outputs, each output a little colour program.
class ProcTexPackageWriter
{
public:
    struct Colour
    {
        float r, g, b, a;
    };

    class Output
    {
    public:
        Output& Constant(Colour colour);
        Output& Checker(uint32_t cells, Colour a, Colour b);
        // axis 0 runs along x, 1 along y.
        Output& Gradient(uint32_t axis, Colour from, Colour to);
        Output& Noise(uint32_t cells, uint32_t salt);
        Output& Tint(uint32_t inputUid);
        Output& Blend(float weight);
        Output& Image(uint32_t inputUid);

    private:
        friend class ProcTexPackageWriter;
        void Colours(std::initializer_list<Colour> colours);
        void Word(uint32_t word);
        uint32_t m_Uid = 0;
        uint32_t m_Nodes = 0;
        std::vector<uint8_t> m_Bytes;
    };

    class Prototype
    {
    public:
        // Four default words: floats for float inputs, integers for integer ones.
        Prototype& FloatInput(const std::string& name, uint32_t uid, int32_t type, Colour value);
        Prototype& IntegerInput(const std::string& name, uint32_t uid, int32_t type, int32_t x, int32_t y = 0,
                                int32_t z = 0, int32_t w = 0);
        // An input of type 5, whose pixels the caller hands in at run time.
        Prototype& ImageInput(const std::string& name, uint32_t uid);
        Output& AddOutput(uint32_t uid);

    private:
        friend class ProcTexPackageWriter;
        struct InputRecord
        {
            std::string name;
            uint32_t uid;
            int32_t type;
            uint32_t words[4];
        };
        std::string m_Name;
        std::vector<InputRecord> m_Inputs;
        std::vector<Output> m_Outputs;
    };

    Prototype& AddPrototype(const std::string& name);
    std::vector<uint8_t> Write() const;

private:
    std::vector<Prototype> m_Prototypes;
};
