/*
 * Works out a scale factor and a reference pixels-per-unit value for a root canvas and writes them
 * to it. OnEnable binds the canvas and applies the scale, and Update applies it again, so changed
 * settings or a resized screen are picked up by polling. ApplyScale sends world-space canvases
 * down their own path and picks the others' path by scale mode. Those paths end in two setters
 * that remember the last value written and touch the canvas only when it differs. OnDisable puts
 * back 1 and 100 through the same setters.
 */
#include "managed/ui/layout/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Screen.h"
#include "managed/ui/UiMetadata.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::EnumValue kScaleModeNames[] = {
    {"FixedPixelSize", 0}, {"ScaleWithScreen", 1}, {"FixedPhysicalSize", 2}};
const pravik::EnumValue kMatchModeNames[] = {
    {"BlendWidthAndHeight", 0}, {"ExpandCanvas", 1}, {"ShrinkCanvas", 2}};
const pravik::EnumValue kPhysicalUnitNames[] = {
    {"Centimeters", 0}, {"Millimeters", 1}, {"Inches", 2}, {"Points", 3}, {"Picas", 4}};

// Declares an attribute array that marks a field as serialized and gives it a tooltip. The macro
// is undefined after its last use below, so the name stays local to these tables.
#define TAVRO_SCALER_TOOLTIP(name, text)                                                                     \
    const pravik::AttributeDecl name[] = {                                                                   \
        PRAVIK_ATTRIBUTE(SerializeField),                                                                    \
        PRAVIK_ATTRIBUTE(TooltipTextAttribute, System::String::New(text)),                                   \
    }
TAVRO_SCALER_TOOLTIP(kScaleModeAttributes, "Determines how UI elements in the Canvas are scaled.");
TAVRO_SCALER_TOOLTIP(kReferencePpuAttributes,
                     "If a sprite has this 'Pixels Per Unit' setting, then one pixel in "
                     "the sprite will cover one unit in the UI.");
TAVRO_SCALER_TOOLTIP(kScaleFactorAttributes, "Scales all UI elements in the Canvas by this factor.");
TAVRO_SCALER_TOOLTIP(
    kReferenceResolutionAttributes,
    "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will "
    "be scaled up, and if it's smaller, the UI will be scaled down. This is done in accordance "
    "with the Screen Match Mode.");
TAVRO_SCALER_TOOLTIP(kMatchModeAttributes, "A mode used to scale the canvas area if the aspect ratio of the "
                                           "current resolution doesn't fit the reference resolution.");
// Written out rather than made with the macro because it carries a third attribute, the range 0 to
// 1. ApplyScaleWithScreen clamps to the same range, so a value set from code outside it does no
// harm to the blend.
const pravik::AttributeDecl kMatchAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(
        TooltipTextAttribute,
        System::String::New("Determines if the scaling is using the width or height as reference, or "
                            "a mix in between.")),
    PRAVIK_ATTRIBUTE(InspectorRangeAttribute, 0.0f, 1.0f),
};
TAVRO_SCALER_TOOLTIP(kPhysicalUnitAttributes, "The physical unit to specify positions and sizes in.");
TAVRO_SCALER_TOOLTIP(kFallbackDpiAttributes, "The DPI to assume if the screen DPI is not known.");
TAVRO_SCALER_TOOLTIP(
    kSpriteDpiAttributes,
    "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches "
    "the 'Reference Pixels Per Unit' setting.");
TAVRO_SCALER_TOOLTIP(kDynamicPpuAttributes,
                     "The amount of pixels per unit to use for dynamically created bitmaps "
                     "in the UI, such as Text.");
#undef TAVRO_SCALER_TOOLTIP

const pravik::AttributeDecl kScalerAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Layout/Canvas Scaler"), 101),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<Canvas>()),
};

