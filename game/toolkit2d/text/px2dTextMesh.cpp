/*
 * Keeps a text object's mesh in step with its settings, mostly by putting work off until
 * CommitChanges. Setters that affect the quads store their value and call Queue with a flag for
 * how much must be redone: the tint, the quads or the whole buffers. BuildMesh allocates arrays
 * and mesh for the character limit, and CommitChanges rewrites those arrays in place for smaller
 * changes. Both wrap settings->content into formattedText, let px2dTextLayout fill the arrays, and
 * derive colours from untintedColours. They work with fontInUse, the resolved form of the font in
 * the settings.
 */
#include "game/toolkit2d/text/px2dTextMesh.h"

#include <cmath>
#include <cstring>
#include <string>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/camera/px2dCamera.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/sprites/px2dPixelPerfectHelper.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Camera.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

#define FIELD(Type, field) PRAVIK_FIELD(Type, field, pravik::kFieldPublic)
// Left out of serialization: these fields hold caches, buffers and pending flags that are set up
// again at run time.
#define RUNTIME_FIELD(Type, field)                                                                           \
    PRAVIK_FIELD(Type, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
pravik::FieldInfo kSettingsFields[] = {
    FIELD(px2dTextSettings, settingsVersion), FIELD(px2dTextSettings, fontData),
    FIELD(px2dTextSettings, content),         FIELD(px2dTextSettings, firstColor),
    FIELD(px2dTextSettings, secondColor),     FIELD(px2dTextSettings, useSecondColor),
    FIELD(px2dTextSettings, gradientRow),     FIELD(px2dTextSettings, anchor),
    FIELD(px2dTextSettings, sortingOrder),    FIELD(px2dTextSettings, glyphScale),
    FIELD(px2dTextSettings, applyKerning),    FIELD(px2dTextSettings, characterLimit),
    FIELD(px2dTextSettings, inlineCodes),     FIELD(px2dTextSettings, wrapEnabled),
    FIELD(px2dTextSettings, wrapWidth),       FIELD(px2dTextSettings, letterGap),
    FIELD(px2dTextSettings, lineGap),
};
pravik::FieldInfo kMeshFields[] = {
    RUNTIME_FIELD(px2dTextMesh, fontInUse),
    FIELD(px2dTextMesh, formattedText),
    FIELD(px2dTextMesh, legacyFont),
    FIELD(px2dTextMesh, legacyText),
    FIELD(px2dTextMesh, legacyColor),
    FIELD(px2dTextMesh, legacySecondColor),
    FIELD(px2dTextMesh, legacyUseSecondColor),
    FIELD(px2dTextMesh, legacyGradientRow),
    FIELD(px2dTextMesh, legacyAnchor),
    FIELD(px2dTextMesh, legacyScale),
    FIELD(px2dTextMesh, legacyKerning),
    FIELD(px2dTextMesh, legacyCharacterLimit),
    FIELD(px2dTextMesh, legacyInlineCodes),
    FIELD(px2dTextMesh, legacyWrapEnabled),
    FIELD(px2dTextMesh, legacyWrapWidth),
    FIELD(px2dTextMesh, legacyLetterGap),
    FIELD(px2dTextMesh, legacyLineGap),
    FIELD(px2dTextMesh, settings),
    RUNTIME_FIELD(px2dTextMesh, positions),
    RUNTIME_FIELD(px2dTextMesh, texCoords),
    RUNTIME_FIELD(px2dTextMesh, gradientTexCoords),
    RUNTIME_FIELD(px2dTextMesh, colours),
    RUNTIME_FIELD(px2dTextMesh, untintedColours),
    RUNTIME_FIELD(px2dTextMesh, dirtyFlags),
    RUNTIME_FIELD(px2dTextMesh, meshObject),
    RUNTIME_FIELD(px2dTextMesh, cachedFilter),
    RUNTIME_FIELD(px2dTextMesh, cachedRenderer),
};
#undef FIELD
#undef RUNTIME_FIELD
pravik::MethodInfo kMeshMethods[] = {
    PRAVIK_CTOR(px2dTextMesh, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, BuildMesh, kVirtualMethod),
    PRAVIK_METHOD(px2dTextMesh, GetText, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, SetText, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, GetFont, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, SetFont, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, GetColor, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, SetColor, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, SetWrapWidth, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, GetEstimatedMeshBoundsForString, kPublicMethod),
    PRAVIK_METHOD(px2dTextMesh, CommitChanges, kVirtualMethod),
    PRAVIK_METHOD(px2dTextMesh, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dTextMesh, OnDestroy, kPrivateMethod),
};
const pravik::ClassGetter kMeshInterfaces[] = {&pravik::ClassOf<Ipx2dCommitTarget>};

} // namespace

