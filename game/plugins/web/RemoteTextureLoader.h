#pragma once
// RemoteTextureLoader: at start, downloads the texture its address names (a
// web address, else a local path), straightened by the photo's orientation,
// and shows it as the main texture of its renderer's shared material.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Texture2D.h"

namespace game
{

class TextureDownload;

class RemoteTextureLoader final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(RemoteTextureLoader, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kWebPrefix = "http";
    static constexpr const char* kLogFormat = "Remote texture loaded, error: {0}";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Start();
    // A texture that arrives with no renderer raises NullReferenceException.
    void OnTextureDownloaded(TavroEngine::Texture2D* texture, System::String* error);

    System::String* m_Address = nullptr;         // serialized
    TavroEngine::Renderer* m_Renderer = nullptr; // serialized
    TextureDownload* m_Download = nullptr;
};

} // namespace game
