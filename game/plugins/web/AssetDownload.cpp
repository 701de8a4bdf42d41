#include "game/plugins/web/AssetDownload.h"

namespace game
{

namespace
{
pravik::FieldInfo kAssetDownloadFields[] = {
    PRAVIK_FIELD(AssetDownload, OnCompletion, pravik::kFieldPrivate),
};
pravik::MethodInfo kAssetDownloadMethods[] = {
    PRAVIK_METHOD(AssetDownload, OnFetchingResponse, kVirtualMethod),
    PRAVIK_METHOD(AssetDownload, DidFailStartRequestWithError, kVirtualMethod),
    PRAVIK_METHOD(AssetDownload, CreateWWWObject, kVirtualMethod),
    PRAVIK_METHOD(AssetDownload, get_OnCompletion, kAccessorMethod),
    PRAVIK_METHOD(AssetDownload, set_OnCompletion, kAccessorMethod),
};
pravik::MethodInfo kAssetDownloadCompletionMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, AssetDownloadCompletion),
};
} // namespace

PRAVIK_DEFINE_CLASS(AssetDownloadCompletion, {.image = kGameImage,
                                              .name = "AssetDownloadCompletion",
                                              .methods = kAssetDownloadCompletionMethods});
PRAVIK_DEFINE_CLASS(AssetDownload, {.image = kGameImage,
                                    .name = "AssetDownload",
                                    .fields = kAssetDownloadFields,
                                    .methods = kAssetDownloadMethods});

TavroEngine::WWW* AssetDownload::CreateWWWObject()
{
    if (m_URL.URLString == nullptr)
        return nullptr;
    return pravik::New<TavroEngine::WWW>(m_URL.URLString);
}

void AssetDownload::OnFetchingResponse()
{
    if (OnCompletion == nullptr)
        return;
    System::String* error = WWWObject->get_error();
    if (System::String::IsNullOrEmpty(error))
        OnCompletion->Invoke(WWWObject, nullptr);
    else
        OnCompletion->Invoke(nullptr, error);
}

void AssetDownload::DidFailStartRequestWithError(System::String* error)
{
    if (OnCompletion != nullptr)
        OnCompletion->Invoke(nullptr, error);
}

} // namespace game
