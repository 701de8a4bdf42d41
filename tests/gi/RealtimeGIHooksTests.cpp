/*
 * Checks that SetRendererEmission passes its renderer and colour to whichever IEnlighten is
 * currently set and returns that object's answer. A recording implementation keeps what it was
 * handed, and the test switches the global manager from null to the recorder and then back to the
 * one it found.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/gi/IEnlighten.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RendererLighting.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"

// The lighting library's start-up routes a renderer's animated emission to
// the realtime GI manager registered above it.
namespace
{
class RecordingManager : public IEnlighten
{
public:
    bool UpdateRendererEmission(Renderer* renderer, const float* colour) override
    {
        renderers.push_back(renderer);
        // Copies the four floats behind the pointer into one flat list, so two calls leave eight
        // entries, the first colour at 0 to 3.
        colours.insert(colours.end(), colour, colour + 4);
        return answer;
    }
    bool RequestAlbedoUpdate(int32_t) override { return false; }
    void OnSceneLoaded(int32_t) override {}
    void SyncSceneData(const char*) override {}
    void RequestAllAlbedoUpdates() override {}

    bool answer = true;
    std::vector<Renderer*> renderers;
    std::vector<float> colours;
};

TEST(RealtimeGIHooks, AnimatedEmissionReachesTheRegisteredManagerAndWithoutOneIsNotTaken)
{
    IRendererLighting& lighting = GetRendererLighting();
    GameObject* object = CreateGameObject("lit", "Transform", "MeshRenderer", nullptr);
    Renderer& renderer = *object->QueryComponent<MeshRenderer>();

    // The manager is global and the recorder lives on the stack, so the old one must be set again
    // before this test returns.
    IEnlighten* previous = GetEnlightenRuntimeManager();
    SetEnlightenRuntimeManager(nullptr);
    EXPECT_FALSE(lighting.SetRendererEmission(renderer, ColorRGBAf(1, 0.5f, 0.25f, 1)));

    RecordingManager manager;
    SetEnlightenRuntimeManager(&manager);
    EXPECT_TRUE(lighting.SetRendererEmission(renderer, ColorRGBAf(1, 0.5f, 0.25f, 1)));
    manager.answer = false;
    EXPECT_FALSE(lighting.SetRendererEmission(renderer, ColorRGBAf(0, 0, 0, 1))) << "the manager's answer";
    // Two calls, not three: the one made with a null manager was recorded nowhere.
    ASSERT_EQ(manager.renderers.size(), 2u);
    EXPECT_EQ(manager.renderers[0], &renderer);
    EXPECT_EQ(manager.colours, (std::vector<float>{1, 0.5f, 0.25f, 1, 0, 0, 0, 1}));

    SetEnlightenRuntimeManager(previous);
    DestroyGameObjectHierarchy(*object);
}
} // namespace
