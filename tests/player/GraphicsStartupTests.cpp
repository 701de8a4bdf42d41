#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/persistence/persistentmanager/PathNamePersistentManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// Graphics start-up on a device the player cannot run on: the engine's
// graphics part starts (the built-in textures are made, the maximum shader
// LOD is set), then the GPU check refuses with the device's own reason.
TEST(GraphicsStartup, ADeviceBelowTheRequiredVersionIsRefusedWithItsReason)
{
    ScopedGraphicsCaps caps;
    caps->gles.glesLevel = 2;
    caps->gles.glMajorVersion = 2;
    caps->gles.glMinorVersion = 0;
    caps->rendererString = "Tester";
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    ScopedCurrentGfxDevice current(&device);
    CreatePathNamePersistentManager();
    ReportCapture log;

    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_NE(log.Console().find("PlayerInitEngineGraphics: GPU not supported; OpenGL ES 3.0 is required. "
                                 "Your GPU (Tester) or OpenGL ES drivers only supports OpenGL 2.0\n"),
              std::string::npos)
        << log.Console();
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    ASSERT_TRUE(BuiltinTexturesInitialized());
    EXPECT_NE(GetBuiltinWhiteTexture(), nullptr);
    EXPECT_EQ(Tintforge::GetGlobalMaximumLOD(), std::numeric_limits<int32_t>::max());

    EXPECT_TRUE(CleanupEngineGraphics());
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    ResetBuiltinTexturesForTests();
    DestroyJobQueue();
    DestroyPersistentManager();
}