PRAVIK_DEFINE_CLASS(px2dTextSettings, {.image = kGameImage,
                                       .name = "px2dTextSettings",
                                       .flags = kSerializable,
                                       .fields = kSettingsFields});
PRAVIK_DEFINE_CLASS(px2dTextMesh, {.image = kGameImage,
                                   .name = "px2dTextMesh",
                                   .interfaces = kMeshInterfaces,
                                   .fields = kMeshFields,
                                   .methods = kMeshMethods});

void px2dTextSettings::Ctor()
{
    content = String::Empty();
    firstColor = secondColor = Color(1, 1, 1, 1);
    // In the anchor arithmetic 6 is row 2, column 0: lines start at x 0 and the text lies above
    // the origin.
    anchor = 6;
    glyphScale = Vector3(1, 1, 1);
    characterLimit = 16;
}

// The legacy fields get the same defaults as the settings object. UpgradeSettings copies them over
// settings that are not yet at version 1, so a different default here would show on the first
// access.
void px2dTextMesh::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    formattedText = String::Empty();
    legacyText = String::Empty();
    legacyColor = legacySecondColor = Color(1, 1, 1, 1);
    legacyAnchor = 6;
    legacyScale = Vector3(1, 1, 1);
    legacyCharacterLimit = 16;
    settings = pravik::New<px2dTextSettings>();
    // Until Awake resets this, setters do not enqueue the object, because Queue does so only from
    // a clean state; Awake builds the whole mesh anyway.
    dirtyFlags = kBuffersChanged;
}

// Enqueues only on the step from clean to dirty, so several changes before a commit make one
// entry. The flags have to return to zero after the commit, or later changes would not be
// enqueued.
void px2dTextMesh::Queue(int32_t flags)
{
    bool wasClean = dirtyFlags == 0;
    dirtyFlags |= flags;
    if (wasClean)
        px2dCommitQueue::Enqueue(this);
}

// ---- Accessors

String* px2dTextMesh::GetText()
{
    UpgradeSettings();
    return settings->content;
}

void px2dTextMesh::SetText(String* value)
{
    UpgradeSettings();
    settings->content = value;
    Queue(kTextChanged);
}

px2dFontData* px2dTextMesh::GetFont()
{
    UpgradeSettings();
    return settings->fontData;
}

void px2dTextMesh::SetFont(px2dFontData* font)
{
    UpgradeSettings();
    settings->fontData = font;
    // fontInUse changes at once because ApplyFontMaterial compares the renderer's material with
    // that of the resolved font. The quads follow at the next commit.
    fontInUse = pravik::NotNull(font)->GetResolved();
    Queue(kTextChanged);
    ApplyFontMaterial();
}

Color px2dTextMesh::GetColor()
{
    UpgradeSettings();
    return settings->firstColor;
}

void px2dTextMesh::SetColor(Color value)
{
    UpgradeSettings();
    // Owners re-colour their texts on every change of what the colour
    // follows (a card on every change of the gold): the same colour again
    // rebuilds nothing.
    if (std::memcmp(&value, &settings->firstColor, sizeof(Color)) == 0)
        return;
    settings->firstColor = value;
    Queue(kColoursChanged);
}

Color px2dTextMesh::GetSecondColor()
{
    UpgradeSettings();
    return settings->secondColor;
}

void px2dTextMesh::SetSecondColor(Color value)
{
    UpgradeSettings();
    settings->secondColor = value;
    Queue(kColoursChanged);
}

bool px2dTextMesh::GetUseSecondColor()
{
    UpgradeSettings();
    return settings->useSecondColor;
}

void px2dTextMesh::SetUseSecondColor(bool value)
{
    UpgradeSettings();
    settings->useSecondColor = value;
    Queue(kColoursChanged);
}

