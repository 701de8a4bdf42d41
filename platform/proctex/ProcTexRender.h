#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/proctex/ProcTexModel.h"

// Rendering of shuffled outputs, one row at a time: each source program runs
// over a row into a small stack of row buffers, and the shuffle turns the
// rows into bytes, so a render touches little more memory than its output.
namespace proctex
{
// A program with what it reads: the seed of its noise nodes, the colour of
// each tint node and the pixels of each image node (by node index; other
// entries unused; an image may be null).
struct ProgramInputs
{
    const LinkedGraph* graph = nullptr;
    uint32_t seed = 0;
    std::vector<std::array<float, 4>> tints;
    std::vector<const proctex_image_desc*> images;
};

// The noise lattice value of a cell, in [0, 1).
float LatticeValue(uint32_t x, uint32_t y, uint32_t seed);
// The seed of a noise node from the "$randomseed" value and the node's salt.
uint32_t NoiseSeed(int32_t randomSeed, uint32_t salt);
// A value in [0, 1] as a byte, rounded. A NaN, which a package's values can
// produce, reads as 0: converting it to an integer is undefined.
inline uint8_t ToByte(float value)
{
    value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(value * 255.0f + 0.5f);
}

// Renders the top level, width x height RGBA bytes, row 0 first; sources[k] is
// the program of the desc's channel k.
void RenderShuffledLevel(const proctex_shuffle_desc& desc, const ProgramInputs* const sources[4],
                         uint32_t width, uint32_t height, uint8_t* pixels);
// Box-filters level by level below the top one; count includes the top.
void BuildMipChain(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t count);
// Bytes of count RGBA levels from width x height down.
size_t MipChainBytes(uint32_t width, uint32_t height, uint32_t count);
uint32_t FullMipCount(uint32_t width, uint32_t height);
} // namespace proctex
