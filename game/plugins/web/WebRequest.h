#pragma once
// WebRequest: one transfer of the platform bridge over the engine's web
// request, run either polled once a frame by a routine on one shared hidden
// runner (asynchronous) or waited for on the spot (synchronous), then handed
// to the subclass once. A request that cannot start reports through
// DidFailStartRequestWithError instead; an aborted one never reports.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/web/URL.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/platform/WWW.h"
#include "platform/pravik/Routine.h"

namespace game
{

// Runs the asynchronous requests' routines; on a hidden object that outlives
// scene loads.
class WebRequestRunner final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(WebRequestRunner, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
};

class WebRequest : public pravik::Object
{
    PRAVIK_OBJECT(WebRequest, pravik::Object)
public:
    static constexpr const char* kStartFailureMessage =
        "A web request needs a transfer and an address to start.";
    static constexpr const char* kStartFailureError = "The request could not be started.";

    void Ctor() {}
    void Ctor(URL url, bool isAsynchronous)
    {
        m_URL = url;
        IsAsynchronous = isAsynchronous;
    }

    virtual void OnFetchingResponse() = 0;
    virtual void DidFailStartRequestWithError(System::String* error) = 0;
    virtual TavroEngine::WWW* CreateWWWObject() = 0;

    void StartRequest();
    // Cancels an unfinished transfer; the request then never reports.
    void AbortRequest();

    bool get_IsAsynchronous() { return IsAsynchronous; }
    void set_IsAsynchronous(bool value) { IsAsynchronous = value; }
    URL get_URL() { return m_URL; }
    void set_URL(URL value) { m_URL = value; }
    TavroEngine::WWW* get_WWWObject() { return WWWObject; }
    void set_WWWObject(TavroEngine::WWW* value) { WWWObject = value; }

    static WebRequestRunner* get_Runner() { return s_Runner; }

    bool IsAsynchronous = false;
    URL m_URL{nullptr};
    TavroEngine::WWW* WWWObject = nullptr; // may be none
    bool m_Aborted = false;

    static WebRequestRunner* s_Runner;

private:
    pravik::Routine PollUntilDone();
    static WebRequestRunner* Runner();
};

} // namespace game
