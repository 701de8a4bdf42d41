/*
 * Declares an image graphic that answers three kinds of caller: mesh building through
 * PopulateGeometry, layout through the size getters, and hit tests through IsHitLocationValid.
 * They share the sprite and draw settings held in the instance fields, while the scratch arrays
 * belong to the class as a whole. The private builders correspond one to one with the values of
 * ImageDrawMode.
 */
#pragma once
// An image: a sprite drawn over its rect, nine-sliced by the sprite's
// border, or partly filled along an axis or by a sweep about a corner, the
// edge's middle or the centre. It sizes itself for layout from the sprite.
#include <cstdint>

#include "managed/engine/core/SerializationCallbackReceiver.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"
#include "managed/ui/layout/LayoutInterfaces.h"
#include "managed/ui/masking/ClippableGraphic.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{
// A forward declaration is enough because Sprite appears here only as a pointer; code that reads a
// sprite's members needs its full definition.
class Sprite;
}

namespace TavroEngine::UI
{

enum class ImageDrawMode : int32_t
{
    // The numbers are explicit, so renumbering a mode would change the meaning of any value
    // already stored as an integer.
    Plain = 0,
    NineSlice = 1,
    Tiled = 2,
    Filled = 3,
};
PRAVIK_ENUM(ImageDrawMode);

enum class ImageFillKind : int32_t
{
    LinearX = 0,
    LinearY = 1,
    Sweep90 = 2,
    Sweep180 = 3,
    Sweep360 = 4,
};
PRAVIK_ENUM(ImageFillKind);

class UIImage : public ClippableGraphic,
                public ISerializationCallbackReceiver,
                public ILayoutSizeSource,
                public ICanvasHitFilter
{
    PRAVIK_OBJECT(UIImage, ClippableGraphic)
public:
    void Ctor();
    static void StaticCtor();

    // Returns the assigned sprite even while m_OverrideSprite is set.
    Sprite* get_mainSprite() { return m_Sprite; }
    void set_mainSprite(Sprite* value);
    Sprite* get_swapSprite() { return m_OverrideSprite; }
    void set_swapSprite(Sprite* value);
    Sprite* get_shownSprite();
    ImageDrawMode get_drawMode() { return m_DrawMode; }
    void set_drawMode(ImageDrawMode value);
    bool get_keepAspect() { return m_KeepAspect; }
    void set_keepAspect(bool value);
    bool get_drawCentre() { return m_DrawCentre; }
    void set_drawCentre(bool value);
    ImageFillKind get_fillKind() { return m_FillKind; }
    void set_fillKind(ImageFillKind value);
    float get_fillFraction() { return m_FillFraction; }
    void set_fillFraction(float value);
    bool get_fillForward() { return m_FillForward; }
    void set_fillForward(bool value);
    // A plain integer, so its type alone admits any 32-bit number, negatives included.
    int32_t get_fillStart() { return m_FillStart; }
    void set_fillStart(int32_t value);
    float get_hitAlphaMinimum() { return m_HitAlphaMinimum; }
    // Stores the value unclamped and triggers nothing else: 1.5 would be kept as 1.5.
    void set_hitAlphaMinimum(float value) { m_HitAlphaMinimum = value; }
    float get_spritePixelRatio();
    bool get_hasSpriteBorder();

    Texture* get_primaryTexture() override;
    void PopulateGeometry(VertexHelper* vertices) override;
    void FitToContent() override;

    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;

    // Both measuring passes are empty, so the preferred sizes cannot rely on anything computed
    // there.
    void MeasureHorizontalInput() override {}
    void MeasureVerticalInput() override {}
    float MinimumWidth() override { return 0.0f; }
    float PreferredWidth() override;
    float FlexibleWidth() override { return -1.0f; }
    float MinimumHeight() override { return 0.0f; }
    float PreferredHeight() override;
    float FlexibleHeight() override { return -1.0f; }
    int32_t LayoutPriority() override { return 0; }

    bool IsHitLocationValid(Vector2 screenPoint, Camera* eventCamera) override;

    // The fields are public, and writing one directly bypasses whatever its setter does beyond the
    // store.
    Sprite* m_Sprite;
    Sprite* m_OverrideSprite;
    ImageDrawMode m_DrawMode;
    bool m_KeepAspect;
    bool m_DrawCentre;
    ImageFillKind m_FillKind;
    float m_FillFraction;
    bool m_FillForward;
    int32_t m_FillStart;
    float m_HitAlphaMinimum;

    // One set of arrays serves all images, so contents must not be expected to survive another
    // image's use of them. They start null and must be allocated before use.
    static inline pravik::Array<Vector2>* s_VertScratch = nullptr;
    static inline pravik::Array<Vector2>* s_UVScratch = nullptr;
    static inline pravik::Array<Vector3>* s_Xy = nullptr;
    static inline pravik::Array<Vector3>* s_Uv = nullptr;

private:
    Vector4 DrawingBox(bool keepAspect);
    // The plain and filled builders receive keepAspect as an argument; the nine-slice and tiled
    // ones have no such parameter.
    void BuildPlain(VertexHelper* vertices, bool keepAspect);
    void BuildNineSlice(VertexHelper* vertices);
    void BuildTiled(VertexHelper* vertices);
    void BuildFilled(VertexHelper* vertices, bool keepAspect);
};

// The radial cut of one quad of a filled image: the part of the quad swept
// from its corner by the fill.
bool RadialCut(Vector3* positions, Vector3* uvs, float fill, bool invert, int32_t corner);

} // namespace TavroEngine::UI
