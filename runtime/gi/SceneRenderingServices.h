#pragma once

#include "runtime/graphics/renderers/RenderingServices.h"

// The lighting layer's side of the rendering services: the renderer scene and
// the camera registry; probes, realtime GI and materials keep the base
// answers until their code joins the build.
class SceneRenderingServices : public RenderingServices
{
public:
    int32_t AddRenderer(BaseRenderer& renderer) override;
    void RemoveRenderer(int32_t handle) override;
    void MarkRendererBoundsDirty(int32_t handle) override;
    void RefreshRendererNode(int32_t handle, const AABB& worldBounds, int32_t layer,
                             bool hasWillRenderReceivers) override;
    void SetRendererNodeLayer(int32_t handle, int32_t layer) override;
    void SetRendererNodeInterest(int32_t handle, bool hasWillRenderReceivers) override;

    void AddCamera(Camera& camera) override;
    void RemoveCamera(Camera& camera) override;
    bool IsCameraRegistered(const Camera& camera) override;
    int32_t GetCurrentCameraID() override;
    void SetCurrentCameraID(int32_t instanceID) override;

    bool WarmUpShaderVariantCollection(int32_t collectionID) override;
};

// Installs the services (start-up; tests that script their own install theirs
// over it and restore it after).
void InstallSceneRenderingServices();
SceneRenderingServices& GetSceneRenderingServices();
