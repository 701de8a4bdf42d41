#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A video texture as the registry sees it: two state flags and the calls the
// audio module's broadcasts make. No video texture class exists in this
// engine, so nothing registers; the registry and the broadcast order do.
class VideoTextureEntry
{
public:
    virtual ~VideoTextureEntry() = default;
    virtual void OnQuitStop() = 0;
    virtual void OnQuitRelease() = 0;
    virtual void OnQuitDetach() = 0;
    virtual void UpdateFrame() = 0;
    virtual void OnSceneLoad() = 0;
    virtual void OnBroadcastA() = 0;
    virtual void OnBroadcastB() = 0;
    uint32_t m_StateFlags = 0; // bit 0 playing, bit 1 frame pending
};

// The process-wide list of video textures, in registration order.
class VideoTextureRegistry
{
public:
    static VideoTextureRegistry& Get();
    void Add(VideoTextureEntry* texture) { m_Textures.push_back(texture); }
    void Remove(VideoTextureEntry* texture);
    // The broadcasts of the audio module's slots 4 to 8.
    void BroadcastQuit();
    void BroadcastFrame();
    void BroadcastSceneLoad();
    void BroadcastA();
    void BroadcastB();
    size_t Count() const { return m_Textures.size(); }

private:
    std::vector<VideoTextureEntry*> m_Textures;
};

// The latest captured frame of a web camera.
struct WebCamTextureRecord
{
    intptr_t nativeTexture;
    int32_t textureID;
    bool newFrame;
};

// The camera-capture controller's entry for each captured frame (main thread).
extern "C" void TavroUploadWebCamFrame(intptr_t nativeTexture, WebCamTextureRecord* record);
