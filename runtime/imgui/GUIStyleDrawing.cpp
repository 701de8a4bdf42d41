/*
 * Turns a style, a rect and a content into draw calls on the graphics device, and into the sizes
 * that layout code asks for. A draw snaps the rect to whole pixels, picks one of the style's
 * states, paints its background and then lays out image and text inside the padding; pictures and
 * plain fills end in one nine-slice routine, text in a mesh draw. Measuring, caret placement and
 * hit testing request their text through the same generator as drawing, so wrapping and padding
 * agree between them. The drawing steps share the GUI clip rect, and a step that narrows it puts
 * the visible rect back before it ends. Colours and scale for measuring come from the current
 * display's GUI state, so that display must be on top of the stack when sizes are asked for.
 */
#include "runtime/imgui/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/imgui/GUIClipState.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIMaterials.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextRenderingModule.h"

namespace
{

// Both fonts are held as instance IDs, with 0 for none, and looked up again at each use, so a font
// destroyed in between shows up as null rather than as a dangling pointer.
int32_t g_DefaultFont = 0;
int32_t g_BuiltinFont = 0;

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// An ID that no longer resolves counts as no background. State selection rests on this test, so
// destroying a hover texture makes the style fall back to another look.
bool HasBackground(const GUIStyleState& state)
{
    return state.m_Background.m_InstanceID != 0 &&
           InstanceIDToObject(state.m_Background.m_InstanceID) != nullptr;
}

// Halves go up on both sides of zero: 2.5 gives 3 and -0.5 gives 0, where std::round would give
// -1. Rounding therefore behaves the same for rects scrolled to negative coordinates.
float Snap(float value)
{
    return std::floor(value + 0.5f);
}

// A missing image or one that isn't a texture measures zero, which the size calculations read as
// "no image".
Vector2f ImageSizeOf(const GUIContent& content)
{
    Texture* image = ResolveGUITexture(content.image);
    return image != nullptr ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()))
                            : Vector2f(0.0f, 0.0f);
}

// Rects that don't meet give a zero extent, not a negative one: x 0..10 against x 20..25 yields x0
// = 20, x1 = 10 and a width of 0. DrawGUIStyleContent compares with exactly 0 and depends on this.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    float x0 = std::max(a.x, b.x);
    float y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width);
    float y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Share of the free space placed before the content, indexed by alignment in rows of three from
// the top left. Alignment 5 reads 1.0 and 0.5: flush right, centred vertically.
const float kAlignX[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
const float kAlignY[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};

constexpr float kGUITabSize = 16.0f;
constexpr int32_t kGUIHorizontalAlignment = 3;

// The box text is wrapped in and the one handed to the cursor queries. Both must come from here,
// or a caret would be computed for another line layout than the one drawn.
Rectf PaddedRect(const GUIStyle& style, const Rectf& rect)
{
    const RectOffsetRecord& padding = style.m_Padding;
    return Rectf(rect.x + float(padding.left), rect.y + float(padding.top),
                 rect.width - float(padding.left) - float(padding.right),
                 rect.height - float(padding.top) - float(padding.bottom));
}

// The lookup returns a plain object; one that isn't a font becomes null here, and the line height
// is then 0.
TextRenderingPrivate::Font* StyleFont(const GUIStyle& style)
{
    return dynamic_object_cast<TextRenderingPrivate::Font>(GetGUIStyleFont(style));
}

// A cached text of the style's font and layout options; null without the
// text module.
CachedTextMesh* RequestGUIText(const GUIStyle& style, const std::u16string& text, float wrapWidth,
                               const ColorRGBA& color)
{
    TextRendering::ITextRendering* module = GetTextRendering();
    if (module == nullptr)
        return nullptr;
    // Both character types are 16 bits wide, so the units are passed as they are, with the length
    // counted in units and not in characters. A wrap width of 0 stands for unwrapped text.
    return module->GetGenerator(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()),
                                StyleFont(style), style.m_Alignment, kGUIHorizontalAlignment,
                                style.m_RichText, true, color, style.m_FontSize, wrapWidth, kGUITabSize, 1.0f,
                                GetGUIState().pixelsPerPoint, style.m_FontStyle);
}

// The colour a style measures its text with: GUI colour x content colour x
// normal text colour, alpha halved while the GUI is disabled.
ColorRGBA MeasuringColor(const GUIStyle& style)
{
    // The state is fetched here because the size functions have no state parameter. The product
    // must follow the text colour in DrawGUIStyleContent, which applies the same factors and the
    // same halving.
    GUIState& state = GetGUIState();
    ColorRGBAf color = ColorRGBAf(state.color.r * state.contentColor.r * style.m_Normal.m_TextColor.r,
                                  state.color.g * state.contentColor.g * style.m_Normal.m_TextColor.g,
                                  state.color.b * state.contentColor.b * style.m_Normal.m_TextColor.b,
                                  state.color.a * state.contentColor.a * style.m_Normal.m_TextColor.a);
    if (state.enabled == 0)
        color.a *= 0.5f;
    return ColorRGBA(color);
}

Vector2f TextSizeOf(const CachedTextMesh* mesh)
{
    return mesh != nullptr ? Vector2f(mesh->bounds.width, mesh->bounds.height) : Vector2f(0.0f, 0.0f);
}
} // namespace

