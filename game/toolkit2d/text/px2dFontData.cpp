/*
 * Turns a stored font into the one text is drawn with. GetResolved picks this font or a platform
 * variant, has it prepare liveMaterial, and keeps the choice in resolvedData until ResetResolved
 * is called or the material is gone. Glyphs sit either in a table indexed by code or, with
 * useGlyphLookup set, in a dictionary made from two parallel lists. For a dictionary font,
 * BuildGlyphLookup must run before GlyphFor or HasGlyph. px2dFont only sets defaults and upgrades
 * old size settings.
 */
#include "game/toolkit2d/text/px2dFontData.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/collections/px2dResourceRegistry.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Object;

#define FIELD(Type, field) PRAVIK_FIELD(Type, field, pravik::kFieldPublic)
// For values worked out after loading: they are not serialized, and GetResolved, PrepareMaterial
// and BuildGlyphLookup fill them again.
#define RUNTIME_FIELD(Type, field)                                                                           \
    PRAVIK_FIELD(Type, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
pravik::FieldInfo kGlyphFields[] = {
    FIELD(px2dGlyph, cornerA), FIELD(px2dGlyph, cornerB),      FIELD(px2dGlyph, texA),
    FIELD(px2dGlyph, texB),    FIELD(px2dGlyph, rotated),      FIELD(px2dGlyph, gradientCoords),
    FIELD(px2dGlyph, stepX),   FIELD(px2dGlyph, channelIndex),
};
pravik::FieldInfo kPairFields[] = {FIELD(px2dKerningPair, first), FIELD(px2dKerningPair, second),
                                   FIELD(px2dKerningPair, offset)};
// The dictionary itself is not stored; glyphKeys and glyphValues are stored in its place, entry i
// of one belonging to entry i of the other.
pravik::FieldInfo kFontDataFields[] = {
    FIELD(px2dFontData, dataVersion),
    FIELD(px2dFontData, lineAdvance),
    FIELD(px2dFontData, glyphTable),
    FIELD(px2dFontData, glyphKeys),
    FIELD(px2dFontData, glyphValues),
    FIELD(px2dFontData, platformNames),
    FIELD(px2dFontData, platformResourceNames),
    RUNTIME_FIELD(px2dFontData, resolvedData),
    FIELD(px2dFontData, hasPlatformVariants),
    FIELD(px2dFontData, needsOwnMaterial),
    FIELD(px2dFontData, channelPacked),
    FIELD(px2dFontData, premultiplied),
    FIELD(px2dFontData, sourceCollection),
    RUNTIME_FIELD(px2dFontData, glyphLookup),
    FIELD(px2dFontData, useGlyphLookup),
    FIELD(px2dFontData, kerningPairs),
    FIELD(px2dFontData, baseMaterial),
    RUNTIME_FIELD(px2dFontData, liveMaterial),
    FIELD(px2dFontData, hasGradientImage),
    FIELD(px2dFontData, gradientRows),
    FIELD(px2dFontData, pixelUnit),
    FIELD(px2dFontData, orthoSizeReciprocal),
    FIELD(px2dFontData, halfDesignHeight),
};
pravik::MethodInfo kFontDataMethods[] = {
    PRAVIK_CTOR(px2dFontData, kPublicMethod),
    PRAVIK_METHOD(px2dFontData, GetResolved, kPublicMethod),
    PRAVIK_METHOD(px2dFontData, PrepareMaterial, kPublicMethod),
    PRAVIK_METHOD(px2dFontData, ResetResolved, kPublicMethod),
    PRAVIK_METHOD(px2dFontData, BuildGlyphLookup, kPublicMethod),
    PRAVIK_METHOD(px2dFontData, StoreGlyphLookup, kPublicMethod),
    PRAVIK_METHOD(px2dFontData, OnDestroy, kPrivateMethod),
};
// The legacy fields stay registered because UpgradeSource converts them for sources of version 0.
pravik::FieldInfo kFontDataFontFields[] = {
    FIELD(px2dFont, legacySizedForCamera), FIELD(px2dFont, legacyTargetHeight),
    FIELD(px2dFont, legacyOrthoSize),      FIELD(px2dFont, sizeSettings),
    FIELD(px2dFont, sizeOption),           FIELD(px2dFont, sourceVersion),
};
pravik::MethodInfo kFontMethods[] = {
    PRAVIK_CTOR(px2dFont, kPublicMethod),
    PRAVIK_METHOD(px2dFont, UpgradeSource, kPublicMethod),
    PRAVIK_METHOD(px2dFont, Awake, kPrivateMethod),
};
#undef FIELD
#undef RUNTIME_FIELD
} // namespace

