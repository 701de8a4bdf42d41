#pragma once

#include "runtime/gfxdevice/GfxDeviceResources.h"

// The vertex layout of a draw on the OpenGL ES device.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsLayout& channels) : layout(channels) {}

    VertexChannelsLayout layout;
};

// One declaration per distinct layout, for the device's GetVertexDeclaration.
class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override;
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};
