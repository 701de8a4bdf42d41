#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"

class Object;
class GUIState;
class Texture;
struct CachedTextMesh;
struct GUIContent;
struct GUIStyle;
struct GUIStyleState;

// Drawing a style with content: choosing one of the eight states, the
// background as nine-slice, then image and text placed in the padded rect.

void DrawGUIStyle(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                  bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
const GUIStyleState& SelectGUIStyleState(const GUIStyle& style, const GUIState& state, bool isHover,
                                         bool isActive, bool on, bool hasKeyboardFocus);
void DrawGUIStyleBackground(const GUIStyle& style, GUIState& state, const Rectf& rect,
                            const GUIStyleState& styleState);
void DrawGUIStyleContent(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                         const GUIStyleState& styleState);

// Where the image and the text go inside the content rect; imageSize comes
// back fitted. Rects that get nothing stay (0, 0, 0, 0).
struct GUIContentLayout
{
    Rectf imageRect;
    Rectf textRect;
    Vector2f totalSize;
};
GUIContentLayout LayoutImageAndText(const Rectf& contentRect, Vector2f& imageSize, const Vector2f& textSize,
                                    int32_t imagePosition, int32_t alignment, const Vector2f& contentOffset);

// The style's font, else the default font, else the built-in one (null when
// none resolves).
Object* GetGUIStyleFont(const GUIStyle& style);
Object* LoadDefaultGUIFont();
// The default font scripts set (its instance ID; 0 for none).
void SetDefaultGUIFont(int32_t fontInstanceID);
int32_t GetDefaultGUIFont();

// The live texture of an instance ID, or null.
Texture* ResolveGUITexture(int32_t instanceID);

// The cached text of a content under a style (rect: the style's outer rect,
// the padding is removed here); null without the text module, or for wrapped
// text of a style that shows the image only. The measuring variant colours it
// GUI colour x content colour x normal text colour.
CachedTextMesh* GetGUIStyleTextGenerator(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                         const ColorRGBA& color);
CachedTextMesh* GetGUIStyleMeasuringGenerator(const GUIStyle& style, const Rectf& rect,
                                              const GUIContent& content);
// Draws a cached text through the GUI text material, placed in the rect.
void DrawGUIText(const GUIStyle& style, const Rectf& rect, CachedTextMesh& text, const ColorRGBAf& color);

// Draws a texture through the GUI texture material with nine-slice borders
// (left, right, top, bottom); the colour is clamped into 8-bit RGBA.
void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBAf& color, int left, int right,
                           int top, int bottom);

// Measuring (22.145): sizes of a content under a style.
Vector2f CalcGUIStyleSize(const GUIStyle& style, const GUIContent& content,
                          const Vector2f& constraints = Vector2f(0.0f, 0.0f));
float CalcGUIStyleHeight(const GUIStyle& style, const GUIContent& content, float width);
void CalcGUIStyleMinMaxWidth(const GUIStyle& style, const GUIContent& content, float& minWidth,
                             float& maxWidth);
float GetGUIStyleLineHeight(const GUIStyle& style);

// Text editing (22.145). Caret positions and character indices come from
// the text module's generator; without one a caret sits at (0, 0), the index
// is 0 and nothing fits.
Vector2f GetGUIStyleCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                        int32_t index);
int32_t GetGUIStyleCursorStringIndex(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                     const Vector2f& point);
int32_t GetGUIStyleCharactersThatFit(const GUIStyle& style, const char* utf8, float width);
void DrawGUIStyleCursor(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                        int32_t index, const ColorRGBAf& color);
void DrawGUIStyleWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& rect,
                                   const GUIContent& content, bool isHover, bool isActive, bool on,
                                   bool hasKeyboardFocus, int32_t firstIndex, int32_t secondIndex,
                                   const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor,
                                   bool composition);
