// The canvas scaler on a real root canvas: the factor from the screen and the
// reference resolution in every match mode, the physical sizes, the world
// canvas, the setter floors, the values sent only when they change and the
// canvas put back at disable.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/layout/CanvasScaler.h"
#include "platform/pravik/Reflection.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ScopedSettings.h"

namespace CanvasScalerTests
{
namespace
{
using TavroEngine::Canvas;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::UI::CanvasScaleMode;
using TavroEngine::UI::CanvasScaler;
using TavroEngine::UI::PhysicalUnit;
using TavroEngine::UI::ScreenMatchMode;

// The screen the scripts see: its size and density.
class ScreenFacts final : public IApplicationPlatform
{
public:
    // The getters read the public fields below on every call, so a test changes the screen by
    // assigning a field and then calling the scaler's Update.
    int32_t GetScreenWidth() override { return width; }
    int32_t GetScreenHeight() override { return height; }
    float GetScreenDPI() override { return dpi; }
    int32_t width = 1136;
    int32_t height = 640;
    float dpi = 326.0f;
};

// Gives each test a root canvas on its own object and answers the screen queries from m_Facts. The
// scaler itself is added by the test, through AddScaler for the root canvas.
class Scaler : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Kept before the replacement is installed, so TearDown can put back what was there.
        m_PreviousHooks = &GetApplicationPlatform();
        SetApplicationPlatform(&m_Facts);
        // Creating the object with a RectTransform lets the size test cast the canvas's transform
        // and read its size.
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        m_Object = pravik::New<GameObject>(System::String::New("canvas"), types);
        m_Canvas = m_Object->AddComponent<Canvas>();
        SetRenderMode(0);
    }
    void TearDown() override
    {
        // The object goes while m_Facts is still installed, so a scaler being disabled by the
        // destruction can still ask for the screen. The hooks are put back afterwards, because
        // m_Facts ends with the fixture.
        if (Object::op_Implicit(m_Object))
            Object::DestroyImmediate(m_Object);
        SetApplicationPlatform(m_PreviousHooks);
        SceneTest::TearDown();
    }
    // A scaler configured before it first applies.
    CanvasScaler* AddScaler(CanvasScaleMode mode)
    {
        // Adding a component to an active object enables it at once, and the scaler would then
        // apply its defaults. The object is left inactive, so the caller must call SetActive(true)
        // when the settings are complete.
        m_Object->SetActive(false);
        CanvasScaler* scaler = m_Object->AddComponent<CanvasScaler>();
        scaler->set_scaleMode(mode);
        return scaler;
    }

    void SetRenderMode(int32_t mode)
    {
        // Sets the mode on the native canvas, found by the instance ID of the managed one. The
        // cast is unchecked, so m_Canvas must still be alive.
        static_cast<::UI::Canvas*>(FindLiveObjectByInstanceID(m_Canvas->GetInstanceID()))
            ->SetRenderMode(mode);
    }

    // Agrees with the starting size in m_Facts. Changing m_Facts later does not change this one.
    ScopedTestScreen m_Screen{1136, 640};
    ScreenFacts m_Facts;
    IApplicationPlatform* m_PreviousHooks = nullptr;
    GameObject* m_Object = nullptr;
    Canvas* m_Canvas = nullptr;
};

TEST_F(Scaler, ScaleWithScreenFollowsTheMatchMode)
{
    struct Case
    {
        int width, height;
        ScreenMatchMode mode;
        float match, factor;
    };
    // The reference resolution stays at its default, which the rows show to be 800 by 600. On 1136
    // x 640 the width ratio is 1136 / 800 = 1.42 and the height ratio 640 / 600 = 1.0666667. Match
    // 0 takes the width and match 1 the height, while 0.5 gives their geometric mean, sqrt(1.42 *
    // 1.0666667) = 1.2307179. A match of 2 counts as 1. Expand takes the smaller ratio and shrink
    // the larger.
    const Case cases[] = {
        {1600, 1200, ScreenMatchMode::BlendWidthAndHeight, 0.0f, 2.0f},
        {1600, 1200, ScreenMatchMode::BlendWidthAndHeight, 0.7f, 2.0f},
        {1136, 640, ScreenMatchMode::BlendWidthAndHeight, 0.0f, 1.42f},
        {1136, 640, ScreenMatchMode::BlendWidthAndHeight, 1.0f, 1.0666667f},
        {1136, 640, ScreenMatchMode::BlendWidthAndHeight, 0.5f, 1.2307179f},
        {1136, 640, ScreenMatchMode::BlendWidthAndHeight, 2.0f, 1.0666667f},
        {1136, 640, ScreenMatchMode::ExpandCanvas, 0.5f, 1.0666667f},
        {1136, 640, ScreenMatchMode::ShrinkCanvas, 0.5f, 1.42f},
        // Twice as wide and half as high meets in the middle.
        {1600, 300, ScreenMatchMode::BlendWidthAndHeight, 0.5f, 1.0f},
        // An unknown mode blends instead of leaving the factor undefined.
        {1136, 640, static_cast<ScreenMatchMode>(7), 0.5f, 1.2307179f},
    };
    // One scaler runs through all the rows, so every row sets size, mode and match again and
    // nothing carries over from the row before.
    CanvasScaler* scaler = AddScaler(CanvasScaleMode::ScaleWithScreen);
    m_Object->SetActive(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << " mode " << int(c.mode) << " match " << c.match);
        m_Facts.width = c.width;
        m_Facts.height = c.height;
        scaler->set_screenMatchMode(c.mode);
        scaler->set_matchWidthOrHeight(c.match);
        scaler->Update();
        // A small tolerance instead of float equality leaves room for rounding in the blended
        // factors.
        EXPECT_NEAR(m_Canvas->get_scaleFactor(), c.factor, 2e-6f);
        EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 100.0f);
    }
}

