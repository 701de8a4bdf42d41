#include "runtime/shaders/substance/SubstanceTypes.h"

namespace
{
struct KitFormatRow
{
    uint32_t code;
    TextureFormat format;
};

// Kit format codes and the texture formats they deliver.
constexpr KitFormatRow kKitFormats[] = {
    {0, kTexFormatRGBA32},   {1, TextureFormat(10)},  {7, TextureFormat(33)},
    {11, TextureFormat(34)}, {17, TextureFormat(12)},
};

struct LinkFormatRow
{
    int32_t format;
    uint32_t code;
};

// What linking asks of the kit per texture format; anything else asks 0.
constexpr LinkFormatRow kLinkFormats[] = {{10, 1}, {12, 17}, {32, 7}, {33, 7}, {34, 11}};
} // namespace

int32_t EffectiveLoadingBehavior(int32_t behavior)
{
    return behavior >= kSubstanceDoNothing && behavior <= kSubstanceCacheOnDemand ? behavior
                                                                                  : kSubstanceGenerateAtLoad;
}

bool TextureFormatOfKitCode(uint32_t code, TextureFormat& format)
{
    for (const KitFormatRow& row : kKitFormats)
        if (row.code == code)
        {
            format = row.format;
            return true;
        }
    format = kTexFormatRGBA32;
    return false;
}

uint32_t KitFormatOfTextureFormat(int32_t format)
{
    for (const LinkFormatRow& row : kLinkFormats)
        if (row.format == format)
            return row.code;
    return 0;
}

TextureFormat GetSubstanceOutputTextureFormat(int32_t format)
{
    if (format == 0)
        return TextureFormat(33);
    if (format == 2)
        return TextureFormat(32);
    return kTexFormatRGBA32;
}
