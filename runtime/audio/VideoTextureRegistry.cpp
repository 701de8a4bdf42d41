/*
 * Walks one process-wide list of video textures in registration order and forwards each broadcast
 * to the entries. The list holds plain pointers and deletes none of them, and a callback must not
 * add or remove entries, since that can invalidate the loop running over the vector.
 */
#include "runtime/audio/VideoTextureRegistry.h"

#include <algorithm>

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"

VideoTextureRegistry& VideoTextureRegistry::Get()
{
    static VideoTextureRegistry registry;
    return registry;
}

void VideoTextureRegistry::Remove(VideoTextureEntry* texture)
{
    // Drops every occurrence of the pointer and keeps the others in order; an unregistered pointer
    // changes nothing.
    m_Textures.erase(std::remove(m_Textures.begin(), m_Textures.end(), texture), m_Textures.end());
}

void VideoTextureRegistry::BroadcastQuit()
{
    for (VideoTextureEntry* texture : m_Textures)
    {
        texture->OnQuitStop();
        texture->OnQuitRelease();
        texture->OnQuitDetach();
    }
}

void VideoTextureRegistry::BroadcastFrame()
{
    for (VideoTextureEntry* texture : m_Textures)
    {
        // Cleared for stopped textures too, and before UpdateFrame, so a bit set there survives
        // until the next broadcast.
        texture->m_StateFlags &= ~2u;
        if (texture->m_StateFlags & 1u)
            texture->UpdateFrame();
    }
}

void VideoTextureRegistry::BroadcastSceneLoad()
{
    for (VideoTextureEntry* texture : m_Textures)
        texture->OnSceneLoad();
}

void VideoTextureRegistry::BroadcastA()
{
    for (VideoTextureEntry* texture : m_Textures)
        texture->OnBroadcastA();
}

void VideoTextureRegistry::BroadcastB()
{
    for (VideoTextureEntry* texture : m_Textures)
        texture->OnBroadcastB();
}

extern "C" void TavroUploadWebCamFrame(intptr_t nativeTexture, WebCamTextureRecord* record)
{
    record->nativeTexture = nativeTexture;
    record->newFrame = true;
    GetGfxDevice().RegisterNativeTexture(record->textureID, nativeTexture, kTexDim2D);
}