int32_t px2dTextMesh::GetAnchor()
{
    UpgradeSettings();
    return settings->anchor;
}

void px2dTextMesh::SetAnchor(int32_t value)
{
    UpgradeSettings();
    settings->anchor = value;
    Queue(kTextChanged);
}

Vector3 px2dTextMesh::GetScale()
{
    UpgradeSettings();
    return settings->glyphScale;
}

void px2dTextMesh::SetScale(Vector3 value)
{
    UpgradeSettings();
    settings->glyphScale = value;
    Queue(kTextChanged);
}

bool px2dTextMesh::GetKerning()
{
    UpgradeSettings();
    return settings->applyKerning;
}

void px2dTextMesh::SetKerning(bool value)
{
    UpgradeSettings();
    settings->applyKerning = value;
    Queue(kTextChanged);
}

int32_t px2dTextMesh::GetCharacterLimit()
{
    UpgradeSettings();
    return settings->characterLimit;
}

void px2dTextMesh::SetCharacterLimit(int32_t value)
{
    UpgradeSettings();
    settings->characterLimit = value;
    // The arrays and indices are sized by the limit, so laying out the text again would not be
    // enough.
    Queue(kBuffersChanged);
}

int32_t px2dTextMesh::GetGradientRow()
{
    UpgradeSettings();
    return settings->gradientRow;
}

void px2dTextMesh::SetGradientRow(int32_t value)
{
    UpgradeSettings();
    // The row wraps into the font's range: 6 with 4 rows becomes 2. Without a font or rows it is
    // stored as given, which also avoids a modulo by zero.
    int32_t rows = settings->fontData != nullptr ? settings->fontData->gradientRows : 0;
    settings->gradientRow = rows != 0 ? value % rows : value;
    Queue(kTextChanged);
}

bool px2dTextMesh::GetInlineCodes()
{
    UpgradeSettings();
    return settings->inlineCodes;
}

void px2dTextMesh::SetInlineCodes(bool value)
{
    UpgradeSettings();
    settings->inlineCodes = value;
    Queue(kTextChanged);
}

float px2dTextMesh::GetLetterGap()
{
    UpgradeSettings();
    return settings->letterGap;
}

void px2dTextMesh::SetLetterGap(float value)
{
    UpgradeSettings();
    if (settings->letterGap == value)
        return;
    settings->letterGap = value;
    Queue(kTextChanged);
}

float px2dTextMesh::GetLineGap()
{
    UpgradeSettings();
    return settings->lineGap;
}

void px2dTextMesh::SetLineGap(float value)
{
    UpgradeSettings();
    if (settings->lineGap == value)
        return;
    settings->lineGap = value;
    Queue(kTextChanged);
}

bool px2dTextMesh::GetWrapEnabled()
{
    UpgradeSettings();
    return settings->wrapEnabled;
}

void px2dTextMesh::SetWrapEnabled(bool value)
{
    UpgradeSettings();
    if (settings->wrapEnabled == value)
        return;
    settings->wrapEnabled = value;
    Queue(kTextChanged);
}

int32_t px2dTextMesh::GetWrapWidth()
{
    UpgradeSettings();
    return settings->wrapWidth;
}

void px2dTextMesh::SetWrapWidth(int32_t value)
{
    UpgradeSettings();
    if (settings->wrapWidth == value)
        return;
    settings->wrapWidth = value;
    Queue(kTextChanged);
}

TavroEngine::Renderer* px2dTextMesh::GetRenderer()
{
    if (!Object::op_Implicit(cachedRenderer))
        cachedRenderer = GetComponent<TavroEngine::Renderer>();
    return cachedRenderer;
}

int32_t px2dTextMesh::GetSortingOrder()
{
    return GetRenderer()->get_sortingOrder();
}

void px2dTextMesh::SetSortingOrder(int32_t value)
{
    TavroEngine::Renderer* renderer = GetRenderer();
    if (renderer->get_sortingOrder() == value)
        return;
    settings->sortingOrder = value;
    renderer->set_sortingOrder(value);
}

// ---- Other operations

