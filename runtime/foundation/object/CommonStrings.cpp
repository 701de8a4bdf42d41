#include "runtime/foundation/object/CommonStrings.h"

#include <cstring>

// The block exactly as files expect it; each name's offset is the previous
// name's offset plus its length plus one. The offsets are the file format, so
// the five script-runtime names are the short forms whose lengths fit their
// fixed slots ("Generic Prav" 183, "PravBehaviour" 263, "PravScript" 277,
// "PPtr<PravBehaviour>" 596, "PPtr<PravScript>" 616); the full class names
// are interned in a tree's own buffer like any other name.
constexpr char kCommonStringBlock[kCommonStringBlockSize] =
    "AABB\0"
    "AnimationClip\0"
    "AnimationCurve\0"
    "AnimationState\0"
    "Array\0"
    "Base\0"
    "BitField\0"
    "bitset\0"
    "bool\0"
    "char\0"
    "ColorRGBA\0"
    "Component\0"
    "data\0"
    "deque\0"
    "double\0"
    "dynamic_array\0"
    "FastPropertyName\0"
    "first\0"
    "float\0"
    "Font\0"
    "GameObject\0"
    "Generic Prav\0"
    "GradientNEW\0"
    "GUID\0"
    "GUIStyle\0"
    "int\0"
    "list\0"
    "long long\0"
    "map\0"
    "Matrix4x4f\0"
    "MdFour\0"
    "PravBehaviour\0"
    "PravScript\0"
    "m_ByteSize\0"
    "m_Curve\0"
    "m_EditorClassIdentifier\0"
    "m_EditorHideFlags\0"
    "m_Enabled\0"
    "m_ExtensionPtr\0"
    "m_GameObject\0"
    "m_Index\0"
    "m_IsArray\0"
    "m_IsStatic\0"
    "m_MetaFlag\0"
    "m_Name\0"
    "m_ObjectHideFlags\0"
    "m_PrefabInternal\0"
    "m_PrefabParentObject\0"
    "m_Script\0"
    "m_StaticEditorFlags\0"
    "m_Type\0"
    "m_Version\0"
    "Object\0"
    "pair\0"
    "PPtr<Component>\0"
    "PPtr<GameObject>\0"
    "PPtr<Material>\0"
    "PPtr<PravBehaviour>\0"
    "PPtr<PravScript>\0"
    "PPtr<Object>\0"
    "PPtr<Prefab>\0"
    "PPtr<Sprite>\0"
    "PPtr<TextAsset>\0"
    "PPtr<Texture>\0"
    "PPtr<Texture2D>\0"
    "PPtr<Transform>\0"
    "Prefab\0"
    "Quaternionf\0"
    "Rectf\0"
    "RectInt\0"
    "RectOffset\0"
    "second\0"
    "set\0"
    "short\0"
    "size\0"
    "SInt16\0"
    "SInt32\0"
    "SInt64\0"
    "SInt8\0"
    "staticvector\0"
    "string\0"
    "TextAsset\0"
    "TextMesh\0"
    "Texture\0"
    "Texture2D\0"
    "Transform\0"
    "TypelessData\0"
    "UInt16\0"
    "UInt32\0"
    "UInt64\0"
    "UInt8\0"
    "unsigned int\0"
    "unsigned long long\0"
    "unsigned short\0"
    "vector\0"
    "Vector2f\0"
    "Vector3f\0"
    "Vector4f\0"
    "m_ScriptingClassIdentifier\0"; // the literal's own terminator is the empty string at 1042

constexpr std::array<uint64_t, 256> BuildLengthsByFirstByte()
{
    std::array<uint64_t, 256> lengths{};
    uint32_t start = 0;
    for (uint32_t at = 0; at < kCommonStringBlockSize; ++at)
    {
        if (kCommonStringBlock[at] != 0)
            continue;
        lengths[static_cast<unsigned char>(kCommonStringBlock[start])] |= CommonStringLengthBit(at - start);
        start = at + 1;
    }
    return lengths;
}

constexpr std::array<uint64_t, 256> kCommonStringLengthsByFirstByte = BuildLengthsByFirstByte();

namespace
{
constexpr uint32_t kBucketCount = 19;

struct Lookup
{
    CommonStringEntry entries[kCommonStringCount];
    uint32_t hashes[kCommonStringCount];
    // Entry indices grouped by bucket in block order: bucket b holds
    // order[bucketStart[b] .. bucketStart[b + 1]).
    uint16_t order[kCommonStringCount];
    uint16_t bucketStart[kBucketCount + 1];
};

Lookup g_Lookup;

void BuildLookup()
{
    uint32_t count = 0;
    for (uint32_t offset = 0; offset < kCommonStringBlockSize && count < kCommonStringCount; ++count)
    {
        const char* text = kCommonStringBlock + offset;
        g_Lookup.entries[count] = {offset, text};
        g_Lookup.hashes[count] = CommonStringHash(text);
        offset += uint32_t(std::strlen(text)) + 1;
    }
    uint16_t filled = 0;
    for (uint32_t bucket = 0; bucket < kBucketCount; ++bucket)
    {
        g_Lookup.bucketStart[bucket] = filled;
        for (uint32_t i = 0; i < count; ++i)
            if (g_Lookup.hashes[i] % kBucketCount == bucket)
                g_Lookup.order[filled++] = uint16_t(i);
    }
    g_Lookup.bucketStart[kBucketCount] = filled;
}

const Lookup& GetLookup()
{
    static const bool built = (BuildLookup(), true);
    (void)built;
    return g_Lookup;
}
} // namespace

const CommonStringEntry* GetCommonStringEntries()
{
    return GetLookup().entries;
}

uint32_t CommonStringHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*c)));
        uint32_t g = h & 0xF0000000u;
        h = h ^ g ^ (g >> 24);
    }
    return h;
}

const char* FindCommonString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    return FindCommonString(text, std::strlen(text));
}

const char* SearchCommonString(const char* text)
{
    const Lookup& lookup = GetLookup();
    uint32_t hash = CommonStringHash(text);
    uint32_t bucket = hash % kBucketCount;
    for (uint32_t i = lookup.bucketStart[bucket]; i < lookup.bucketStart[bucket + 1]; ++i)
    {
        uint32_t entry = lookup.order[i];
        if (lookup.hashes[entry] == hash && std::strcmp(lookup.entries[entry].text, text) == 0)
            return lookup.entries[entry].text;
    }
    return nullptr;
}

uint32_t CommonStringOffsetOf(const char* text)
{
    const char* common = FindCommonString(text);
    if (common == nullptr)
        return 0;
    return uint32_t(common - kCommonStringBlock) | kCommonStringBit;
}

const char* CommonStringAtOffset(uint32_t offset)
{
    offset &= ~kCommonStringBit;
    if (offset >= kCommonStringBlockSize)
        return nullptr;
    return kCommonStringBlock + offset;
}
