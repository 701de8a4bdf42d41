#pragma once

#include <cstdint>

// The kit's package format, little-endian throughout:
//
//   u32 magic "PTXK", u32 version 1, u32 prototype count, then each prototype:
//     string name                          (u32 length, bytes)
//     u32 input count, then each input:    string name, u32 uid, i32 type, 4 x u32 default
//     u32 output count, then each output:  u32 uid, u32 node count, then the nodes
//
// An output is a small program over a stack of colours, run for every pixel;
// it must leave exactly one colour. A node is a u8 opcode and its operands:
//
//   constant  4 x f32 colour                         push the colour
//   checker   u32 cells, 2 x (4 x f32) colours       push a cells x cells checker board
//   gradient  u32 axis (0 x, 1 y), 2 x (4 x f32)     push a ramp from the first colour to the second
//   noise     u32 cells, u32 salt                     push tileable value noise, seeded by the
//                                                     prototype's "$randomseed" input and the salt
//   tint      u32 input uid                           multiply the top colour by the input's value
//   blend     f32 weight                              pop b, then top = top + (b - top) x weight
//   image     u32 input uid                           push the image input's pixels, stretched over
//                                                     the output (nearest pixel); transparent black
//                                                     while the input has no pixels
//
// "$outputsize" (two integers, log2 of width and height) sizes a prototype's
// outputs; without it they are 256 x 256.

namespace proctex
{
constexpr uint32_t kPackageMagic = 0x4B585450; // "PTXK"
constexpr uint32_t kPackageVersion = 1;
constexpr uint32_t kLinkedMagic = 0x4C585450; // "PTXL"
constexpr uint32_t kLinkedVersion = 1;

enum class Op : uint8_t
{
    kConstant = 0,
    kChecker = 1,
    kGradient = 2,
    kNoise = 3,
    kTint = 4,
    kBlend = 5,
    kImage = 6,
};

constexpr uint32_t kMaxStackDepth = 8;
constexpr uint32_t kMaxNodes = 64;
constexpr uint32_t kMaxSizeLog2 = 12; // 4096 pixels a side
constexpr uint32_t kDefaultSizeLog2 = 8;

constexpr char kOutputSizeInput[] = "$outputsize";
constexpr char kRandomSeedInput[] = "$randomseed";
} // namespace proctex