void px2dTextMesh::UpgradeSettings()
{
    // The copy runs once, as the version then becomes 1. Accessors of the copied values call this
    // before they touch the settings: a value set earlier would be lost under the legacy one.
    if (settings->settingsVersion == 1)
        return;
    settings->fontData = legacyFont;
    settings->content = legacyText;
    settings->firstColor = legacyColor;
    settings->secondColor = legacySecondColor;
    settings->useSecondColor = legacyUseSecondColor;
    settings->gradientRow = legacyGradientRow;
    settings->anchor = legacyAnchor;
    settings->glyphScale = legacyScale;
    settings->applyKerning = legacyKerning;
    settings->characterLimit = legacyCharacterLimit;
    settings->inlineCodes = legacyInlineCodes;
    settings->wrapEnabled = legacyWrapEnabled;
    settings->wrapWidth = legacyWrapWidth;
    settings->letterGap = legacyLetterGap;
    settings->lineGap = legacyLineGap;
    settings->settingsVersion = 1;
}

void px2dTextMesh::ResolveFont()
{
    // With no font in the settings, fontInUse keeps what it had, so callers still have to test it
    // for null.
    if (settings->fontData == nullptr)
        return;
    fontInUse = settings->fontData->GetResolved();
    fontInUse->BuildGlyphLookup();
}

void px2dTextMesh::ApplyFontMaterial()
{
    TavroEngine::Renderer* renderer = GetRenderer();
    if (renderer != nullptr && fontInUse != nullptr &&
        Object::op_Inequality(renderer->get_sharedMaterial(), fontInUse->liveMaterial))
        renderer->set_material(fontInUse->liveMaterial);
}

String* px2dTextMesh::WrapToString(String* source)
{
    // The result goes to a local string, so a trial text can be wrapped while formattedText stays
    // as it is.
    String* target = String::Empty();
    WrapText(target, source);
    return target;
}

void px2dTextMesh::RefreshFormattedText()
{
    WrapText(formattedText, settings->content);
}

void px2dTextMesh::WrapText(String*& target, String* source)
{
    // Greedy wrapping, one line at a time. width is the pen position, and atBreak is the width
    // just after the last space on the line. The two break indices locate that space, or the last
    // newline, in the output and in the source; they drift apart as newlines are added.
    ResolveFont();
    px2dFontData* font = fontInUse;
    if (!settings->wrapEnabled || settings->wrapWidth == 0 || font == nullptr ||
        (font->pixelUnit.x == 0 && font->pixelUnit.y == 0))
    {
        target = source;
        return;
    }
    // wrapWidth counts font pixels: 200 with a pixel unit of 0.05 gives a limit of 10. The
    // advances are scaled but the limit is not, so larger glyphs wrap sooner.
    float limit = font->pixelUnit.x * float(settings->wrapWidth);
    float sx = settings->glyphScale.x;
    auto advance = [&](px2dGlyph* glyph) { return (glyph->stepX + settings->letterGap) * sx; };
    std::u16string built;
    float width = 0;
    float atBreak = 0;
    int32_t breakInBuilt = -1;
    int32_t breakInSource = -1;
    int32_t length = source->Length();
    for (int32_t i = 0; i < length; ++i)
    {
        char16_t c = source->get_Chars(i);
        bool pairedHat = false;
        if (c == u'^' && settings->inlineCodes && i + 1 < length)
        {
            char16_t next = source->get_Chars(i + 1);
            if (next != u'^')
            {
                // The code goes through unchanged and takes no width.
                int32_t take = std::min(px2dTextLayout::InlineCodeLength(next), length - i - 1);
                // take stops at the end of the text, so a code that is cut off is copied as far as
                // it goes: for ^c12 it is 3 instead of 5.
                built.push_back(u'^');
                for (int32_t k = 1; k <= take; ++k)
                    built.push_back(source->get_Chars(i + k));
                i += take;
                continue;
            }
            built.push_back(u'^');
            pairedHat = true;
        }
        // A character the font lacks goes into the result as 0. The hat is exempt, so it can still
        // begin a code when the result is laid out.
        char16_t code = c == u'^' ? u'^' : char16_t(px2dTextLayout::EffectiveCode(font, c));
        px2dGlyph* glyph = font->GlyphFor(c);
        if (code == u' ')
        {
            // A space does not trigger a wrap itself: it stays on its line even past the limit,
            // and its full advance counts.
            atBreak = width + advance(glyph);
            breakInBuilt = int32_t(built.size());
            breakInSource = i;
            width = atBreak;
            built.push_back(code);
        }
        else if (code == u'\n')
        {
            // Zero means there is no space to return to, so a wrap does not go back across this
            // newline.
            atBreak = 0;
            breakInBuilt = int32_t(built.size());
            breakInSource = i;
            width = 0;
            built.push_back(code);
        }
        else if (width + glyph->stepX * sx > limit)
        {
            // With a limit of 10 and steps of 2, the e of "ab cde" would reach 12, so the output
            // is cut back to "ab " and reading resumes at c. atBreak is then zero, so a word too
            // long for a line takes the branch below and is split; otherwise the loop would return
            // to the same space for ever.
            if (atBreak > 0)
            {
                // Back to the last space (kept at the line's end), then the
                // rest of the line again from the word after it.
                built.resize(size_t(breakInBuilt + 1));
                built.push_back(u'\n');
                i = breakInSource;
                width = atBreak = 0;
                continue;
            }
            built.push_back(u'\n');
            width = advance(glyph);
            built.push_back(code);
        }
        else
        {
            width += advance(glyph);
            built.push_back(code);
        }
        if (pairedHat)
            ++i;
    }
    target = String::NewUtf16(built.data(), int32_t(built.size()));
}

