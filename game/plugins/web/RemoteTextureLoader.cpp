#include "game/plugins/web/RemoteTextureLoader.h"

#include "game/plugins/platform/StringUtility.h"
#include "game/plugins/web/TextureDownload.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/rendering/Material.h"

namespace game
{

namespace
{
pravik::FieldInfo kRemoteTextureLoaderFields[] = {
    PRAVIK_FIELD(RemoteTextureLoader, m_Address, pravik::kFieldPublic),
    PRAVIK_FIELD(RemoteTextureLoader, m_Renderer, pravik::kFieldPublic),
    PRAVIK_FIELD(RemoteTextureLoader, m_Download, pravik::kFieldPrivate),
};
pravik::MethodInfo kRemoteTextureLoaderMethods[] = {
    PRAVIK_CTOR(RemoteTextureLoader, kPublicMethod),
    PRAVIK_METHOD(RemoteTextureLoader, Start, kPrivateMethod),
    PRAVIK_METHOD(RemoteTextureLoader, OnTextureDownloaded, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RemoteTextureLoader, {.image = kGameImage,
                                          .name = "RemoteTextureLoader",
                                          .fields = kRemoteTextureLoaderFields,
                                          .methods = kRemoteTextureLoaderMethods});

void RemoteTextureLoader::Start()
{
    URL url = m_Address != nullptr && m_Address->StartsWith(System::String::New(kWebPrefix))
                  ? URL::URLWithString(m_Address)
                  : URL::FileURLWithPath(m_Address);
    m_Download = pravik::New<TextureDownload>(url, true, true);
    m_Download->set_OnCompletion(
        pravik::NewDelegate<TextureDownloadCompletion, &RemoteTextureLoader::OnTextureDownloaded>(this));
    m_Download->StartRequest();
}

void RemoteTextureLoader::OnTextureDownloaded(TavroEngine::Texture2D* texture, System::String* error)
{
    TavroEngine::Debug::Log(System::String::Format(kLogFormat, StringUtility::GetPrintableString(error)));
    if (texture == nullptr)
        return;
    pravik::NotNull(m_Renderer);
    pravik::NotNull(m_Renderer->get_sharedMaterial())->set_mainTexture(texture);
}

} // namespace game