// The last three fields are run-time state and are not serialized: the bound canvas and the two
// values last written to it.
pravik::FieldInfo kScalerFields[] = {
    PRAVIK_FIELD_ATTR(CanvasScaler, m_UiScaleMode, pravik::kFieldPrivate, kScaleModeAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_ReferencePixelsPerUnit, pravik::kFieldFamily, kReferencePpuAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_ScaleFactor, pravik::kFieldFamily, kScaleFactorAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_ReferenceResolution, pravik::kFieldFamily,
                      kReferenceResolutionAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_ScreenMatchMode, pravik::kFieldFamily, kMatchModeAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_MatchWidthOrHeight, pravik::kFieldFamily, kMatchAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_PhysicalUnit, pravik::kFieldFamily, kPhysicalUnitAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_FallbackScreenDPI, pravik::kFieldFamily, kFallbackDpiAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_DefaultSpriteDPI, pravik::kFieldFamily, kSpriteDpiAttributes),
    PRAVIK_FIELD_ATTR(CanvasScaler, m_DynamicPixelsPerUnit, pravik::kFieldFamily, kDynamicPpuAttributes),
    PRAVIK_FIELD(CanvasScaler, m_Canvas, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(CanvasScaler, m_PrevScaleFactor, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(CanvasScaler, m_PrevReferencePixelsPerUnit,
                 pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kScalerMethods[] = {
    PRAVIK_CTOR(CanvasScaler, pravik::kMethodFamily),
    PRAVIK_METHOD(CanvasScaler, get_scaleMode, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_scaleMode, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_referencePixelsPerUnit, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_referencePixelsPerUnit, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_scaleFactor, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_scaleFactor, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_referenceResolution, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_referenceResolution, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_screenMatchMode, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_screenMatchMode, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_matchWidthOrHeight, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_matchWidthOrHeight, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_physicalUnit, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_physicalUnit, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_fallbackScreenDPI, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_fallbackScreenDPI, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_defaultSpriteDPI, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_defaultSpriteDPI, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, get_dynamicPixelsPerUnit, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, set_dynamicPixelsPerUnit, kUiAccessor),
    PRAVIK_METHOD(CanvasScaler, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, Update, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, ApplyScale, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, ApplyWorldCanvas, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, ApplyFixedPixelSize, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, ApplyScaleWithScreen, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, ApplyFixedPhysicalSize, kUiHookMethod),
    PRAVIK_METHOD(CanvasScaler, SetCanvasScaleFactor, pravik::kMethodFamily),
    PRAVIK_METHOD(CanvasScaler, SetCanvasReferencePixelsPerUnit, pravik::kMethodFamily),
};

// Compared with the number that get_renderMode returns, so it has to agree with the canvas's own
// numbering.
constexpr int32_t kWorldSpace = 2;
} // namespace

PRAVIK_DEFINE_ENUM(CanvasScaleMode, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "CanvasScaleMode",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kScaleModeNames});
PRAVIK_DEFINE_ENUM(ScreenMatchMode, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "ScreenMatchMode",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kMatchModeNames});
PRAVIK_DEFINE_ENUM(PhysicalUnit, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.UI",
                                  .name = "PhysicalUnit",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kPhysicalUnitNames});
PRAVIK_DEFINE_CLASS(CanvasScaler, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.UI",
                                   .name = "CanvasScaler",
                                   .fields = kScalerFields,
                                   .methods = kScalerMethods,
                                   .attributes = kScalerAttributes});

void CanvasScaler::Ctor()
{
    EventSystems::UIComponentBase::Ctor();
    m_UiScaleMode = CanvasScaleMode::FixedPixelSize;
    m_ReferencePixelsPerUnit = 100.0f;
    m_ScaleFactor = 1.0f;
    m_ReferenceResolution = Vector2(800.0f, 600.0f);
    m_ScreenMatchMode = ScreenMatchMode::BlendWidthAndHeight;
    // At 0 the blend follows the width ratio alone.
    m_MatchWidthOrHeight = 0.0f;
    m_PhysicalUnit = PhysicalUnit::Points;
    m_FallbackScreenDPI = 96.0f;
    m_DefaultSpriteDPI = 96.0f;
    m_DynamicPixelsPerUnit = 1.0f;
    // These start at the values OnDisable puts back. With the default settings the first
    // ApplyScale works out 1 and 100, finds both equal and writes neither.
    m_PrevScaleFactor = 1.0f;
    m_PrevReferencePixelsPerUnit = 100.0f;
}