int32_t px2dTextMesh::CountCharacters()
{
    ResolveFont();
    // A pending change has not reached formattedText yet, so the text is wrapped here. The flags
    // stay set because the mesh still needs its commit.
    if ((dirtyFlags & (kTextChanged | kBuffersChanged)) != 0)
        RefreshFormattedText();
    int32_t count = 0;
    int32_t length = formattedText->Length();
    for (int32_t i = 0; i < length; ++i)
    {
        char16_t c = formattedText->get_Chars(i);
        if (c == u'\n' && fontInUse->HasGlyph(10))
            continue;
        if (c == u'^' && settings->inlineCodes && i + 1 < length)
        {
            char16_t next = formattedText->get_Chars(i + 1);
            if (next == u'^')
            {
                ++count;
                ++i;
            }
            else
            {
                i += px2dTextLayout::InlineCodeLength(next);
            }
            continue;
        }
        ++count;
    }
    return count;
}

int32_t px2dTextMesh::CountDrawnCharacters()
{
    return std::min(CountCharacters(), settings->characterLimit);
}

bool px2dTextMesh::GradientCodesActive()
{
    return settings->inlineCodes && fontInUse != nullptr && fontInUse->hasGradientImage;
}

Vector2 px2dTextMesh::MeasureText(String* text)
{
    // Without a font nothing is drawn: the text takes no room.
    if (fontInUse == nullptr)
        return Vector2(0, 0);
    return px2dTextLayout::MeasureString(text, px2dTextLayout::Prepare(settings, fontInUse, formattedText));
}

TavroEngine::Bounds px2dTextMesh::GetEstimatedMeshBoundsForString(String* text)
{
    ResolveFont();
    if (fontInUse == nullptr)
        return TavroEngine::Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    px2dTextLayoutInput* input = px2dTextLayout::Prepare(settings, fontInUse, formattedText);
    Vector2 size = px2dTextLayout::MeasureString(WrapToString(text), input);
    float ay = px2dTextLayout::VerticalAnchorOffset(input, size.y);
    float ax = px2dTextLayout::HorizontalAnchorOffset(input, size.x);
    float lineStep = (fontInUse->lineAdvance + settings->lineGap) * settings->glyphScale.y;
    // Adding lineStep undoes the one VerticalAnchorOffset subtracts for the first line. With
    // anchor 6, two lines and a step of 10, size.y is -20 and ay is 10, so the centre is 10 - 10 +
    // 10 = 10 and the box runs from 0 to 20.
    return TavroEngine::Bounds(Vector3(ax + 0.5f * size.x, ay + 0.5f * size.y + lineStep, 0),
                               Vector3(size.x, -size.y, 0));
}

void px2dTextMesh::Init(bool forceBuffers)
{
    // Without the flag BuildMesh returns at once when the mesh exists. Once BuildMesh has cleared
    // the flags, the entry left in the queue finds nothing to redo.
    if (forceBuffers)
        Queue(kBuffersChanged);
    BuildMesh();
}

