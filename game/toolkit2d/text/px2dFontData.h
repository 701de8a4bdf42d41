#pragma once
// Bitmap fonts: px2dFontData is the run-time font (glyph quads and atlas
// coordinates, kerning, line metrics, the material to draw with, optional
// gradient image data and per-platform variants); px2dFont is its build
// source, of which only the data upgrade runs at run time.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dPixelScaleSettings.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

// One character's quad relative to the pen on the baseline, in font units.
class px2dGlyph final : public pravik::Object
{
    PRAVIK_OBJECT(px2dGlyph, pravik::Object)
public:
    void Ctor() { gradientCoords = pravik::Array<TavroEngine::Vector2>::New(4); }

    TavroEngine::Vector3 cornerA; // vertices 0 and 1 lie at its y
    TavroEngine::Vector3 cornerB; // vertices 2 and 3 lie at its y
    TavroEngine::Vector3 texA;
    TavroEngine::Vector3 texB;
    bool rotated;                                        // a quarter turn in the atlas
    pravik::Array<TavroEngine::Vector2>* gradientCoords; // one per quad corner
    float stepX;
    int32_t channelIndex; // channel-packed fonts: 0 blue, 1 green, 2 red, 3 alpha
};

class px2dKerningPair final : public pravik::Object
{
    PRAVIK_OBJECT(px2dKerningPair, pravik::Object)
public:
    int32_t first;
    int32_t second;
    float offset; // added to the advance of `first` before `second`
};

class px2dFontData final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dFontData, TavroEngine::PravikBehaviour)
public:
    using GlyphLookup = System::Collections::Generic::Dictionary<int32_t, px2dGlyph*>;

    void Ctor();

    // The data to draw with: this font, or its variant for the current
    // platform (the first variant when none is named for it).
    px2dFontData* GetResolved();
    void PrepareMaterial();
    void ResetResolved();
    void BuildGlyphLookup();
    void StoreGlyphLookup(GlyphLookup* lookup);
    // The glyph of a character code: a code the font lacks draws as code 0.
    px2dGlyph* GlyphFor(int32_t code);
    // Whether the font has a glyph of its own for the code.
    bool HasGlyph(int32_t code);

    // Engine message.
    void OnDestroy();

    int32_t dataVersion;
    float lineAdvance;
    pravik::Array<px2dGlyph*>* glyphTable;
    System::Collections::Generic::List<int32_t>* glyphKeys;
    System::Collections::Generic::List<px2dGlyph*>* glyphValues;
    pravik::Array<System::String*>* platformNames;
    pravik::Array<System::String*>* platformResourceNames;
    px2dFontData* resolvedData; // run time
    bool hasPlatformVariants;
    bool needsOwnMaterial;
    bool channelPacked;
    bool premultiplied;
    px2dSpriteCollectionData* sourceCollection;
    GlyphLookup* glyphLookup; // run time
    bool useGlyphLookup;
    pravik::Array<px2dKerningPair*>* kerningPairs;
    TavroEngine::Material* baseMaterial;
    TavroEngine::Material* liveMaterial; // run time
    bool hasGradientImage;
    int32_t gradientRows;
    TavroEngine::Vector2 pixelUnit; // one target pixel in font units; (0, 0): no wrapping
    float orthoSizeReciprocal;
    float halfDesignHeight;
};

class px2dFont final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dFont, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    void UpgradeSource();
    // Engine message.
    void Awake() { UpgradeSource(); }

    static constexpr int32_t kCurrentVersion = 1;
    static constexpr const char* kUpgradePrefix = "Font source ";
    static constexpr const char* kUpgradeMiddle = " upgraded from version ";

    bool legacySizedForCamera;
    int32_t legacyTargetHeight;
    float legacyOrthoSize;
    px2dPixelScaleSettings* sizeSettings;
    int32_t sizeOption;
    int32_t sourceVersion;
};

} // namespace game