// Works out how wide a line may be and requests the text. For a wrapping style with the image
// beside the text, the image's share comes off first: a 200x20 box with a 64x32 image scales it by
// min(20/32, 200/64) = 0.625 to 40 wide, leaving 160 for the text.
CachedTextMesh* GetGUIStyleTextGenerator(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                         const ColorRGBA& color)
{
    const Rectf c = PaddedRect(style, rect);
    float wrapWidth = 0.0f;
    if (style.m_WordWrap)
    {
        // An image-only style has no text to wrap. Callers take the null as text of zero size.
        if (style.m_ImagePosition == 2)
            return nullptr;
        wrapWidth = c.width;
        if (style.m_ImagePosition == 0)
            if (Texture* image = ResolveGUITexture(content.image))
            {
                const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
                // The test keeps the divisions below away from zero. The text's width isn't known
                // yet, so the scale is taken from the whole box; LayoutImageAndText repeats it
                // later with the measured width taken off. The clamp to 1 means an image is never
                // counted wider than its own pixels.
                if (iw > 0.0f && ih > 0.0f)
                    wrapWidth -= Snap(iw * std::clamp(std::min(c.height / ih, c.width / iw), 0.0f, 1.0f));
            }
    }
    return RequestGUIText(style, content.text, wrapWidth, color);
}

CachedTextMesh* GetGUIStyleMeasuringGenerator(const GUIStyle& style, const Rectf& rect,
                                              const GUIContent& content)
{
    return GetGUIStyleTextGenerator(style, rect, content, MeasuringColor(style));
}

