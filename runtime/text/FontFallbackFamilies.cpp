/*
 * Keeps one process-wide list of font family names behind a pointer that is created on demand and
 * filled by the first build. Later calls return the same list unchanged. References handed out are
 * valid until DestroyFontStatics, after which the next request creates and fills a fresh list.
 */
#include "runtime/text/FontFallbackFamilies.h"

#include "platform/uikit/UIKitFontLookup.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
FontFamilyNames* g_FallbackFamilies = nullptr;

const char* const kFixedFamilies[] = {
    "Arial",         "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
    "Malgun Gothic", "MS Gothic",        "Nirmala UI",
};

FontFamilyNames& Families()
{
    if (g_FallbackFamilies == nullptr)
        CreateFontStatics();
    return *g_FallbackFamilies;
}
} // namespace

void CreateFontStatics()
{
    if (g_FallbackFamilies == nullptr)
        g_FallbackFamilies = TavroNew<FontFamilyNames>(kMemFont);
}

void DestroyFontStatics()
{
    TavroDelete(g_FallbackFamilies, kMemFont);
    g_FallbackFamilies = nullptr;
}

const FontFamilyNames& BuildFallbackFontFamilies(const char* const* platformFamilies)
{
    FontFamilyNames& families = Families();
    // A filled list is returned as it is, so platformFamilies has an effect only on the first
    // build after creation.
    if (!families.empty())
        return families;
    for (const char* name : kFixedFamilies)
        families.emplace_back(name);
    for (const char* const* name = platformFamilies; name != nullptr && *name != nullptr; ++name)
        families.emplace_back(*name);
    families.emplace_back("LastResort");
    return families;
}

const FontFamilyNames& GetFallbackFontFamilies()
{
    return BuildFallbackFontFamilies(GetPlatformFallbackFontFamilies());
}
