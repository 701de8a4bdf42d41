#pragma once

#include <cstdint>

class Renderer;

// What the lighting layer and the renderers ask of the realtime GI manager,
// which sits above them: the manager registers itself here at start-up and
// removes itself at shutdown. Null means no realtime GI; callers skip.
class IEnlighten
{
public:
    // colour: RGBA in gamma space. False when the renderer is not in the
    // scene mapping or its emission could not be updated.
    virtual bool UpdateRendererEmission(Renderer* renderer, const float* colour) = 0;
    virtual bool RequestAlbedoUpdate(int32_t rendererInstanceID) = 0;
    virtual void OnSceneLoaded(int32_t sceneHandle) = 0;
    // An empty folder loads nothing and only drops what is no longer mapped.
    virtual void SyncSceneData(const char* folder) = 0;
    virtual void RequestAllAlbedoUpdates() = 0;

protected:
    ~IEnlighten() = default;
};

IEnlighten* GetEnlightenRuntimeManager();
void SetEnlightenRuntimeManager(IEnlighten* manager);