TEST_F(Scaler, TheCanvasTakesItsSizeFromTheFactor)
{
    CanvasScaler* scaler = AddScaler(CanvasScaleMode::ScaleWithScreen);
    scaler->set_matchWidthOrHeight(0.5f);
    m_Object->SetActive(true);
    // No Update has been called: enabling the scaler is enough to apply the factor.
    EXPECT_NEAR(m_Canvas->get_scaleFactor(), 1.2307179f, 1e-6f);
    ::UI::UpdateCanvasRectTransforms();
    // Read after the canvas rectangles are updated. The size is the screen divided by the factor:
    // 1136 / 1.2307179 = 923.038 and 640 / 1.2307179 = 520.022.
    const Vector2 size = pravik::As<RectTransform>(m_Canvas->get_transform())->get_sizeDelta();
    EXPECT_NEAR(size.x, 923.038f, 0.001f);
    EXPECT_NEAR(size.y, 520.022f, 0.001f);
}

TEST_F(Scaler, PhysicalSizeComesFromTheScreenDensity)
{
    struct Case
    {
        PhysicalUnit unit;
        float dpi, factor, pixelsPerUnit;
    };
    // The factor is the density divided by the units in an inch: 326 / 72 = 4.5277777 for points,
    // 326 / 2.54 = 128.34646 for centimeters. A density of 0 means unknown and falls back to 96,
    // so points give 96 / 72 = 1.3333333. The pixels per unit are 100 * units / 96, which is 75
    // for points and does not depend on the screen's density. An unknown unit counts as inches.
    const Case cases[] = {
        {PhysicalUnit::Points, 326.0f, 4.5277777f, 75.0f},
        {PhysicalUnit::Points, 0.0f, 1.3333333f, 75.0f},
        {PhysicalUnit::Centimeters, 326.0f, 128.34646f, 2.6458333f},
        {PhysicalUnit::Millimeters, 326.0f, 12.834646f, 26.458333f},
        {PhysicalUnit::Inches, 326.0f, 326.0f, 1.0416666f},
        {PhysicalUnit::Picas, 326.0f, 54.333333f, 6.25f},
        {static_cast<PhysicalUnit>(9), 326.0f, 326.0f, 1.0416666f},
    };
    CanvasScaler* scaler = AddScaler(CanvasScaleMode::FixedPhysicalSize);
    m_Object->SetActive(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "unit " << int(c.unit) << " dpi " << c.dpi);
        // Update asks the platform for the density again, so assigning the field is enough.
        m_Facts.dpi = c.dpi;
        scaler->set_physicalUnit(c.unit);
        scaler->Update();
        EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), c.factor);
        EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), c.pixelsPerUnit);
    }
}

TEST_F(Scaler, FixedAndWorldCanvasesAndTheSetterFloors)
{
    CanvasScaler* scaler = AddScaler(CanvasScaleMode::FixedPixelSize);
    // Zero is raised to the smallest factor the setter keeps, 0.01.
    scaler->set_scaleFactor(0.0f);
    EXPECT_FLOAT_EQ(scaler->get_scaleFactor(), 0.01f);
    scaler->set_scaleFactor(2.5f);
    scaler->set_referencePixelsPerUnit(50.0f);
    scaler->set_referenceResolution(Vector2(0.0f, 600.0f));
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().x, 0.00001f);
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().y, 600.0f);
    // The floor works on the magnitude and keeps the sign, so -0.000001 becomes -0.00001. A plain
    // zero becomes positive.
    scaler->set_referenceResolution(Vector2(-0.000001f, 0.0f));
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().x, -0.00001f);
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().y, 0.00001f);
    // First application of the settings. The canvas receives the last values set, 2.5 and 50, and
    // nothing of the earlier floored factor.
    m_Object->SetActive(true);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.5f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 50.0f);

    // A world canvas takes the dynamic pixels per unit whatever the mode.
    SetRenderMode(2);
    // The scale mode is still the fixed one with factor 2.5, so reading 3 proves that the world
    // canvas overrides it.
    scaler->set_dynamicPixelsPerUnit(3.0f);
    scaler->Update();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 3.0f);

    // An unknown scale mode leaves the canvas as it was.
    SetRenderMode(0);
    // The render mode is back at 0 first, as a world canvas would not look at the scale mode. The
    // 3 left from the step above shows that nothing was written.
    scaler->set_scaleMode(static_cast<CanvasScaleMode>(5));
    scaler->Update();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 3.0f);
}

