// Blits and sprites over recording natives: the defaults their overloads
// pass and the value-type getters' zeroed results.
#include <gtest/gtest.h>

#include "managed/engine/rendering/Graphics.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/managed/engine/rendering/RenderingRecordingNatives.h"

namespace DrawingTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::LastCall;
using managed_tests::RenderingNatives;

// The pass -1 goes through as given, and the closing 1 is the set-target flag the wrapper adds
// itself. The three null objects aren't in the recorded text, so this checks the two integers
// only.
TEST(DrawingWrappers, MaterialBlitSetsTheRenderTarget)
{
    RenderingNatives();
    Graphics::Blit(nullptr, nullptr, nullptr, -1);
    EXPECT_EQ(LastCall(), "Graphics::Internal_BlitMaterial(-1, 1)");
}

TEST(DrawingWrappers, SpriteCreatePassesNoExtrusionTightMeshAndNoBorder)
{
    RenderingNatives();
    Sprite::Create(nullptr, Rect(0, 0, 64, 32), Vector2(0.5f, 0.5f), 100.0f);
    // In order: width 64, pivot x 0.5, 100 pixels per unit, extrusion 0, mesh type 1, then four
    // zero border components. The rectangle's height and the pivot's y aren't recorded.
    EXPECT_EQ(LastCall(), "Sprite::INTERNAL_CALL_Create(64, 0.5, 100, 0, 1, 0 0 0 0)");
}

TEST(DrawingWrappers, ValueGettersReturnZeroWhenTheNativeWritesNothing)
{
    RenderingNatives();
    // The recorder leaves its output vector alone, so the zeros below can only come from the
    // wrapper's own starting value.
    Vector4 inner = Sprites::DataUtility::GetInnerUV(nullptr);
    EXPECT_EQ(LastCall(), "Sprites.DataUtility::INTERNAL_CALL_GetInnerUV");
    EXPECT_EQ(inner.x, 0.0f);
    EXPECT_EQ(inner.w, 0.0f);
}

} // namespace
} // namespace DrawingTests