// Glyphs and kerning pairs are plain objects held inside a font's arrays and lists, not
// components, so they carry the serializable flag themselves.
PRAVIK_DEFINE_CLASS(
    px2dGlyph, {.image = kGameImage, .name = "px2dGlyph", .flags = kSerializable, .fields = kGlyphFields});
PRAVIK_DEFINE_CLASS(px2dKerningPair, {.image = kGameImage,
                                      .name = "px2dKerningPair",
                                      .flags = kSerializable,
                                      .fields = kPairFields});
PRAVIK_DEFINE_CLASS(px2dFontData, {.image = kGameImage,
                                   .name = "px2dFontData",
                                   .fields = kFontDataFields,
                                   .methods = kFontDataMethods});
PRAVIK_DEFINE_CLASS(px2dFont, {.image = kGameImage,
                               .name = "px2dFont",
                               .fields = kFontDataFontFields,
                               .methods = kFontMethods});

void px2dFontData::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // These defaults matter for fonts made in code: px2dRuntimeFontBuilder sets none of the three,
    // so its fonts keep the value 1.
    gradientRows = 1;
    orthoSizeReciprocal = 1.0f;
    halfDesignHeight = 1.0f;
}

px2dFontData* px2dFontData::GetResolved()
{
    // The cached choice counts only while its material is alive too. For a font without variants
    // ResetResolved clears just liveMaterial, and that alone makes this test fail and the material
    // be prepared again.
    if (Object::op_Implicit(resolvedData) && Object::op_Implicit(resolvedData->liveMaterial))
        return resolvedData;
    if (!hasPlatformVariants)
    {
        resolvedData = this;
        PrepareMaterial();
        return this;
    }
    String* current = px2dResourceRegistry::GetCurrentPlatform();
    String* resource = String::Empty();
    pravik::NotNull(platformNames);
    pravik::NotNull(platformResourceNames);
    // The two arrays are parallel: when the current platform matches name 1, resource 1 is taken.
    // The first match wins.
    for (uint32_t i = 0; i < platformNames->Length(); ++i)
    {
        if (String::Equals(platformNames->Data()[i], current))
        {
            resource = (*platformResourceNames)[i];
            break;
        }
    }
    // Catches a matched entry left blank as well as a platform not listed, so the resource array
    // needs at least one entry.
    if (String::IsNullOrEmpty(resource))
        resource = (*platformResourceNames)[0];
    resolvedData = px2dResourceRegistry::LoadNamed<px2dFontData>(resource);
    // Prepares the variant directly instead of calling its GetResolved, so variants of a variant
    // are not followed. The material lands in the variant's liveMaterial, which is why callers
    // must draw with the returned font and not with this one.
    pravik::NotNull(resolvedData)->PrepareMaterial();
    return resolvedData;
}

void px2dFontData::PrepareMaterial()
{
    // The base material is used as it is, shared with whatever else refers to it.
    if (!needsOwnMaterial)
    {
        liveMaterial = baseMaterial;
        return;
    }
    // A font packed into a sprite collection uses the collection's own material instance instead
    // of a copy. The index of baseMaterial in materialList selects the entry in materialInstances,
    // so the two arrays must keep the same order.
    if (Object::op_Implicit(sourceCollection))
    {
        px2dSpriteCollectionData* collection = sourceCollection->GetPlatformInstance();
        pravik::Array<TavroEngine::Material*>* materials = collection->materialList;
        for (uint32_t i = 0; materials != nullptr && i < materials->Length(); ++i)
        {
            if (Object::op_Equality(materials->Data()[i], baseMaterial))
            {
                liveMaterial = (*collection->materialInstances)[i];
                return;
            }
        }
        // Without a match liveMaterial keeps its old value. If that is null, the next GetResolved
        // does not accept the cache and tries again.
        return;
    }
    // The one branch that creates a material; OnDestroy repeats its conditions to know that the
    // copy belongs to this font.
    liveMaterial = Object::Instantiate<TavroEngine::Material>(baseMaterial);
    liveMaterial->set_hideFlags(TavroEngine::HideFlags(52));
}

