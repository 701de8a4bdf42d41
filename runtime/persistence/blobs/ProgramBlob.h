#pragma once

#include <cstdint>

class ProgramParameters;

// The byte blob of a compiled program variant: little-endian u32 words,
// strings as a length word and bytes padded to 4. In order: magic, format
// word, three ignored words, keywords, code, flags, channel bindings,
// constant buffers with their parameters, resources.
constexpr uint32_t kProgramBlobMagic = 0x0C02C8A6;

// Resource kinds of the blob.
enum ProgramBlobResourceKind : uint32_t
{
    kProgramResourceTexture = 0,
    kProgramResourceSampler = 1,
    kProgramResourceBuffer = 2,
};

// The format word when the blob holds at least 8 bytes and starts with the
// magic; 0 otherwise.
uint32_t GetProgramBlobFormat(const uint8_t* begin, const uint8_t* end);
// The parameters of a well-formed blob, or null (with an error logged) for a
// truncated or malformed one; no partial object is ever returned.
ProgramParameters* ParseProgramBlob(const uint8_t* begin, const uint8_t* end);
void DestroyProgramParameters(ProgramParameters* parameters);