// Values go to the canvas only when the scaler's own result changes, so a
// factor set on the canvas by other code stands until then.
TEST_F(Scaler, SendsOnlyChangesAndPutsTheCanvasBackAtDisable)
{
    CanvasScaler* scaler = AddScaler(CanvasScaleMode::FixedPixelSize);
    scaler->set_scaleFactor(2.0f);
    m_Object->SetActive(true);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
    // Set behind the scaler's back. Its own result is still 2, equal to what it last sent, so the
    // following Update leaves the 4 alone. Only the change to 3 makes it write again.
    m_Canvas->set_scaleFactor(4.0f);
    scaler->Update();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 4.0f);
    scaler->set_scaleFactor(3.0f);
    scaler->Update();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 3.0f);

    // Moves the second value away from its default as well, so that the return to 100 at disable
    // can be seen.
    scaler->set_referencePixelsPerUnit(40.0f);
    scaler->Update();
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 100.0f);
}

// A nested canvas is left to its root; a scaler whose canvas is gone neither
// applies nor fails at disable.
TEST_F(Scaler, NestedOrMissingCanvasesAreLeftAlone)
{
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<RectTransform>();
    auto* child = pravik::New<GameObject>(System::String::New("nested"), types);
    // Must happen before the scaler is enabled, since being under another canvas is what makes
    // this one nested.
    child->get_transform()->SetParent(m_Object->get_transform(), false);
    Canvas* nested = child->AddComponent<Canvas>();
    // Done by hand because SetRenderMode of the fixture reaches only the root canvas.
    static_cast<::UI::Canvas*>(FindLiveObjectByInstanceID(nested->GetInstanceID()))->SetRenderMode(0);
    // The same order as in AddScaler: inactive while the scaler is added and set, then active. A
    // scaler that applied would have turned the 1 checked below into 2.
    child->SetActive(false);
    CanvasScaler* scaler = child->AddComponent<CanvasScaler>();
    scaler->set_scaleFactor(2.0f);
    child->SetActive(true);
    EXPECT_FLOAT_EQ(nested->get_scaleFactor(), 1.0f);

    CanvasScaler* root = AddScaler(CanvasScaleMode::FixedPixelSize);
    root->set_scaleFactor(2.0f);
    m_Object->SetActive(true);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
    // Only the canvas component goes; its object and the scaler stay. The two calls that follow
    // have no expectation, and the test passes when they return without failing.
    Object::DestroyImmediate(m_Canvas);
    root->Update();
    root->set_enabled(false);
}

// The ten settings in their order, each with its tooltip word for word.
TEST(ScalerSettings, TheTenFieldsCarryTheirTooltips)
{
    // Only the tooltips are compared. The field names are labels for a failure message, so
    // renaming a field alone does not fail the test, while reordering the fields does.
    const std::pair<const char*, const char*> expected[] = {
        {"scaleMode", "Determines how UI elements in the Canvas are scaled."},
        {"referencePixelsPerUnit", "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the "
                                   "sprite will cover one unit in the UI."},
        {"scaleFactor", "Scales all UI elements in the Canvas by this factor."},
        {"referenceResolution", "The resolution the UI layout is designed for. If the screen resolution is "
                                "larger, the UI will be scaled "
                                "up, and if it's smaller, the UI will be scaled down. This is done in "
                                "accordance with the Screen Match "
                                "Mode."},
        {"screenMatchMode",
         "A mode used to scale the canvas area if the aspect ratio of the current resolution "
         "doesn't fit the reference resolution."},
        {"matchWidthOrHeight",
         "Determines if the scaling is using the width or height as reference, or a mix in between."},
        {"physicalUnit", "The physical unit to specify positions and sizes in."},
        {"fallbackScreenDPI", "The DPI to assume if the screen DPI is not known."},
        {"defaultSpriteDPI",
         "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that "
         "matches the 'Reference Pixels Per Unit' setting."},
        {"dynamicPixelsPerUnit",
         "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text."},
    };
    std::vector<std::string> tooltips;
    for (const pravik::FieldInfo& field : pravik::ClassOf<CanvasScaler>()->decl.fields)
    {
        // Fields without exactly one tooltip are passed over, so the scaler's other fields do not
        // shift the positions compared below.
        auto* found =
            pravik::CreateAttributes(field.attributes, pravik::ClassOf<TavroEngine::TooltipTextAttribute>());
        if (found != nullptr && found->Length() == 1)
            tooltips.push_back(static_cast<TavroEngine::TooltipTextAttribute*>(
                                   static_cast<pravik::Array<pravik::Object*>*>(found)->Data()[0])
                                   ->tooltip->ToUtf8());
    }
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(tooltips.size(), std::size(expected));
    for (size_t i = 0; i < tooltips.size(); ++i)
        EXPECT_EQ(tooltips[i], expected[i].second) << expected[i].first;
}

} // namespace
} // namespace CanvasScalerTests
