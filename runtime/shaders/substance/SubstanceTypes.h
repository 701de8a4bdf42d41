#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/texture/Texture2D.h"

// Bits of a procedural material's m_Flags.
enum ProceduralMaterialFlags : uint32_t
{
    kSubstanceOldLoadingBehavior = 0x1, // older data: loading behaviour 1
    kSubstanceAnimated = 0x4,
    kSubstanceClonedTextures = 0x8,  // textures still the source's; the next rebuild clones them
    kSubstanceConstantsWired = 0x20, // "$outputsize" and "$randomseed" linked as constants
    kSubstanceGenerateAfterLink = 0x40,
    kSubstanceStoreLinkedData = 0x80, // a single material's linked data kept in its package
    kSubstanceReloaded = 0x200,
    kSubstanceBroken = 0x800,
    kSubstanceReadable = 0x1000,
    kSubstanceLinkedPending = 0x8000, // linked, first results not yet integrated
    kSubstanceCached = 0x10000,
    kSubstanceInputsChanged = 0x20000,
    kSubstanceFrozen = 0x40000,
    kSubstanceFullRebuild = 0x80000,
};

// Bits of a SubstanceInput's flags.
enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputStoredChanged = 0x4,
    kSubstanceInputMustApply = 0x8,
    kSubstanceInputClamped = 0x10,
};

// Loading behaviours; any other value behaves as kSubstanceGenerateAtLoad.
enum SubstanceLoadingBehavior : int32_t
{
    kSubstanceDoNothing = 0,
    kSubstanceGenerateAtLoad = 1,
    kSubstanceDoNothingNoCache = 2,
    kSubstanceBakeAndDiscard = 3,
    kSubstanceCacheAtLoad = 4,
    kSubstanceCacheOnDemand = 5,
};

// Behaviour 0 to 5 as given, anything else as 1.
int32_t EffectiveLoadingBehavior(int32_t behavior);
// Behaviours that read and write the output cache.
inline bool UsesOutputCache(int32_t behavior)
{
    return behavior == kSubstanceCacheAtLoad || behavior == kSubstanceCacheOnDemand;
}

// One rendered output as the kit delivers it and the textures upload it (16
// bytes). The buffer comes from SubstanceSystem::OnMalloc and is freed under
// the "Substance" label by whoever holds the result last.
struct SubstanceOutputResult
{
    void* buffer = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 0;      // the kit's format code
    uint8_t formatFlags = 0; // the second code byte, kept as it came
    uint8_t mipmaps = 0;     // 0: the full chain down to 1 x 1
    uint8_t pad = 0;
};
static_assert(sizeof(SubstanceOutputResult) == 16, "results travel in 16-byte command payloads");

// Results of one computation by texture instance ID.
using SubstanceOutputResults = std::map<int32_t, SubstanceOutputResult>;

// Texture format of a kit format code: 0 -> 4, 1 -> 10, 7 -> 33, 11 -> 34,
// 17 -> 12; false for any other code.
bool TextureFormatOfKitCode(uint32_t code, TextureFormat& format);
// Kit format that linking asks for a texture format: 10 -> 1, 12 -> 17, 32 and
// 33 -> 7, 34 -> 11, any other -> 0.
uint32_t KitFormatOfTextureFormat(int32_t format);
// Engine texture format of an output's `Format`: 0 -> 33, 2 -> 32, else 4.
TextureFormat GetSubstanceOutputTextureFormat(int32_t format);

// One texture output of a procedural material, as the material and its
// texture both keep it.
struct SubstanceOutputInfo
{
    int32_t textureInstanceID = 0;
    int32_t Type = 0;
    uint32_t flags = 0; // 2: uploaded; 4: the material's properties still name the previous texture
    int32_t AlphaSource = 0;
    int32_t preShuffleUID = 0;
    int32_t outputTextureFormat = 0;
    int32_t Format = 0; // 0 to 3
    bool AlphaSourceIsGrayscale = true;
    bool m_AlphaSourceIsInverted = false;
    int32_t m_Mipmaps = 0;
    uint64_t m_SubstanceTextureUID = 0; // low half: linked uid; high half: package uid
    uint64_t m_AlphaSourceUID = 0;
    int32_t uploadState = 0; // 0 nothing, 1 placeholder, 3 baked data, 4 a computed result
    bool hasData = false;
    int32_t usageMode = 0;

    uint32_t GetOutputUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint32_t GetLinkedUID() const { return uint32_t(m_SubstanceTextureUID); }
    void SetLinkedUID(uint32_t uid)
    {
        m_SubstanceTextureUID = (m_SubstanceTextureUID & ~0xFFFFFFFFull) | uid;
    }
    uint32_t GetAlphaSourceUID() const { return uint32_t(m_AlphaSourceUID >> 32); }
    uint32_t GetLinkedAlphaSourceUID() const { return uint32_t(m_AlphaSourceUID); }
    void SetLinkedAlphaSourceUID(uint32_t uid)
    {
        m_AlphaSourceUID = (m_AlphaSourceUID & ~0xFFFFFFFFull) | uid;
    }
};

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    EngineString text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

// One input of a prototype (the value rules are in SubstanceInputValues.h).
struct SubstanceInput
{
    EngineString name;
    EngineString label;
    EngineString group;
    EngineString visibleIf;
    int32_t type = 1; // 7 enumeration, 8 texture; others only stored
    SubstanceValue value;
    int32_t internalType = 0; // the kit's input type
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkUID = 0; // not stored
    std::vector<EngineString> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kSubstanceInputMustApply;
    std::set<uint32_t> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    // The link uid is not stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(visibleIf, "visibleIf");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(componentLabels, "componentLabels");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        if constexpr (TransferFunction::IsReading())
            alteredTexturesUID.clear();
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
    }
};
