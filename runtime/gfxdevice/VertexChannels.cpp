/*
 * Holds the constant tables of the vertex channels, indexed by channel or format number, and the
 * code that records and looks up which channel feeds which slot. Lookups out of range give 0, null
 * or -1 instead of reading past a table.
 */
#include "runtime/gfxdevice/VertexChannels.h"

const ChannelFormatAndDimension kDefaultChannelFormats[kVertexChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

namespace
{
const char* const kSemanticNames[kVertexChannelCount] = {
    "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT",
};

// Indexed by ChannelFormat, so the order must follow that enum.
const int kFormatSizes[] = {4, 2, 1, 1, 4};

char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
} // namespace

int GetChannelFormatSize(ChannelFormat format)
{
    return format < sizeof(kFormatSizes) / sizeof(kFormatSizes[0]) ? kFormatSizes[format] : 0;
}

void VertexChannelBindings::Bind(int sourceChannel, int targetSlot)
{
    // Binding channel 3 to slot 5 stores 3 in entry 5 and sets bit 5 (0x20) in targetMask and bit
    // 3 (0x8) in sourceMask. A slot bound again takes the later channel, while sourceMask keeps
    // both.
    if (targetSlot >= 0 && targetSlot < kMaxTargetSlots)
    {
        sourceForTarget[targetSlot] = int8_t(sourceChannel);
        targetMask |= 1u << targetSlot;
    }
    if (sourceChannel >= 0 && sourceChannel < 32)
        sourceMask |= 1u << sourceChannel;
}

int VertexChannelBindings::GetSourceChannel(int targetSlot) const
{
    return IsTargetBound(targetSlot) ? sourceForTarget[targetSlot] : -1;
}

const char* GetVertexChannelSemanticName(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kSemanticNames[channel] : nullptr;
}

int GetVertexChannelFromSemantic(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const char* expected = kSemanticNames[channel];
        int i = 0;
        while (expected[i] != '\0' && ToUpperAscii(name[i]) == expected[i])
            ++i;
        // Both must end together: "texcoord1" matches all of TEXCOORD but has its 1 left over, so
        // the search goes on to TEXCOORD1.
        if (expected[i] == '\0' && name[i] == '\0')
            return channel;
    }
    return -1;
}
