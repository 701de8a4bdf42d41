/*
 * Supplies the tags that mark a user-data record as a voice's or a sound's, each hashed from a
 * fixed text on first request and kept in a function-local static.
 */
#include "runtime/audio/sound/SoundUserDataGeneric.h"

#include <cstring>

#include <zlib.h>

uint32_t ComputeSoundUserDataTag(const char* text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

const char* GetSoundChannelUserDataText()
{
    // The tag is hashed from this exact text, so any edit changes the tag.
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

uint32_t GetSoundChannelUserDataTag()
{
    static const uint32_t tag = ComputeSoundUserDataTag(GetSoundChannelUserDataText());
    return tag;
}

const char* GetSoundInstanceUserDataText()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

uint32_t GetSoundInstanceUserDataTag()
{
    static const uint32_t tag = ComputeSoundUserDataTag(GetSoundInstanceUserDataText());
    return tag;
}