void px2dFontData::ResetResolved()
{
    // Only the reference to the variant is dropped; the variant's own liveMaterial is not touched.
    if (hasPlatformVariants && Object::op_Implicit(resolvedData))
        resolvedData = nullptr;
    liveMaterial = nullptr;
}

void px2dFontData::BuildGlyphLookup()
{
    // Does nothing for table fonts or once a dictionary exists, so it can be called before every
    // use.
    if (!useGlyphLookup || glyphLookup != nullptr)
        return;
    // Missing key lists still give an empty dictionary, so later lookups have an object to ask.
    int32_t count = glyphKeys != nullptr ? glyphKeys->get_Count() : 0;
    auto* lookup = pravik::New<GlyphLookup>(count);
    // set_Item lets a repeated code replace the earlier glyph, where Add would throw.
    for (int32_t i = 0; i < count; ++i)
        lookup->set_Item(glyphKeys->get_Item(i), glyphValues->get_Item(i));
    glyphLookup = lookup;
}

// The reverse of BuildGlyphLookup: writes both lists in one pass so that their entries stay
// paired. It leaves glyphLookup alone; the lists are turned into a dictionary later, and only
// while none exists.
void px2dFontData::StoreGlyphLookup(GlyphLookup* lookup)
{
    auto* keys = pravik::New<List<int32_t>>();
    auto* values = pravik::New<List<px2dGlyph*>>();
    for (auto entry : *lookup)
    {
        keys->Add(entry.key);
        values->Add(entry.value);
    }
    glyphKeys = keys;
    glyphValues = values;
}

px2dGlyph* px2dFontData::GlyphFor(int32_t code)
{
    if (useGlyphLookup)
    {
        px2dGlyph* glyph = nullptr;
        if (glyphLookup->TryGetValue(code, &glyph))
            return glyph;
        // A missing code falls back to code 0. If that is missing too, the result is null.
        glyphLookup->TryGetValue(0, &glyph);
        return glyph;
    }
    // With 256 slots, code 65 gives slot 65, while 300 and -1 both give slot 0. The table
    // therefore needs at least one entry.
    if (code >= 0 && uint32_t(code) < glyphTable->Length())
        return glyphTable->Data()[code];
    return (*glyphTable)[0];
}

// Asks about the code itself, without the fall back to code 0 that GlyphFor makes.
bool px2dFontData::HasGlyph(int32_t code)
{
    if (useGlyphLookup)
        return glyphLookup->ContainsKey(code);
    return code >= 0 && uint32_t(code) < glyphTable->Length();
}

void px2dFontData::OnDestroy()
{
    // Destroys only a copy made by PrepareMaterial; the base material and a collection's instance
    // may be in use elsewhere. The collection is compared with plain null, so a reference that was
    // set still protects the collection's material.
    if (needsOwnMaterial && sourceCollection == nullptr && Object::op_Implicit(liveMaterial))
        Object::DestroyImmediate(liveMaterial);
}

void px2dFont::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    legacyTargetHeight = 640;
    legacyOrthoSize = 1.0f;
    // Created here so that UpgradeSource has a settings object to write the old values into.
    sizeSettings = px2dPixelScaleSettings::ForDensity(100);
    sizeOption = 1;
}

void px2dFont::UpgradeSource()
{
    // Awake calls this each time, so the version test is what keeps the conversion from running
    // twice.
    if (sourceVersion >= kCurrentVersion)
        return;
    TavroEngine::Debug::Log(String::Concat(String::Concat(String::New(kUpgradePrefix), get_name()),
                                           String::New(kUpgradeMiddle),
                                           String::Format("{0}", sourceVersion)));
    // Tests for exactly 0, not for anything older than current: if kCurrentVersion rose to 2, a
    // version 1 source would keep its sizeSettings.
    if (sourceVersion == 0)
        sizeSettings->AssignFromOldForm(legacySizedForCamera, legacyOrthoSize, float(legacyTargetHeight));
    sourceVersion = kCurrentVersion;
}

} // namespace game
