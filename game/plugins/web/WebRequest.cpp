/*
 * Runs one web transfer to its end and passes the result to the subclass, either from a routine on
 * a shared runner object or after a blocking wait in the caller. StartRequest needs the transfer
 * and the address set beforehand, as it creates neither. Both ways then end in OnFetchingResponse,
 * unless the abort flag is up. AbortRequest raises that flag and disposes the transfer, and a
 * routine that is still polling ends when it next reads the flag.
 */
#include "game/plugins/web/WebRequest.h"

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"

namespace game
{

namespace
{
pravik::FieldInfo kWebRequestFields[] = {
    PRAVIK_FIELD(WebRequest, IsAsynchronous, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequest, m_URL, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequest, WWWObject, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequest, m_Aborted, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequest, s_Runner, pravik::kFieldPrivate),
};
pravik::MethodInfo kWebRequestMethods[] = {
    PRAVIK_METHOD(WebRequest, OnFetchingResponse, kVirtualMethod),
    PRAVIK_METHOD(WebRequest, DidFailStartRequestWithError, kVirtualMethod),
    PRAVIK_METHOD(WebRequest, CreateWWWObject, kVirtualMethod),
    PRAVIK_METHOD(WebRequest, StartRequest, kPublicMethod),
    PRAVIK_METHOD(WebRequest, AbortRequest, kPublicMethod),
    PRAVIK_METHOD(WebRequest, get_IsAsynchronous, kAccessorMethod),
    PRAVIK_METHOD(WebRequest, set_IsAsynchronous, kAccessorMethod),
    PRAVIK_METHOD(WebRequest, get_URL, kAccessorMethod),
    PRAVIK_METHOD(WebRequest, set_URL, kAccessorMethod),
    PRAVIK_METHOD(WebRequest, get_WWWObject, kAccessorMethod),
    PRAVIK_METHOD(WebRequest, set_WWWObject, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WebRequestRunner, {.image = kGameImage, .name = "WebRequestRunner"});
PRAVIK_DEFINE_CLASS(WebRequest, {.image = kGameImage,
                                 .name = "WebRequest",
                                 .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                 .fields = kWebRequestFields,
                                 .methods = kWebRequestMethods});

WebRequestRunner* WebRequest::s_Runner = nullptr;

void WebRequest::StartRequest()
{
    if (WWWObject == nullptr || System::String::IsNullOrEmpty(m_URL.URLString))
    {
        TavroEngine::Debug::LogError(System::String::New(kStartFailureMessage));
        DidFailStartRequestWithError(System::String::New(kStartFailureError));
        return;
    }
    if (IsAsynchronous)
    {
        Runner()->StartCoroutine(PollUntilDone());
        return;
    }
    // The blocking wait, not a loop on the done flag: a bundle's flag is set
    // only by the main thread's update, which this thread would never reach.
    WWWObject->WaitUntilDone();
    if (!m_Aborted)
        OnFetchingResponse();
}

void WebRequest::AbortRequest()
{
    // A transfer that is already done is not aborted: its response still reaches
    // OnFetchingResponse when the routine polls next.
    if (WWWObject == nullptr || WWWObject->get_isDone())
        return;
    m_Aborted = true;
    WWWObject->Dispose();
}

pravik::Routine WebRequest::PollUntilDone()
{
    // The flag is read first: after an abort the transfer is disposed and must not be asked for
    // its state again.
    while (!m_Aborted && !WWWObject->get_isDone())
        co_yield nullptr;
    if (!m_Aborted)
        OnFetchingResponse();
}

WebRequestRunner* WebRequest::Runner()
{
    using TavroEngine::GameObject;
    // Made on first use, and made again whenever the engine's own test no longer accepts the
    // stored runner.
    if (!TavroEngine::Object::op_Implicit(s_Runner))
    {
        auto* host = pravik::New<GameObject>();
        TavroEngine::Object::DontDestroyOnLoad(host);
        host->set_hideFlags(TavroEngine::HideFlags::HideInHierarchy);
        s_Runner = host->AddComponent<WebRequestRunner>();
    }
    return s_Runner;
}

} // namespace game