void px2dTextMesh::Rebuild()
{
    if (settings->fontData != nullptr)
    {
        fontInUse = settings->fontData->GetResolved();
        ApplyFontMaterial();
    }
    Init(true);
}

bool px2dTextMesh::DependsOnCollection(px2dSpriteCollectionData* collection)
{
    // With no font or no source collection to compare, the text counts as dependent.
    if (settings->fontData == nullptr || settings->fontData->sourceCollection == nullptr)
        return true;
    return settings->fontData->sourceCollection == collection;
}

void px2dTextMesh::FlushAllCommits()
{
    px2dCommitQueue::CommitAll();
}

void px2dTextMesh::TintColours()
{
    if (fontInUse->channelPacked)
    {
        // The vertex colours of a packed font hold channel selectors, which a tint would spoil, so
        // both names share one array.
        colours = untintedColours;
        return;
    }
    px2dTextLayout::TintQuadColours(untintedColours, colours, 0, int32_t(untintedColours->Length()), settings,
                                    fontInUse->premultiplied);
}

void px2dTextMesh::PushBounds()
{
    // Recalculation takes the centre from the vertices, so z has to be written after it, and again
    // whenever positions change. A sorting order of 3 gives z -0.03; a higher order gives a lower
    // z.
    meshObject->RecalculateBounds();
    TavroEngine::Bounds bounds = meshObject->get_bounds();
    Vector3 centre = bounds.get_center();
    centre.z = -0.01f * float(settings->sortingOrder);
    bounds.set_center(centre);
    meshObject->set_bounds(bounds);
}

void px2dTextMesh::BuildMesh()
{
    if (!Object::op_Implicit(fontInUse))
        return;
    if ((dirtyFlags & kBuffersChanged) == 0 && meshObject != nullptr)
        return;
    fontInUse->BuildGlyphLookup();
    RefreshFormattedText();
    px2dTextLayoutInput* input = px2dTextLayout::Prepare(settings, fontInUse, formattedText);
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    px2dTextLayout::QuadBufferSizes(input, vertexCount, indexCount);
    positions = pravik::Array<Vector3>::New(uint32_t(vertexCount));
    texCoords = pravik::Array<Vector2>::New(uint32_t(vertexCount));
    colours = pravik::Array<Color32>::New(uint32_t(vertexCount));
    untintedColours = pravik::Array<Color32>::New(uint32_t(vertexCount));
    gradientTexCoords =
        fontInUse->hasGradientImage ? pravik::Array<Vector2>::New(uint32_t(vertexCount)) : nullptr;
    // The indices depend only on the limit, so they are sent here and not kept for later text
    // commits.
    auto* indices = pravik::Array<int32_t>::New(uint32_t(indexCount));
    int32_t drawn =
        px2dTextLayout::BuildGlyphQuads(positions, texCoords, gradientTexCoords, untintedColours, 0, input);
    TintColours();
    px2dTextLayout::WriteQuadIndices(indices, 0, 0, input, drawn);
    if (meshObject == nullptr)
    {
        cachedFilter = GetComponent<TavroEngine::MeshFilter>();
        meshObject = pravik::New<TavroEngine::Mesh>();
        meshObject->MarkDynamic();
        meshObject->set_hideFlags(TavroEngine::HideFlags(52));
        cachedFilter->set_mesh(meshObject);
    }
    else
    {
        // The mesh is emptied first because, after a smaller limit, its old triangles would point
        // past the new vertices.
        meshObject->Clear();
    }
    meshObject->set_vertices(positions);
    meshObject->set_uv(texCoords);
    if (settings->fontData != nullptr && settings->fontData->hasGradientImage && gradientTexCoords != nullptr)
        meshObject->set_uv2(gradientTexCoords);
    meshObject->set_triangles(indices);
    meshObject->set_colors32(colours);
    PushBounds();
    dirtyFlags = 0;
}