// Places the mesh by moving the view matrix, since its vertices don't hold the position of the
// control. Without a material, a mesh or a device nothing is drawn.
void DrawGUIText(const GUIStyle& style, const Rectf& rect, CachedTextMesh& text, const ColorRGBAf& color)
{
    Material* material = GetGUITextMaterial();
    if (material == nullptr || text.mesh == nullptr || !GfxDeviceExists())
        return;
    static int32_t s_Color = FastPropertyName::kNotInitialized;
    if (s_Color == FastPropertyName::kNotInitialized)
        FastPropertyName::Init(s_Color, "_Color");
    // The material isn't tied to a style, so colour and font texture are set anew before each text
    // is drawn, and ahead of SetPass, which applies them.
    material->SetColor(s_Color, color);
    if (TextRenderingPrivate::Font* font = StyleFont(style))
        if (Texture* texture = ResolveGUITexture(font->GetTexture()))
            material->SetTexture(GetMainTexPropertyID(), texture);

    GfxDevice& device = GetGfxDevice();
    // Both matrices are put back at the end. The quads of DrawGUITextureClipped are given in GUI
    // coordinates and would be shifted by this text's offset if the view stayed moved.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Vector2f offset = text.GetTextOffset(rect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view);
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        const VertexChannelsInfo* channels = material->SetPass(pass, GetPassApplyContext());
        // A mesh that reports no submeshes is still drawn once, as submesh 0.
        const int subMeshes = std::max(1, int(text.mesh->GetSubMeshCount()));
        for (int subMesh = 0; subMesh < subMeshes; ++subMesh)
            DrawMeshWithChannels(channels, *text.mesh, subMesh, nullptr);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Returns null for 0, for a destroyed object and for an object of another type, so callers need a
// single null test.
Texture* ResolveGUITexture(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_object_cast<Texture>(InstanceIDToObject(instanceID));
}

// The ID is stored unchecked. 0 clears the default, and an ID that doesn't resolve is passed over
// in GetGUIStyleFont.
void SetDefaultGUIFont(int32_t fontInstanceID)
{
    g_DefaultFont = fontInstanceID;
}

int32_t GetDefaultGUIFont()
{
    return g_DefaultFont;
}

// Loads the built-in font on first use and again if the cached object has gone. A failed load
// resets the ID to 0, so the next call tries again and logs again.
Object* LoadDefaultGUIFont()
{
    Object* font = g_BuiltinFont != 0 ? InstanceIDToObject(g_BuiltinFont) : nullptr;
    if (font == nullptr)
    {
        font = GetBuiltinResourceManager().GetResource(ClassID::kFont, "Arial.ttf");
        g_BuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    }
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

// Tries the style's own font, then the default set by SetDefaultGUIFont, then the built-in one. A
// set but unresolvable ID falls through to the next step instead of failing.
Object* GetGUIStyleFont(const GUIStyle& style)
{
    if (style.m_Font.m_InstanceID != 0)
        if (Object* font = InstanceIDToObject(style.m_Font.m_InstanceID))
            return font;
    if (g_DefaultFont != 0)
        if (Object* font = InstanceIDToObject(g_DefaultFont))
            return font;
    return LoadDefaultGUIFont();
}

// Later tests override earlier ones, so active beats focused and focused beats hover. A hover,
// active or focused state without a background isn't eligible, which means that its text colour is
// ignored too. A hovered, focused and pressed control shows the active look if that has a
// background, otherwise the focused one.
const GUIStyleState& SelectGUIStyleState(const GUIStyle& style, const GUIState& state, bool isHover,
                                         bool isActive, bool on, bool hasKeyboardFocus)
{
    // The cast is there to call State() on a const style; the results are only read.
    GUIStyle& s = const_cast<GUIStyle&>(style);
    // States 0 to 3 are normal, hover, active and focused, and 4 to 7 the same four for a control
    // that is on. Hover while on is therefore state 5.
    const int base = on ? 4 : 0;
    const GUIStyleState& normal = s.State(base + 0);
    const GUIStyleState& hover = s.State(base + 1);
    const GUIStyleState& active = s.State(base + 2);
    const GUIStyleState& focused = s.State(base + 3);

    const GUIStyleState* chosen = isHover && HasBackground(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        // Focus without a focused background borrows the hover look, even when the mouse is
        // elsewhere.
        if (HasBackground(focused))
            chosen = &focused;
        else if (HasBackground(hover))
            chosen = &hover;
    }
    // Active also needs hover, so dragging off a pressed control takes the pressed look away while
    // the button is still held.
    if (isHover && isActive && HasBackground(active))
        chosen = &active;

    if (!on)
    {
        if (state.enabled == 0 || chosen == nullptr)
            chosen = &normal;
        return HasBackground(*chosen) ? *chosen : s.m_Normal;
    }
    // Disabled overrides whatever was chosen above. If the on-normal state has no background
    // either, the plain normal state is returned, so a style without "on" pictures looks the same
    // on and off.
    if (state.enabled == 0 || chosen == nullptr || !HasBackground(*chosen))
        chosen = &normal; // on-normal
    return HasBackground(*chosen) ? *chosen : s.m_Normal;
}

// Draws one control, background first so that image and text lie over it.
void DrawGUIStyle(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                  bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // A nonzero fixed size replaces the size of the rect; the position stays that of the rect.
    const float w = style.m_FixedWidth != 0.0f ? style.m_FixedWidth : rect.width;
    const float h = style.m_FixedHeight != 0.0f ? style.m_FixedHeight : rect.height;
    const float x = Snap(rect.x);
    const float y = Snap(rect.y);
    // The size is the distance between the snapped edges, not the snapped size. At x = 10.4 with
    // width 20.3 the edges are 10 and 31, so the width is 21; a neighbour starting at 30.7 also
    // snaps to 31, leaving neither gap nor overlap.
    const Rectf snapped(x, y, Snap(rect.x + w) - x, Snap(rect.y + h) - y);

    // Rows wholly above or below the visible area draw nothing, background included.
    const Rectf& visible = state.clipState.GetVisibleRect();
    // The comparisons are strict, so a row that just touches the visible area is still drawn. Only
    // y is tested; sideways the clip rect does the work.
    if (Snap(rect.y + h) < visible.y || y > visible.y + visible.height)
        return;
    // Masking hover also takes away the active look, which needs hover. The focused look is not
    // affected.
    const GUIStyleState& chosen = SelectGUIStyleState(
        style, state, isHover && state.sharedState->hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawGUIStyleBackground(style, state, snapped, chosen);
    DrawGUIStyleContent(style, state, snapped, content, chosen);
}

void DrawGUIStyleBackground(const GUIStyle& style, GUIState& state, const Rectf& rect,
                            const GUIStyleState& styleState)
{
    // Set ahead of the texture test, so the visible rect is the clip on return whether or not
    // there was a background.
    SetGUIClipRect(state.clipState.GetVisibleRect());
    Texture* background = ResolveGUITexture(styleState.m_Background.m_InstanceID);
    if (background == nullptr)
        return;
    ColorRGBAf color = Multiply(state.color, state.backgroundColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    // Overflow grows the picture outwards, for shadows or glows, without moving the content. A
    // rect at x = 10, 100 wide, with overflow 3 left and 4 right is painted from x = 7 with a
    // width of 107.
    const RectOffsetRecord& overflow = style.m_Overflow;
    const Rectf grown(rect.x - float(overflow.left), rect.y - float(overflow.top),
                      rect.width + float(overflow.left) + float(overflow.right),
                      rect.height + float(overflow.top) + float(overflow.bottom));
    const RectOffsetRecord& border = style.m_Border;
    DrawGUITextureClipped(grown, background, color, border.left, border.right, border.top, border.bottom);
}

// Measures the text, fits the image around it, sets the clip and draws both. The caller passes the
// state it chose for the background, so text colour and background come from the same one.
void DrawGUIStyleContent(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                         const GUIStyleState& styleState)
{
    // The background colour plays no part here. The image takes the GUI and content tint alone;
    // the text is also multiplied by the colour of its style state.
    ColorRGBAf imageColor = Multiply(state.color, state.contentColor);
    ColorRGBAf textColor = Multiply(styleState.m_TextColor, imageColor);
    if (state.enabled == 0)
    {
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    // Without the text module the content is its image alone.
    CachedTextMesh* text = nullptr;
    // The text has to exist before the layout, because its size decides how much room the image
    // gets.
    if (style.m_ImagePosition != 2 && !content.text.empty())
        text = GetGUIStyleTextGenerator(style, rect, content, ColorRGBA(textColor));
    const Vector2f textSize = TextSizeOf(text);
    Vector2f imageSize(0.0f, 0.0f);
    Texture* image = ResolveGUITexture(content.image);
    if (image != nullptr && style.m_ImagePosition != 3)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
    const RectOffsetRecord& padding = style.m_Padding;
    const Rectf contentRect(rect.x + float(padding.left), rect.y + float(padding.top),
                            rect.width - float(padding.left) - float(padding.right),
                            rect.height - float(padding.top) - float(padding.bottom));
    const GUIContentLayout layout = LayoutImageAndText(
        contentRect, imageSize, textSize, style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset);
    const Rectf& visible = state.clipState.GetVisibleRect();
    bool clipped = false;
    // A narrower clip is set only when the content is larger than the padded rect in some
    // direction. Content that fits uses the visible rect, so a content offset may carry it into
    // the padding without being cut.
    if (style.m_TextClipping != 0 &&
        (layout.totalSize.x > contentRect.width || layout.totalSize.y > contentRect.height))
    {
        // The clip window follows the content offset and the clip offset, while the layout moves
        // the content by the content offset alone. The clip offset thus shifts the window over the
        // text.
        Rectf moved(contentRect.x + style.m_ContentOffset.x + style.m_ClipOffset.x,
                    contentRect.y + style.m_ContentOffset.y + style.m_ClipOffset.y, contentRect.width,
                    contentRect.height);
        Rectf clip = Intersect(moved, visible);
        // Leaves before the clip rect has been changed, so there is nothing to put back.
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipRect(clip);
        clipped = true;
    }
    else
        SetGUIClipRect(visible);
    // LayoutImageAndText fills a rect only for a part with positive width; this test and the one
    // below rely on the other rect staying at zero width.
    if (text != nullptr && layout.textRect.width != 0.0f)
        DrawGUIText(style, layout.textRect, *text, textColor);
    if (image != nullptr && layout.imageRect.width != 0.0f)
        DrawGUITextureClipped(layout.imageRect, image, imageColor, 0, 0, 0, 0);
    // What is drawn next expects the visible rect, not this control's narrowed one.
    if (clipped)
        SetGUIClipRect(visible);
}

// Shrinks the image to the room available, forms one block of image and text, aligns that block in
// c and places the two parts in it. Position 0 puts the image left of the text, 1 above it, 2
// shows the image alone and 3 the text alone.
GUIContentLayout LayoutImageAndText(const Rectf& c, Vector2f& imageSize, const Vector2f& textSize,
                                    int32_t imagePosition, int32_t alignment, const Vector2f& offset)
{
    GUIContentLayout layout;
    // These are references, so the scaled size is written back to the caller's imageSize.
    float& iw = imageSize.x;
    float& ih = imageSize.y;
    const float tw = textSize.x;
    const float th = textSize.y;
    if (iw > 0.0f)
    {
        // The text keeps its size and the image gets what is left, never enlarged. In a 100x20 box
        // with text 90 wide, a 32x32 image scales by min(20/32, 10/32) = 0.3125 to 10x10. Text
        // wider than the box makes the factor negative; the clamp turns that into 0 and the image
        // disappears.
        float f = 1.0f;
        if (imagePosition == 0)
            f = std::clamp(std::min(c.height / ih, (c.width - tw) / iw), 0.0f, 1.0f);
        else if (imagePosition == 1)
            f = std::clamp(std::min(c.width / iw, (c.height - th) / ih), 0.0f, 1.0f);
        else if (imagePosition == 2)
            f = std::min(std::min(c.width / iw, c.height / ih), 1.0f);
        iw = Snap(iw * f);
        ih = Snap(ih * f);
    }
    Vector2f total;
    switch (imagePosition)
    {
    case 0:
        total = Vector2f(iw + tw, std::max(ih, th));
        break;
    case 1:
        total = Vector2f(std::max(iw, tw), ih + th);
        break;
    case 2:
        total = Vector2f(iw, ih);
        break;
    case 3:
        total = Vector2f(tw, th);
        break;
    default:
        // An unknown position reports an empty block with neither rect filled, so nothing is
        // drawn.
        layout.totalSize = Vector2f(0.0f, 0.0f);
        return layout;
    }
    layout.totalSize = total;
    // An alignment outside the tables is treated as top left.
    const bool known = alignment >= 0 && alignment < 9;
    const float hx = known ? kAlignX[alignment] : 0.0f;
    const float vy = known ? kAlignY[alignment] : 0.0f;
    // Free space may be negative: a block 130 wide in a box of 100 starts at -15 when centred and
    // at -30 when aligned right, so it sticks out on both sides or on the left.
    const float x0 = Snap(c.x + hx * (c.width - total.x) + offset.x);
    const float y0 = Snap(c.y + vy * (c.height - total.y) + offset.y);
    switch (imagePosition)
    {
    case 0:
        if (iw > 0.0f)
            layout.imageRect = Rectf(x0, y0 + (total.y - ih) * 0.5f, iw, ih);
        // The text starts one pixel after the image: with x0 = 10 and a 16 wide image it begins at
        // 27. That pixel is not part of totalSize. Without an image the text starts at x0.
        if (tw > 0.0f)
            layout.textRect = Rectf(iw > 0.0f ? x0 + iw + 1.0f : x0, y0 + (total.y - th) * 0.5f, tw, th);
        break;
    // Alignment moves the block as a whole; inside it the narrower of the two parts is centred,
    // also in a style aligned left or right.
    case 1:
        if (iw > 0.0f)
            layout.imageRect = Rectf(Snap(x0 + (total.x - iw) * 0.5f), y0, iw, ih);
        if (tw > 0.0f)
            layout.textRect = Rectf(Snap(x0 + (total.x - tw) * 0.5f), y0 + ih, tw, th);
        break;
    case 2:
        if (iw > 0.0f)
            layout.imageRect = Rectf(Snap(x0 + (total.x - iw) * 0.5f), y0, iw, ih);
        break;
    default:
        if (tw > 0.0f)
            layout.textRect = Rectf(x0, y0, tw, th);
        break;
    }
    return layout;
}

// Draws a texture as up to nine quads per material pass. Borders are in texels, and passing four
// zeros gives a plain stretched quad.
void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBAf& color, int left, int right,
                           int top, int bottom)
{
    Material* material = GetGUITextureMaterial();
    if (texture == nullptr || material == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    material->SetTexture(GetMainTexPropertyID(), texture);
    // Rounds each channel to one of 256 levels after clamping: 0.5 becomes 128/255, and a tint
    // above 1 is cut to 1.
    auto channel = [](float value) { return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    const float r = channel(color.r), g = channel(color.g), b = channel(color.b), a = channel(color.a);

    const float tw = float(texture->GetDataWidth());
    const float th = float(texture->GetDataHeight());
    // Nine-slice: the border columns and rows keep their texel size, the
    // middle ones stretch. Texture v runs upwards, GUI y downwards.
    const float xs[4] = {rect.x, rect.x + float(left), rect.x + rect.width - float(right),
                         rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + float(top), rect.y + rect.height - float(bottom),
                         rect.y + rect.height};
    // Borders become fractions of the texture. With a width of 64 and borders of 8 the cuts lie at
    // 0.125 and 0.875, so a rect 100 wide gets columns of 8, 84 and 8. A texture of zero size
    // skips the division.
    const float us[4] = {0.0f, tw > 0.0f ? float(left) / tw : 0.0f,
                         tw > 0.0f ? 1.0f - float(right) / tw : 1.0f, 1.0f};
    const float vs[4] = {1.0f, th > 0.0f ? 1.0f - float(top) / th : 1.0f,
                         th > 0.0f ? float(bottom) / th : 0.0f, 0.0f};
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        const VertexChannelsInfo* channels = material->SetPass(pass, GetPassApplyContext());
        device.ImmediateBegin(kPrimitiveQuads, channels);
        device.ImmediateColor(r, g, b, a);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // Drops empty and inverted cells. With zero borders only the middle cell is left;
                // when the borders are wider than the rect, the middle column inverts and is left
                // out.
                if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                    continue;
                // Corners go top left, bottom left, bottom right, top right, with the texture
                // coordinate set before the vertex it belongs to.
                device.ImmediateTexCoordAll(us[column], vs[row], 0.0f);
                device.ImmediateVertex(xs[column], ys[row], 0.0f);
                device.ImmediateTexCoordAll(us[column], vs[row + 1], 0.0f);
                device.ImmediateVertex(xs[column], ys[row + 1], 0.0f);
                device.ImmediateTexCoordAll(us[column + 1], vs[row + 1], 0.0f);
                device.ImmediateVertex(xs[column + 1], ys[row + 1], 0.0f);
                device.ImmediateTexCoordAll(us[column + 1], vs[row], 0.0f);
                device.ImmediateVertex(xs[column + 1], ys[row], 0.0f);
            }
        device.ImmediateEnd();
    }
}

float GetGUIStyleLineHeight(const GUIStyle& style)
{
    TextRenderingPrivate::Font* font = StyleFont(style);
    if (font == nullptr)
        return 0.0f;
    // The spacing is stored for the font's own size and scales with the style's: spacing 18 at
    // size 16 gives 36 at size 32. Sizes above 500 count as 500. If either size is 0 the spacing
    // is used unscaled.
    if (style.m_FontSize != 0 && font->m_FontSize != 0)
        return float(std::min(style.m_FontSize, 500)) * font->m_LineSpacing / float(font->m_FontSize);
    return font->m_LineSpacing;
}

// Gives the size a control needs, padding included. A constraint of 0 or less means no limit in
// that direction; only the image is shrunk to meet one, the text is not.
Vector2f CalcGUIStyleSize(const GUIStyle& style, const GUIContent& content, const Vector2f& constraints)
{
    if (style.m_FixedWidth != 0.0f && style.m_FixedHeight != 0.0f)
        return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
    const Vector2f textSize =
        !content.text.empty() && style.m_ImagePosition != 2
            ? TextSizeOf(GetGUIStyleMeasuringGenerator(style, Rectf(0.0f, 0.0f, 0.0f, 0.0f), content))
            : Vector2f(0.0f, 0.0f);
    const float tw = textSize.x;
    const float th = textSize.y;
    Vector2f image = style.m_ImagePosition != 3 ? ImageSizeOf(content) : Vector2f(0.0f, 0.0f);
    float iw = image.x;
    float ih = image.y;
    const float cw = constraints.x;
    const float ch = constraints.y;
    Vector2f size;
    switch (style.m_ImagePosition)
    {
    case 0:
        if (iw > 0.0f)
        {
            if (ch > 0.0f && ih > ch)
            {
                if (cw > 0.0f && tw + iw > cw)
                {
                    // Both limits are exceeded, so the tighter ratio decides. With limits 100x20,
                    // text 40 wide and an image of 64x32, the ratios are 0.625 and 1.5625; height
                    // wins, the image becomes 40x20 and the content 80x20.
                    float rh = ch / ih;
                    float rw = cw / iw;
                    if (rh < rw)
                    {
                        iw = iw * rh;
                        ih = ch;
                    }
                    else
                    {
                        float narrowed = cw - tw;
                        ih = ih * narrowed / iw;
                        iw = narrowed;
                    }
                }
                else
                {
                    iw = iw * ch / ih;
                    ih = ch;
                }
            }
            else if (cw > 0.0f && tw + iw > cw)
            {
                float narrowed = cw - tw;
                // The height is scaled before the width is overwritten, since it divides by the
                // old width. With a limit of 100, text 60 wide and an image of 80x40, 40 remain
                // for the image and its height becomes 20.
                ih = ih * narrowed / iw;
                iw = narrowed;
            }
        }
        size = Vector2f(tw + iw, std::max(th, ih));
        break;
    case 1:
        if (ih > 0.0f)
        {
            if (ch > 0.0f && th + ih > ch)
            {
                if (cw > 0.0f && iw > cw)
                {
                    float rh = ch / ih;
                    float rw = cw / iw;
                    if (rh < rw)
                    {
                        iw = iw * (ch - th) / ih;
                        ih = ch - th;
                    }
                    else
                    {
                        ih = ih * cw / iw;
                        iw = cw;
                    }
                }
                else
                {
                    // The image gets the height left by the text, and its width is scaled first
                    // while the old height is still there. A limit of 50 with text 10 high turns
                    // an 80x80 image into 40x40.
                    iw = iw * (ch - th) / ih;
                    ih = ch - th;
                }
            }
            else if (cw > 0.0f && tw > cw)
                iw = cw;
        }
        size = Vector2f(std::max(tw, iw), th + ih);
        break;
    case 2:
        size = Vector2f(iw, ih);
        break;
    case 3:
        size = Vector2f(tw, th);
        break;
    default:
        size = Vector2f(0.0f, 0.0f);
        break;
    }
    // Empty content still takes one line, so an empty text field doesn't collapse to its padding.
    if (style.m_ImagePosition != 2 && content.image == 0 && content.text.empty())
        size.y = GetGUIStyleLineHeight(style);
    const RectOffsetRecord& padding = style.m_Padding;
    size.x += float(padding.left) + float(padding.right);
    size.y += float(padding.top) + float(padding.bottom);
    // Applied after the padding, so a fixed width is the outer width: 80 stays 80 whatever the
    // padding.
    if (style.m_FixedWidth != 0.0f)
        size.x = style.m_FixedWidth;
    if (style.m_FixedHeight != 0.0f)
        size.y = style.m_FixedHeight;
    return size;
}

// Gives the outer height at a given outer width, which is what a wrapping text needs. The image
// counts with its full pixel height, not scaled to the width.
float CalcGUIStyleHeight(const GUIStyle& style, const GUIContent& content, float width)
{
    if (style.m_FixedHeight != 0.0f)
        return style.m_FixedHeight;
    const float ih = ImageSizeOf(content).y;
    // The height isn't known yet, so a tall rect is passed. It matters only for a wrapping style
    // with the image beside the text, where a low rect would shrink the image and leave the text
    // too much width.
    const float th =
        TextSizeOf(GetGUIStyleMeasuringGenerator(style, Rectf(0.0f, 0.0f, width, 1000.0f), content)).y;
    float height = 0.0f;
    switch (style.m_ImagePosition)
    {
    case 0:
        height = std::max(th, ih);
        break;
    case 1:
        height = ih + th;
        break;
    case 2:
        height = ih;
        break;
    case 3:
        height = th;
        break;
    default:
        break;
    }
    return height + float(style.m_Padding.top) + float(style.m_Padding.bottom);
}

// Gives the range of widths a layout may choose from, padding included.
void CalcGUIStyleMinMaxWidth(const GUIStyle& style, const GUIContent& content, float& minWidth,
                             float& maxWidth)
{
    if (style.m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = style.m_FixedWidth;
        return;
    }
    // Without the text module both outputs keep the values the caller put in them.
    if (GetTextRendering() == nullptr)
        return;
    // Asked for with wrap width 0 even for a wrapping style, because the maximum is the width of
    // the unwrapped text.
    const float maxText =
        TextSizeOf(RequestGUIText(style, content.text, 0.0f, ColorRGBA(255, 255, 255, 255))).x;
    // A wrapping text may be squeezed to 32, or to its own width if that is less: 200 gives a
    // range of 32 to 200, while 20 gives 20 for both.
    float minText = style.m_WordWrap ? std::min(maxText, 32.0f) : maxText;
    minWidth = minText;
    maxWidth = maxText;
    const float iw = ImageSizeOf(content).x;
    if (iw > 0.0f)
    {
        // An image alone replaces the text widths, one above the text sets a lower bound, and one
        // beside it is added. A wrapping text of 200 with an image 16 wide beside it and padding
        // of 4 on both sides ranges from 56 to 224.
        if (style.m_ImagePosition == 2)
            minWidth = maxWidth = iw;
        else if (style.m_ImagePosition == 1)
        {
            minWidth = std::max(minWidth, iw);
            maxWidth = std::max(maxWidth, iw);
        }
        else if (style.m_ImagePosition == 0)
        {
            minWidth += iw;
            maxWidth += iw;
        }
    }
    const float horizontal = float(style.m_Padding.left) + float(style.m_Padding.right);
    minWidth += horizontal;
    maxWidth += horizontal;
}

namespace
{
// Must give the same rect as PaddedRect, which the cursor positions are computed in.
Rectf ContentRectOf(const GUIStyle& style, const Rectf& rect)
{
    const RectOffsetRecord& padding = style.m_Padding;
    return Rectf(rect.x + float(padding.left), rect.y + float(padding.top),
                 rect.width - float(padding.left) - float(padding.right),
                 rect.height - float(padding.top) - float(padding.bottom));
}

// A plain fill goes through the textured path; white texels let the tint come out as the colour
// itself. The clip rect in force applies.
void DrawWhite(const Rectf& rect, const ColorRGBAf& color)
{
    DrawGUITextureClipped(rect, GetBuiltinWhiteTexture(), color, 0, 0, 0, 0);
}

// The drawing area of a caret, selection or composition: the content rect,
// clipped and moved by the offsets when the style clips.
Rectf EditingArea(const GUIStyle& style, const GUIState& state, const Rectf& rect)
{
    // Changes the clip rect as a side effect. A caller with a clipping style has to set the
    // visible rect again when it has finished drawing.
    const Rectf& visible = state.clipState.GetVisibleRect();
    SetGUIClipRect(visible);
    Rectf area = ContentRectOf(style, rect);
    if (style.m_TextClipping != 0)
    {
        area = Intersect(area, visible);
        area.x += style.m_ContentOffset.x + style.m_ClipOffset.x;
        area.y += style.m_ContentOffset.y + style.m_ClipOffset.y;
        SetGUIClipRect(area);
    }
    return area;
}

// Equal indices draw a caret, different ones a selection. Disabled controls show neither.
void DrawCaretOrSelection(const GUIStyle& style, GUIState& state, const Rectf& rect,
                          const GUIContent& content, int32_t first, int32_t second,
                          const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    if (state.enabled == 0)
        return;
    const Rectf area = EditingArea(style, state, rect);
    const float line = GetGUIStyleLineHeight(style);
    const Vector2f clip = style.m_ClipOffset;
    if (first == second)
    {
        // The cursor position includes the clip offset, but the text is drawn with the content
        // offset alone, so the clip offset is taken off again to line up with the glyphs.
        Vector2f p = GetGUIStyleCursorPixelPosition(style, rect, content, first) - clip;
        // A caret behind the last character that lies on the right edge moves in by one pixel: in
        // a rect from 10 to 110 it is drawn at 109 instead of just outside.
        if (first == int32_t(content.text.size()) && p.x >= rect.x + rect.width)
            p.x -= 1.0f;
        DrawWhite(Rectf(p.x, p.y, 1.0f, line), Multiply(cursorColor, state.color));
    }
    else
    {
        const ColorRGBAf color = Multiply(selectionColor, state.color);
        // A selection may run backwards, so the smaller index is taken as the start.
        const Vector2f s =
            GetGUIStyleCursorPixelPosition(style, rect, content, std::min(first, second)) - clip;
        const Vector2f e =
            GetGUIStyleCursorPixelPosition(style, rect, content, std::max(first, second)) - clip;
        // A selection over several lines is three fills: the rest of the first line, the full
        // lines between, and the start of the last. With lines of 16 from y = 0 to y = 48 the
        // middle one begins at 16 and is 32 high; for neighbouring lines its height is 0 and it
        // isn't drawn.
        if (s.y != e.y)
        {
            DrawWhite(Rectf(s.x, s.y, area.x + area.width - s.x, line), color);
            DrawWhite(Rectf(area.x, s.y + line, area.width, e.y - s.y - line), color);
            // A selection that ends at the very start of a line has nothing to mark there.
            if (e.x != area.x)
                DrawWhite(Rectf(area.x, e.y, e.x - area.x + 1.0f, line), color);
        }
        else
            DrawWhite(Rectf(s.x, s.y, e.x - s.x + 1.0f, line), color);
    }
    if (style.m_TextClipping != 0)
        SetGUIClipRect(state.clipState.GetVisibleRect());
}

// Underlines the text an input method is still composing, in the same tint as the text itself.
void DrawComposition(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                     const GUIStyleState& chosen, int32_t first, int32_t second)
{
    if (state.enabled == 0)
        return;
    const Rectf area = EditingArea(style, state, rect);
    const float line = GetGUIStyleLineHeight(style);
    const ColorRGBAf color = Multiply(Multiply(chosen.m_TextColor, state.color), state.contentColor);
    const Vector2f clip = style.m_ClipOffset;
    const Vector2f s = GetGUIStyleCursorPixelPosition(style, rect, content, std::min(first, second)) - clip;
    const Vector2f e = GetGUIStyleCursorPixelPosition(style, rect, content, std::max(first, second)) - clip;
    // At least one pixel thick, with its lower edge at 95% of the line: a line of 20 gives
    // thickness 1 at offset 18, a line of 100 gives 3 at 92.
    const float thickness = std::max(line * 0.03f, 1.0f);
    const float offset = line * 0.95f - thickness;
    float x = s.x;
    float y = s.y;
    // Underlines the lines before the last to the right edge; lines after the first begin at the
    // left edge. The small tolerance keeps a rounding difference in y from adding a line. When
    // start and end share a line the loop is skipped and the fill after it does the work.
    while (y < e.y - 0.01f)
    {
        DrawWhite(Rectf(x, y + offset, area.x + area.width - x + 1.0f, thickness), color);
        y += std::ceil(line);
        x = area.x;
    }
    DrawWhite(Rectf(x, y + offset, e.x - x + 1.0f, thickness), color);
    if (style.m_TextClipping != 0)
        SetGUIClipRect(state.clipState.GetVisibleRect());
}
} // namespace

// Returns the caret position with content and clip offsets added; the caret drawers subtract the
// clip offset again. Without a text it returns the origin, with no offsets.
Vector2f GetGUIStyleCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                        int32_t index)
{
    CachedTextMesh* text = GetGUIStyleMeasuringGenerator(style, rect, content);
    if (text == nullptr)
        return Vector2f(0.0f, 0.0f);
    return GetTextRendering()->GetCursorPosition(*text, PaddedRect(style, rect), index) +
           style.m_ContentOffset + style.m_ClipOffset;
}

// The reverse of GetGUIStyleCursorPixelPosition: the offsets added there are taken off the point
// before the lookup. Without a text the index is 0.
int32_t GetGUIStyleCursorStringIndex(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                     const Vector2f& point)
{
    CachedTextMesh* text = GetGUIStyleMeasuringGenerator(style, rect, content);
    if (text == nullptr)
        return 0;
    return GetTextRendering()->GetCursorIndexAtPoint(*text, PaddedRect(style, rect),
                                                     point - style.m_ContentOffset - style.m_ClipOffset);
}

// Decodes the UTF-8 text to 16-bit units, the form the text module takes, and asks how much fits
// inside the padding. A null text or a missing module gives 0.
int32_t GetGUIStyleCharactersThatFit(const GUIStyle& style, const char* utf8, float width)
{
    TextRendering::ITextRendering* module = GetTextRendering();
    if (module == nullptr || utf8 == nullptr)
        return 0;
    std::u16string units;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p != 0;)
    {
        uint32_t code = *p++;
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. E2 82 AC
        // has two more: the lead leaves 2, and the loop below builds 0x82 and then 0x20AC.
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (extra != 0)
            code &= 0x3Fu >> extra;
        // Stops at a byte that doesn't continue the sequence. The closing zero is such a byte, so
        // a cut-off sequence doesn't read past the end of the string.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra)
            code = (code << 6) | (*p++ & 0x3Fu);
        // Codes that don't fit in one unit become a surrogate pair: 0x1F600 less 0x10000 is
        // 0xF600, which splits into 0xD83D and 0xDE00.
        if (code >= 0x10000)
        {
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        }
        else
            units.push_back(char16_t(code));
    }
    const float padding = float(style.m_Padding.left) + float(style.m_Padding.right);
    return module->GetCharactersThatFit(StyleFont(style), reinterpret_cast<const uint16_t*>(units.data()),
                                        int32_t(units.size()), style.m_FontSize, style.m_FontStyle,
                                        width - padding);
}

// Draws a lone caret under the clip rect already in force; unlike DrawCaretOrSelection it sets
// none itself.
void DrawGUIStyleCursor(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                        int32_t index, const ColorRGBAf& color)
{
    if (state.enabled == 0)
        return;
    const Vector2f p = GetGUIStyleCursorPixelPosition(style, rect, content, index);
    DrawWhite(
        Rectf(p.x - style.m_ClipOffset.x, p.y - style.m_ClipOffset.y, 1.0f, GetGUIStyleLineHeight(style)),
        Multiply(color, state.color));
}

// Draws a text field in three layers, background, then selection or caret, then text, so that the
// glyphs stay readable over the selection.
void DrawGUIStyleWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& rect,
                                   const GUIContent& content, bool isHover, bool isActive, bool on,
                                   bool hasKeyboardFocus, int32_t firstIndex, int32_t secondIndex,
                                   const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor,
                                   bool composition)
{
    const float w = style.m_FixedWidth != 0.0f ? style.m_FixedWidth : rect.width;
    const float h = style.m_FixedHeight != 0.0f ? style.m_FixedHeight : rect.height;
    // Position and size are rounded separately here, so the width depends only on the control's
    // width and not on where it stands.
    const Rectf snapped(Snap(rect.x), Snap(rect.y), Snap(w), Snap(h));
    const GUIStyleState& chosen = SelectGUIStyleState(style, state, isHover, isActive, on, hasKeyboardFocus);
    DrawGUIStyleBackground(style, state, snapped, chosen);
    // Without keyboard focus the indices are ignored and the field looks like an ordinary control.
    if (hasKeyboardFocus)
    {
        if (composition)
        {
            DrawComposition(style, state, snapped, content, chosen, firstIndex, secondIndex);
            // Passing the second index twice selects the caret branch, so the caret stands at the
            // end of the underlined range without a selection fill.
            DrawCaretOrSelection(style, state, snapped, content, secondIndex, secondIndex, cursorColor,
                                 selectionColor);
        }
        else
            DrawCaretOrSelection(style, state, snapped, content, firstIndex, secondIndex, cursorColor,
                                 selectionColor);
    }
    DrawGUIStyleContent(style, state, snapped, content, chosen);
}
