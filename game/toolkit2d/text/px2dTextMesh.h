#pragma once
// px2dTextMesh: a string of bitmap text drawn as a dynamic mesh on its game
// object. Changes only mark what changed (1 text or layout, 2 colours, 4
// buffers); the first mark since the last commit queues the mesh with the
// commit queue, which commits once for all of the frame's changes: a relayout
// into the same buffers, a colour pass, or a full rebuild. Buffers are sized
// by the character limit, not by the text, so text changes reuse them.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/Ipx2dCommitTarget.h"
#include "game/toolkit2d/text/px2dTextLayout.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

class px2dTextMesh : public TavroEngine::PravikBehaviour, public Ipx2dCommitTarget
{
    PRAVIK_OBJECT(px2dTextMesh, TavroEngine::PravikBehaviour)
public:
    using Color = TavroEngine::Color;
    using Vector3 = TavroEngine::Vector3;

    static constexpr int32_t kTextChanged = 1;
    static constexpr int32_t kColoursChanged = 2;
    static constexpr int32_t kBuffersChanged = 4;

    void Ctor();

    // The two overridable operations, in slot order.
    virtual void WrapText(System::String*& target, System::String* source);
    virtual void BuildMesh();

    System::String* GetText();
    void SetText(System::String* value);
    px2dFontData* GetFont();
    void SetFont(px2dFontData* font);
    Color GetColor();
    void SetColor(Color value);
    Color GetSecondColor();
    void SetSecondColor(Color value);
    bool GetUseSecondColor();
    void SetUseSecondColor(bool value);
    int32_t GetAnchor();
    void SetAnchor(int32_t value);
    Vector3 GetScale();
    void SetScale(Vector3 value);
    bool GetKerning();
    void SetKerning(bool value);
    int32_t GetCharacterLimit();
    void SetCharacterLimit(int32_t value);
    int32_t GetGradientRow();
    void SetGradientRow(int32_t value);
    bool GetInlineCodes();
    void SetInlineCodes(bool value);
    float GetLetterGap();
    void SetLetterGap(float value);
    float GetLineGap();
    void SetLineGap(float value);
    bool GetWrapEnabled();
    void SetWrapEnabled(bool value);
    int32_t GetWrapWidth();
    void SetWrapWidth(int32_t value);
    int32_t GetSortingOrder();
    void SetSortingOrder(int32_t value);
    System::String* GetFormattedText() { return formattedText; }
    void MarkDirty(int32_t flags) { Queue(flags); }

    void UpgradeSettings();
    void ResolveFont();
    void ApplyFontMaterial();
    System::String* WrapToString(System::String* source);
    void RefreshFormattedText();
    int32_t CountCharacters();
    int32_t CountDrawnCharacters();
    bool GradientCodesActive();
    TavroEngine::Vector2 MeasureText(System::String* text);
    TavroEngine::Bounds GetEstimatedMeshBoundsForString(System::String* text);
    void Init(bool forceBuffers);
    void Rebuild();
    bool DependsOnCollection(px2dSpriteCollectionData* collection);
    static void FlushAllCommits();
    void SnapScaleToPixels();
    static int32_t InlineCodeLength(char16_t letter) { return px2dTextLayout::InlineCodeLength(letter); }

    void CommitChanges() override;

    // Engine messages.
    void Awake();
    void OnDestroy();

    static constexpr const char* kOldFontText =
        "The text mesh's font is too old to fit the pixel grid; rebuild it";

    px2dFontData* fontInUse; // run time
    System::String* formattedText;
    px2dFontData* legacyFont;
    System::String* legacyText;
    Color legacyColor;
    Color legacySecondColor;
    bool legacyUseSecondColor;
    int32_t legacyGradientRow;
    int32_t legacyAnchor;
    Vector3 legacyScale;
    bool legacyKerning;
    int32_t legacyCharacterLimit;
    bool legacyInlineCodes;
    bool legacyWrapEnabled;
    int32_t legacyWrapWidth;
    float legacyLetterGap;
    float legacyLineGap;
    px2dTextSettings* settings;
    pravik::Array<Vector3>* positions;
    pravik::Array<TavroEngine::Vector2>* texCoords;
    pravik::Array<TavroEngine::Vector2>* gradientTexCoords;
    pravik::Array<TavroEngine::Color32>* colours;
    pravik::Array<TavroEngine::Color32>* untintedColours;
    int32_t dirtyFlags;
    TavroEngine::Mesh* meshObject;
    TavroEngine::MeshFilter* cachedFilter;
    TavroEngine::Renderer* cachedRenderer;

private:
    void Queue(int32_t flags);
    void TintColours();
    void PushBounds();
    TavroEngine::Renderer* GetRenderer();
};

} // namespace game
