#pragma once
// TavroEngine.TextGenerator: lays a string out with a font through the
// engine's text generator into vertices, caret places and lines. It keeps
// the last string and settings and skips the native work when asked again
// for equal ones; the records are copied into its lists only when read, at
// most once per generation.
//
// TavroEngine.TextGenerationSettings: every layout input, 96 bytes at the
// offsets the engine reads; its equality decides when to regenerate.
#include <cstddef>
#include <cstdint>

#include "managed/engine/imgui/GUIStyle.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/rendering/Font.h"
#include "managed/engine/rendering/UIVertex.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

// How text may leave its box on one axis.
enum class TextOverflow : int32_t
{
    Contain = 0,  // wrapped (across) or cut (down)
    Overflow = 1, // no limit on that axis
};
PRAVIK_ENUM(TextOverflow);

struct TextGenerationSettings
{
    Font* font;                      // may be null
    Color color;                     // byte 8
    int32_t fontSize;                // byte 24; dynamic fonts only
    float lineSpacing;               // byte 28
    bool richText;                   // byte 32
    float scaleFactor;               // byte 36
    FontStyle fontStyle;             // byte 40; dynamic fonts only
    TextAnchor textAnchor;           // byte 44
    bool layoutFlagB;                // byte 48; the generator's last flag
    bool resizeTextForBestFit;       // byte 49
    int32_t resizeTextMinSize;       // byte 52
    int32_t resizeTextMaxSize;       // byte 56
    bool updateBounds;               // byte 60
    TextOverflow verticalOverflow;   // byte 64
    TextOverflow horizontalOverflow; // byte 68
    Vector2 generationExtents;       // byte 72
    Vector2 pivot;                   // byte 80
    bool layoutFlagA;                // byte 88; the generator's second-to-last flag, not compared

    // Floats nearly equal, the rest exact, the fonts by engine equality.
    bool Equals(const TextGenerationSettings& other) const;
    bool Equals(pravik::Object* other);
};
PRAVIK_VALUE_TYPE(TextGenerationSettings);
static_assert(sizeof(TextGenerationSettings) == 96 && offsetof(TextGenerationSettings, fontSize) == 24 &&
              offsetof(TextGenerationSettings, scaleFactor) == 36 &&
              offsetof(TextGenerationSettings, resizeTextMinSize) == 52 &&
              offsetof(TextGenerationSettings, verticalOverflow) == 64 &&
              offsetof(TextGenerationSettings, pivot) == 80 &&
              offsetof(TextGenerationSettings, layoutFlagA) == 88);

// The native generator's slot, where the engine reads it (byte 16), ahead of
// the disposable interface's table.
class TextGeneratorHandle : public pravik::Object
{
public:
    pravik::IntPtr m_Ptr; // zero once the native generator is freed
};

class TextGenerator final : public TextGeneratorHandle, public System::IDisposable
{
    PRAVIK_OBJECT(TextGenerator, pravik::Object)
public:
    using VertexList = System::Collections::Generic::List<UIVertex>;
    using CharacterList = System::Collections::Generic::List<UICharInfo>;
    using LineList = System::Collections::Generic::List<UILineInfo>;

    void Ctor() { Ctor(50); }
    // Lists for about `initialCapacity` characters.
    void Ctor(int32_t initialCapacity);
    // Frees the native generator once and keeps the finaliser from trying
    // again; later bindings raise NullReferenceException "GetRef".
    void Dispose() override;
    void Finalize() override;

    void Invalidate() { m_HasGenerated = false; }
    // Served from the last generation when the string and the settings
    // are equal to its.
    bool Populate(System::String* str, TextGenerationSettings settings);
    bool PopulateAlways(System::String* str, TextGenerationSettings settings);
    // Without a dynamic font: no size, style or best fit, each dropped with
    // a warning.
    static TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);
    float GetPreferredWidth(System::String* str, TextGenerationSettings settings);
    float GetPreferredHeight(System::String* str, TextGenerationSettings settings);

    VertexList* get_verts();
    CharacterList* get_characters();
    LineList* get_lines();
    void GetVertices(VertexList* vertices);
    void GetCharacters(CharacterList* characters);
    void GetLines(LineList* lines);
    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    int32_t get_lineCount();
    // The characters that have quads, from the vertex count.
    int32_t get_characterCountVisible();

    static constexpr const char* kSizeAndStyleWarning =
        "Font size and style are ignored for a font that is not dynamic.";
    static constexpr const char* kBestFitWarning = "Best fit is ignored for a font that is not dynamic.";

    System::String* m_LastString; // may be null
    TextGenerationSettings m_LastSettings;
    bool m_LastSettingsFinite; // every float Equals compares in m_LastSettings is finite
    bool m_HasGenerated;
    bool m_LastValid;
    VertexList* m_Verts;
    CharacterList* m_Characters;
    LineList* m_Lines;
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;

private:
    bool Populate_Internal(System::String* str, const TextGenerationSettings& s);
};

} // namespace TavroEngine
