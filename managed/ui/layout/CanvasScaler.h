/*
 * Holds the settings behind the canvas scale together with the engine hooks and virtual steps that
 * act on them. Most setters store their value and do nothing more, with no dirty mark or rebuild
 * request, so a change shows when the scale is next worked out and not at the call. The setters
 * for the scale factor and the reference resolution are defined out of line instead. The Canvas is
 * held by plain pointer beside the settings.
 */
#pragma once
// Chooses the root canvas's scale factor and reference pixels per unit each
// frame: a fixed factor, one that follows the screen against a reference
// resolution, or one that keeps a physical size from the screen's density.
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "managed/ui/eventsystem/UIComponentBase.h"

namespace TavroEngine
{
// A forward declaration is enough because this header holds just a pointer; a source file that
// calls into Canvas has to include its full header.
class Canvas;
}

namespace TavroEngine::UI
{

enum class CanvasScaleMode : int32_t
{
    FixedPixelSize = 0,
    ScaleWithScreen = 1,
    FixedPhysicalSize = 2,
};
PRAVIK_ENUM(CanvasScaleMode);

enum class ScreenMatchMode : int32_t
{
    BlendWidthAndHeight = 0,
    ExpandCanvas = 1,
    ShrinkCanvas = 2,
};
PRAVIK_ENUM(ScreenMatchMode);

enum class PhysicalUnit : int32_t
{
    Centimeters = 0,
    Millimeters = 1,
    Inches = 2,
    Points = 3,
    Picas = 4,
};
PRAVIK_ENUM(PhysicalUnit);

class CanvasScaler : public EventSystems::UIComponentBase
{
    PRAVIK_OBJECT(CanvasScaler, EventSystems::UIComponentBase)
public:
    void Ctor();

    CanvasScaleMode get_scaleMode() { return m_UiScaleMode; }
    void set_scaleMode(CanvasScaleMode value) { m_UiScaleMode = value; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() { return m_ScaleFactor; }
    void set_scaleFactor(float value);
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    void set_referenceResolution(Vector2 value);
    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
    // Stored exactly as given: no clamp is applied here, so code that reads the field cannot take
    // a range for granted from this setter.
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    PhysicalUnit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(PhysicalUnit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    void Update();

    // Each step is virtual on its own, so a subclass can replace the rule of one mode and keep the
    // others.
    virtual void ApplyScale();
    virtual void ApplyWorldCanvas();
    virtual void ApplyFixedPixelSize();
    virtual void ApplyScaleWithScreen();
    virtual void ApplyFixedPhysicalSize();

    void SetCanvasScaleFactor(float value);
    void SetCanvasReferencePixelsPerUnit(float value);

    // These fields have no initializers, and Ctor is an ordinary method, not a C++ constructor, so
    // a new field also needs its starting value set explicitly.
    CanvasScaleMode m_UiScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    Vector2 m_ReferenceResolution;
    ScreenMatchMode m_ScreenMatchMode;
    float m_MatchWidthOrHeight;
    PhysicalUnit m_PhysicalUnit;
    float m_FallbackScreenDPI;
    float m_DefaultSpriteDPI;
    float m_DynamicPixelsPerUnit;
    Canvas* m_Canvas;
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;
};

} // namespace TavroEngine::UI