void px2dTextMesh::CommitChanges()
{
    // The flags are handled from the costliest to the cheapest: a full build covers everything,
    // new quads come next, and a tint change alone touches only the colours.
    ResolveFont();
    if (fontInUse == nullptr)
        return;
    fontInUse->BuildGlyphLookup();
    if ((dirtyFlags & kBuffersChanged) != 0 || meshObject == nullptr)
    {
        BuildMesh();
        // BuildMesh can return before it clears the flags, and flags left set would keep Queue
        // from enqueuing this text again.
        dirtyFlags = 0;
        return;
    }
    if ((dirtyFlags & kTextChanged) != 0)
    {
        // Wrapping comes before the layout, which reads formattedText through the input. The
        // triangles need no update, as the quad count stays at the limit and unused quads
        // collapse.
        RefreshFormattedText();
        px2dTextLayoutInput* input = px2dTextLayout::Prepare(settings, fontInUse, formattedText);
        px2dTextLayout::BuildGlyphQuads(positions, texCoords, gradientTexCoords, untintedColours, 0, input);
        meshObject->set_vertices(positions);
        meshObject->set_uv(texCoords);
        if (fontInUse->hasGradientImage && gradientTexCoords != nullptr)
            meshObject->set_uv2(gradientTexCoords);
        if (fontInUse->channelPacked)
        {
            colours = untintedColours;
            meshObject->set_colors32(colours);
        }
        // Inline colours from this layout are only in the untinted array so far; the flag makes
        // the tint below run.
        if (settings->inlineCodes)
            dirtyFlags |= kColoursChanged;
        PushBounds();
    }
    bool packed = settings->fontData != nullptr && settings->fontData->channelPacked;
    if (packed || (dirtyFlags & kColoursChanged) == 0)
    {
        dirtyFlags = 0;
        return;
    }
    TintColours();
    meshObject->set_colors32(colours);
    dirtyFlags = 0;
}

void px2dTextMesh::SnapScaleToPixels()
{
    // The scale comes from the first px2dCamera that sees this layer, else from the main camera,
    // and stays 1 when there is neither.
    float s = 1;
    float ownZ = get_transform()->get_position().z;
    if (px2dCamera* camera = px2dCamera::FirstCameraSeeingLayer(get_gameObject()->get_layer()))
    {
        if (fontInUse->dataVersion <= 0)
            TavroEngine::Debug::LogError(String::New(kOldFontText));
        float dz = ownZ - camera->get_transform()->get_position().z;
        s = camera->PixelSizeAtDistance(dz) * fontInUse->orthoSizeReciprocal * fontInUse->halfDesignHeight;
    }
    else if (TavroEngine::Camera* main = TavroEngine::Camera::get_main())
    {
        // An orthographic size of 5 with a reciprocal of 0.2 gives a scale of 1. A perspective
        // camera uses its field of view and the z distance to the text instead.
        s = main->get_orthographic()
                ? main->get_orthographicSize()
                : px2dPixelPerfectHelper::ScaleForPerspective(main->get_fieldOfView(),
                                                              ownZ - main->get_transform()->get_position().z);
        s *= fontInUse->orthoSizeReciprocal;
    }
    // Only the signs of the old scale survive, so mirrored text stays mirrored: (-2, 1, 1) with s
    // at 0.5 becomes (-0.5, 0.5, 0.5). SetScale queues the change for the next commit.
    Vector3 scale = GetScale();
    SetScale(Vector3(s * TavroEngine::Mathf::Sign(scale.x), s * TavroEngine::Mathf::Sign(scale.y),
                     s * TavroEngine::Mathf::Sign(scale.z)));
}

void px2dTextMesh::Awake()
{
    // Has to come first: in an object with old data the font is still in legacyFont until the
    // upgrade.
    UpgradeSettings();
    if (settings->fontData != nullptr)
        fontInUse = settings->fontData->GetResolved();
    dirtyFlags = kBuffersChanged;
    if (settings->fontData != nullptr)
    {
        BuildMesh();
        ApplyFontMaterial();
    }
    // Clean even when there was no font to build with, so that a later SetFont is enqueued.
    dirtyFlags = 0;
}

void px2dTextMesh::OnDestroy()
{
    if (cachedFilter == nullptr)
        cachedFilter = GetComponent<TavroEngine::MeshFilter>();
    if (cachedFilter == nullptr)
        return;
    // BuildMesh created this mesh for this text alone, so it is destroyed along with it, and the
    // filter then drops its reference.
    TavroEngine::Mesh* shared = cachedFilter->get_sharedMesh();
    if (Object::op_Implicit(shared))
        Object::DestroyImmediate(shared, true);
    cachedFilter->set_mesh(nullptr);
}

} // namespace game