void CanvasScaler::set_scaleFactor(float value)
{
    // Zero, negative values and NaN all store 0.01, since std::max returns its first argument
    // unless the second compares greater. The canvas sees the new factor at the next ApplyScale.
    m_ScaleFactor = std::max(0.01f, value);
}

// A zero reference would divide the screen by zero; the smallest size keeps
// the component's sign so that a mirrored reference stays mirrored.
void CanvasScaler::set_referenceResolution(Vector2 value)
{
    constexpr float kMinimum = 0.00001f;
    auto guarded = [](float component)
    {
        // A component of 0 becomes 0.00001 and one of -0.000001 becomes -0.00001, while 800 passes
        // through unchanged.
        if (component > -kMinimum && component < kMinimum)
            return component < 0.0f ? -kMinimum : kMinimum;
        return component;
    };
    m_ReferenceResolution = Vector2(guarded(value.x), guarded(value.y));
}

void CanvasScaler::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    // The canvas has to be bound before ApplyScale, which returns at once without one.
    m_Canvas = GetComponent<Canvas>();
    ApplyScale();
}

void CanvasScaler::OnDisable()
{
    // Going through the setters also moves the remembered values back to 1 and 100. A later enable
    // then sees a difference and writes its scale again, which it would skip if the canvas were
    // reset directly.
    SetCanvasScaleFactor(1.0f);
    SetCanvasReferencePixelsPerUnit(100.0f);
    EventSystems::UIComponentBase::OnDisable();
}

void CanvasScaler::Update()
{
    ApplyScale();
}

void CanvasScaler::ApplyScale()
{
    // The liveness test comes first because the second test calls into the canvas. A nested canvas
    // is left alone; only a root canvas is scaled here.
    if (!Object::op_Implicit(m_Canvas) || !m_Canvas->get_isRootCanvas())
        return;
    // Tested ahead of the mode switch, so m_UiScaleMode has no effect on a world-space canvas.
    if (m_Canvas->get_renderMode() == kWorldSpace)
    {
        ApplyWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case CanvasScaleMode::FixedPixelSize:
        ApplyFixedPixelSize();
        break;
    case CanvasScaleMode::ScaleWithScreen:
        ApplyScaleWithScreen();
        break;
    case CanvasScaleMode::FixedPhysicalSize:
        ApplyFixedPhysicalSize();
        break;
    // An unknown scale mode writes nothing, and the canvas keeps the values it had.
    default:
        break;
    }
}

