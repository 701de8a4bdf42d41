#pragma once
// How the analytics client reaches its service: a request record its
// components fill in, sent by AnalyticsRequestSender as a routine on the
// client's coroutine runner through a web request factory, and the finished
// request seen as a WebResponse. The runner and the factory are interfaces
// so that the client's logic runs over doubles in tests; the production ones
// are the engine's (EngineCoroutineRunner, the engine's WWW).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/platform/WWW.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

using AnalyticsHeaders = System::Collections::Generic::Dictionary<System::String*, System::String*>;

class WebResponse : public pravik::Object, public System::IDisposable
{
    PRAVIK_OBJECT(WebResponse, pravik::Object)
public:
    virtual pravik::Array<uint8_t>* get_Bytes() = 0;
    // None on success.
    virtual System::String* get_Error() = 0;
    // Header names in upper case, as the engine keeps them.
    virtual AnalyticsHeaders* get_ResponseHeaders() = 0;
    // What a routine yields to wait for the request's end.
    virtual pravik::Object* get_Request() = 0;
    // The value under the name in upper case; none when absent.
    System::String* GetHeader(System::String* name);
    System::String* ToString() override;
};

// A finished (or running) engine web request.
class EngineWebResponse final : public WebResponse
{
    PRAVIK_OBJECT(EngineWebResponse, WebResponse)
public:
    void Ctor(TavroEngine::WWW* request) { Request = request; }
    pravik::Array<uint8_t>* get_Bytes() override { return Request->get_bytes(); }
    System::String* get_Error() override { return Request->get_error(); }
    // From the engine's header lines; its status line is the "STATUS" entry.
    AnalyticsHeaders* get_ResponseHeaders() override;
    pravik::Object* get_Request() override { return Request; }
    void Dispose() override { Request->Dispose(); }

    TavroEngine::WWW* Request = nullptr;
};

// Makes the web requests: a GET without bytes, a POST with them.
class IAnalyticsWebFactory
{
public:
    virtual ~IAnalyticsWebFactory() = default;
    virtual WebResponse* CreateWebRequest(System::String* url, pravik::Array<uint8_t>* body,
                                          AnalyticsHeaders* headers) = 0;
};

// Runs the client's routines and hands out its waits.
class IAnalyticsCoroutineRunner
{
public:
    virtual ~IAnalyticsCoroutineRunner() = default;
    virtual void StartCoroutine(System::Collections::IEnumerator* routine) = 0;
    virtual pravik::Object* WaitFor(int64_t seconds) = 0;
};

// The component the engine runs the client's routines on; it does nothing else.
class AnalyticsCoroutineHost final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(AnalyticsCoroutineHost, TavroEngine::PravikBehaviour)
};

// The engine's routines, on a hidden object that survives scene loads; one
// wait object per whole number of seconds.
class EngineCoroutineRunner final : public pravik::Object, public IAnalyticsCoroutineRunner
{
    PRAVIK_OBJECT(EngineCoroutineRunner, pravik::Object)
public:
    void Ctor();
    void StartCoroutine(System::Collections::IEnumerator* routine) override;
    pravik::Object* WaitFor(int64_t seconds) override;

    TavroEngine::GameObject* HostObject = nullptr;
    AnalyticsCoroutineHost* HostComponent = nullptr;
    System::Collections::Generic::Dictionary<int64_t, TavroEngine::WaitForSeconds*>* WaitCache = nullptr;
};

// The engine's web requests.
class EngineWebFactory final : public pravik::Object, public IAnalyticsWebFactory
{
    PRAVIK_OBJECT(EngineWebFactory, pravik::Object)
public:
    WebResponse* CreateWebRequest(System::String* url, pravik::Array<uint8_t>* body,
                                  AnalyticsHeaders* headers) override;
};

enum class AnalyticsRequestMethod : int32_t
{
    Get = 0,
    Post = 1,
};
PRAVIK_ENUM(AnalyticsRequestMethod);

using AnalyticsResponseCallback = System::ActionOf<WebResponse*>;

class AnalyticsRequest final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsRequest, pravik::Object)
public:
    static constexpr const char* kContentTypeHeader = "Content-Type";
    static constexpr const char* kDefaultContentType = "application/json";
    // Marks a request that carries a body, with or without its bytes.
    static constexpr const char* kBodyHeader = "X-Tavro-Analytics-Body";
    static constexpr const char* kBodyHeaderValue = "json";

    void Ctor();
    System::String* ToString() override;

    System::String* Url = nullptr;
    System::String* ContentType = nullptr;
    System::String* Body = nullptr;
    AnalyticsHeaders* Headers = nullptr;
    AnalyticsResponseCallback* Callback = nullptr;
    AnalyticsRequestMethod Method = AnalyticsRequestMethod::Get;
};

class AnalyticsRequestSender final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsRequestSender, pravik::Object)
public:
    // Managed objects implementing IAnalyticsCoroutineRunner and IAnalyticsWebFactory.
    void Ctor(pravik::Object* runner, pravik::Object* factory);
    // Starts the request and returns at once; the callback runs once it
    // finished. A header named twice raises ArgumentException here, and
    // nothing is sent.
    void Send(AnalyticsRequest* request);

    pravik::Object* runner = nullptr;
    pravik::Object* factory = nullptr;

private:
    pravik::Routine Run(System::String* url, pravik::Array<uint8_t>* body, AnalyticsHeaders* headers,
                        AnalyticsResponseCallback* callback);
};

} // namespace game
