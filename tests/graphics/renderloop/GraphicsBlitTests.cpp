/*
 * Drives one three-pass material through GraphicsBlitWithMaterial and compares two traces of the
 * call: the log line written for each applied pass, and the draws recorded by the device. Both
 * traces accumulate, so each step clears the log and notes the draw count before it blits. Source
 * and destination are null throughout.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// A blit through a material on the recording device: which passes draw the
// full-screen quad, and a pass the material does not have.
namespace
{
using namespace renderlooptests;

TEST(GraphicsBlitPasses, PassMinusOneDrawsEveryPassInOrderAndAMissingPassIsReported)
{
    RecordingGfxDevice device;
    ScopedCurrentGfxDevice current(&device);
    // Comes before the pass forms below, because those forward to the material forms that this
    // object installs.
    TestShaders shaders;
    // The blit reads the pass count and passes of the form's first subshader.
    ActiveSubShaderPassForms forms;
    Material* material =
        shaders.MakeMaterial(shaders.Make("Blit Three", {{0, "first"}, {0, "second"}, {0, "third"}}));
    material->SetName("Three Passes");
    const float scale[2] = {1, 1}, offset[2] = {0, 0};

    CurrentLog().clear();
    size_t draws = device.Draws().size();
    GraphicsBlitWithMaterial(nullptr, nullptr, material, -1, true, -1, scale, offset);
    EXPECT_EQ(CurrentLog(), (Log{"apply first", "apply second", "apply third"}));
    EXPECT_EQ(device.Draws().size() - draws, 3u);

    CurrentLog().clear();
    draws = device.Draws().size();
    GraphicsBlitWithMaterial(nullptr, nullptr, material, 1, true, -1, scale, offset);
    EXPECT_EQ(CurrentLog(), (Log{"apply second"}));
    EXPECT_EQ(device.Draws().size() - draws, 1u);

    // With three passes the valid indices are 0 to 2. So 3 is the first index past the end, and -2
    // is the first negative one that is not the all-passes value -1.
    for (int pass : {3, -2})
    {
        ReportCapture reports;
        CurrentLog().clear();
        draws = device.Draws().size();
        GraphicsBlitWithMaterial(nullptr, nullptr, material, pass, true, -1, scale, offset);
        EXPECT_TRUE(CurrentLog().empty()) << pass;
        EXPECT_EQ(device.Draws().size(), draws) << pass;
        EXPECT_TRUE(reports.Contains("Invalid pass number (" + std::to_string(pass) +
                                     ") for Graphics.Blit. Material=Three Passes, npasses=3"))
            << pass;
    }
}
} // namespace