void CanvasScaler::ApplyWorldCanvas()
{
    // The factor comes from m_DynamicPixelsPerUnit here; m_ScaleFactor and the screen size play no
    // part.
    SetCanvasScaleFactor(m_DynamicPixelsPerUnit);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyFixedPixelSize()
{
    // Both settings are passed on as they are, so the result does not depend on screen size or
    // DPI.
    SetCanvasScaleFactor(m_ScaleFactor);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

// A match mode outside the three known ones blends, rather than leaving the
// factor undefined.
void CanvasScaler::ApplyScaleWithScreen()
{
    const float width = static_cast<float>(Screen::get_width());
    const float height = static_cast<float>(Screen::get_height());
    // Each ratio tells how many times the reference fits into the screen along one axis. A 1600 by
    // 900 screen with an 800 by 600 reference gives 2 and 1.5, the numbers used in the next two
    // cases.
    const float widthRatio = width / m_ReferenceResolution.x;
    const float heightRatio = height / m_ReferenceResolution.y;
    float factor;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::ExpandCanvas:
        // The smaller ratio, 1.5, leaves a canvas of about 1067 by 600 units, so neither side
        // falls below the reference.
        factor = std::min(widthRatio, heightRatio);
        break;
    case ScreenMatchMode::ShrinkCanvas:
        // The larger ratio, 2, leaves a canvas of 800 by 450 units, so neither side exceeds the
        // reference.
        factor = std::max(widthRatio, heightRatio);
        break;
    default:
    {
        // The logarithms blend so that halfway is the geometric mean.
        const double logWidth = std::log(static_cast<double>(widthRatio)) / std::log(2.0);
        const double logHeight = std::log(static_cast<double>(heightRatio)) / std::log(2.0);
        // A match of 0 gives the width ratio and 1 the height ratio. With ratios 2 and 0.5 and a
        // match of 0.5, the logarithms 1 and -1 blend to 0 and the factor is 1, so doubling one
        // axis and halving the other cancel out. A plain average would give 1.25.
        const float blended =
            static_cast<float>(logWidth) + (static_cast<float>(logHeight) - static_cast<float>(logWidth)) *
                                               Mathf::Clamp01(m_MatchWidthOrHeight);
        // Undoes the base-2 logarithm; the base here and in the two divisions above must stay the
        // same.
        factor = std::pow(2.0f, blended);
        break;
    }
    }
    SetCanvasScaleFactor(factor);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyFixedPhysicalSize()
{
    float dpi = Screen::get_dpi();
    // A reported DPI of 0 means the screen's density is not known, and the configured fallback
    // stands in for it.
    if (dpi == 0.0f)
        dpi = m_FallbackScreenDPI;
    // Stays at 1 for a unit outside the known ones, which are then treated as inches.
    float unitsPerInch = 1.0f;
    switch (m_PhysicalUnit)
    {
    case PhysicalUnit::Centimeters:
        // Each case gives how many of the unit make up one inch, so a new unit needs only its own
        // count here.
        unitsPerInch = 2.54f;
        break;
    case PhysicalUnit::Millimeters:
        unitsPerInch = 25.4f;
        break;
    case PhysicalUnit::Inches:
        unitsPerInch = 1.0f;
        break;
    case PhysicalUnit::Points:
        unitsPerInch = 72.0f;
        break;
    case PhysicalUnit::Picas:
        unitsPerInch = 6.0f;
        break;
    default:
        break;
    }
    // This is the number of screen pixels per unit. At 144 DPI with Points it is 144 / 72 = 2, so
    // a length of 72 units covers 144 pixels, one inch.
    SetCanvasScaleFactor(dpi / unitsPerInch);
    // Rescales the sprite reference to match the unit. With 100, Points and a sprite DPI of 96 it
    // is 100 * 72 / 96 = 75, so 96 pixels of a sprite set to 100 pixels per unit cover 96 * 75 /
    // 100 = 72 units, again one inch.
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit * unitsPerInch / m_DefaultSpriteDPI);
}

// A canvas destroyed since the scaler bound to it is not written to: a
// disable after it went has nothing left to put back.
void CanvasScaler::SetCanvasScaleFactor(float value)
{
    // The comparison is with the value last written here, not with the canvas itself. A factor
    // that other code puts on the canvas therefore stays until the computed value changes.
    if (value == m_PrevScaleFactor || !Object::op_Implicit(m_Canvas))
        return;
    m_Canvas->set_scaleFactor(value);
    // Recorded only after the write. When the canvas is gone the old value stays, so a later call
    // with a live canvas still sees the difference.
    m_PrevScaleFactor = value;
}

// Works like SetCanvasScaleFactor but keeps its own remembered value, so a resized screen can
// change the scale factor without writing the pixels-per-unit value again.
void CanvasScaler::SetCanvasReferencePixelsPerUnit(float value)
{
    if (value == m_PrevReferencePixelsPerUnit || !Object::op_Implicit(m_Canvas))
        return;
    m_Canvas->set_referencePixelsPerUnit(value);
    m_PrevReferencePixelsPerUnit = value;
}

} // namespace TavroEngine::UI
