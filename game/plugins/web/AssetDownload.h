#pragma once
// AssetDownload: fetches any address (web or local file) into memory and
// hands the finished transfer, or the error, to its completion.
#include "game/plugins/web/WebRequest.h"
#include "platform/pravik/Delegate.h"

namespace game
{

// (transfer or none, error or none).
class AssetDownloadCompletion final : public pravik::DelegateOf<void(TavroEngine::WWW*, System::String*)>
{
    PRAVIK_OBJECT(AssetDownloadCompletion, pravik::DelegateOf<void(TavroEngine::WWW*, System::String*)>)
};

class AssetDownload final : public WebRequest
{
    PRAVIK_OBJECT(AssetDownload, WebRequest)
public:
    void Ctor(URL url, bool isAsynchronous)
    {
        WebRequest::Ctor(url, isAsynchronous);
        WWWObject = CreateWWWObject();
    }

    void OnFetchingResponse() override;
    void DidFailStartRequestWithError(System::String* error) override;
    TavroEngine::WWW* CreateWWWObject() override;

    AssetDownloadCompletion* get_OnCompletion() { return OnCompletion; }
    void set_OnCompletion(AssetDownloadCompletion* value) { OnCompletion = value; }

    AssetDownloadCompletion* OnCompletion = nullptr;
};

} // namespace game
