// A web service's answers to the save plug-in's transfers, from arbitrary
// bytes a loopback server sends: the first byte picks the transfer (a
// download, a listing, an upload) and whether the rest is the whole HTTP
// response or the body of a 200 answer. Each transfer ends done, as an error
// with its code and text or not; the response then loads as the game loads
// it (its text, its lines as file names, every entry and a typed read under
// the first tag). Damaged data may only fail with a managed exception.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/savegame/VaultLoadedEntries.h"
#include "game/savegame/VaultWeb.h"
#include "platform/pravik/Exception.h"
#include "runtime/bindings/web/WebBindings.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
std::mutex g_Mutex;
ScriptedReply g_Reply;

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = []
    {
        LoopbackHttpServer::Options options;
        options.maxRequests = 1 << 30;
        options.maxSeconds = 1e9;
        return new LoopbackHttpServer(
            [](const HttpExchange&)
            {
                std::lock_guard<std::mutex> lock(g_Mutex);
                return g_Reply;
            },
            options);
    }();
    return *server;
}

template <typename F> void Guarded(F&& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException&)
    {
    }
}

bool Run(System::Collections::IEnumerator* routine)
{
    return PollUntil([&] { return !routine->MoveNext(); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine({NetworkWebStartUp(), WebBindingsStartUp()});
    if (!started)
        std::abort();
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Reply = (data[0] & 1) != 0 ? ScriptedReply{rest} : HttpReply(200, rest);
    }
    const std::string url = Server().Url("/saves") + "?webfilename=slot&webuser=player&webpass=p";
    auto* web = pravik::New<game::VaultWeb>(System::String::New(url));
    const int transfer = data[0] >> 1 & 3;
    bool ran = false;
    Guarded(
        [&]
        {
            pravik::Routine routine = transfer == 0   ? web->Download()
                                      : transfer == 1 ? web->GetFilenames()
                                                      : web->Upload(System::String::New("data"));
            ran = Run(routine.Get());
        });
    if (!ran)
        return 0;
    if (!web->m_IsDone ||
        (web->m_IsError && (web->m_ErrorCode->Length() == 0 || web->m_ErrorMessage->Length() == 0)))
        std::abort();
    Guarded([&] { web->GetText(); });
    Guarded([&] { web->GetFilenameList(); });
    System::String* tag = nullptr;
    Guarded(
        [&]
        {
            game::VaultLoadedEntries* all = web->LoadAll();
            pravik::Array<System::String*>* tags = all != nullptr ? all->GetTags() : nullptr;
            if (tags != nullptr && tags->Length() > 0)
                tag = tags->Data()[0];
        });
    if (tag != nullptr)
    {
        Guarded([&] { web->Load<int32_t>(tag); });
        Guarded([&] { web->Load<System::String*>(tag); });
    }
    return 0;
}
