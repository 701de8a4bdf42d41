#pragma once

#include <cstdint>

// The record audio hangs on kit channels and sounds as their user data. A
// kit callback trusts the owner only after the tag matches the type it
// expects; the tag is the CRC-32 of the type's text.
struct SoundUserDataGeneric
{
    uint32_t tag;
    void* owner;
    const char* text;
};

// CRC-32 (the IEEE reflected polynomial, as zlib computes it) of text.
uint32_t ComputeSoundUserDataTag(const char* text);

class SoundChannelInstance;
namespace SoundHandleDetail
{
struct InstanceTag;
}

// Texts and tags of the two user-data types, computed once on first use.
const char* GetSoundChannelUserDataText();
uint32_t GetSoundChannelUserDataTag();
const char* GetSoundInstanceUserDataText();
uint32_t GetSoundInstanceUserDataTag();
