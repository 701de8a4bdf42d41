// Transfers of save data to a web service on the loopback: the form a
// transfer posts, uploads, downloads and loads of the response, the
// service's answers, one transfer at a time, and the typed uploads' routine
// driven by hand and by the engine's coroutines.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultLoadedEntries.h"
#include "game/savegame/VaultWeb.h"
#include "managed/engine/platform/WWW.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ReportCapture.h"

namespace VaultWebTests
{
namespace
{
using game::Vault;
using game::VaultWeb;
using game::VaultWebUploadRoutine;
using System::String;

// Decodes one URL-encoded name or value: "a%20b+c" becomes "a b c". A "%" without two characters
// after it is kept as it is, while two that do not begin with a hexadecimal digit make std::stoi
// throw.
std::string UrlDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
            decoded += ' ';
        else if (text[i] == '%' && i + 2 < text.size())
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)), i += 2;
        else
            decoded += text[i];
    }
    return decoded;
}

// The form fields of a URL-encoded or multipart body, by name.
std::map<std::string, std::string> FormFields(const HttpExchange& exchange)
{
    std::map<std::string, std::string> fields;
    const std::string* type = exchange.Header("Content-Type");
    if (type && *type == "application/x-www-form-urlencoded")
    {
        // The added "&" ends the last pair like the others, so "a=1&b=2" needs no special case
        // after the loop. An empty body gives one empty pair, which has no "=" and is skipped.
        std::string body = exchange.body + "&";
        for (size_t start = 0, end; (end = body.find('&', start)) != std::string::npos; start = end + 1)
        {
            std::string pair = body.substr(start, end - start);
            // Splitting at the first "=" comes before decoding, so an encoded "=" or "&" inside a
            // value does not break the pair. A repeated name keeps its last value.
            size_t equals = pair.find('=');
            if (equals != std::string::npos)
                fields[UrlDecoded(pair.substr(0, equals))] = UrlDecoded(pair.substr(equals + 1));
        }
        return fields;
    }
    size_t at = type ? type->find("boundary=\"") : std::string::npos;
    if (at == std::string::npos)
        return fields;
    // Skips the 10 characters of boundary=" and takes a fixed 40, so a boundary of another length
    // would not be recognised.
    std::string boundary = type->substr(at + 10, 40);
    // The line break belongs to the delimiter. It therefore stays out of the part before it, and
    // the first boundary also needs one in front of it.
    std::string delimiter = "\r\n--" + boundary;
    const std::string& body = exchange.body;
    for (size_t part = body.find(delimiter); part != std::string::npos;)
    {
        size_t start = part + delimiter.size() + 2;
        // A part ends at the next delimiter. At the closing one no other follows, which ends the
        // loop.
        size_t next = body.find(delimiter, start);
        if (next == std::string::npos)
            break;
        size_t headersEnd = body.find("\r\n\r\n", start);
        size_t name = body.find("name=\"", start);
        // A name found beyond the header's end would be text from the data, so it is not accepted.
        if (headersEnd == std::string::npos || name == std::string::npos || name > headersEnd)
            break;
        std::string key = body.substr(name + 6, body.find('"', name + 6) - name - 6);
        // The data starts after the blank line's four characters and is copied undecoded, so
        // binary save data arrives as it was sent.
        fields[key] = body.substr(headersEnd + 4, next - headersEnd - 4);
        part = next;
    }
    return fields;
}

// A save service: files by name for one user, answering the two-character
// codes for a refused login ("01") and a missing file ("02").
class SaveService
{
public:
    // The handler captures this, so the service has to stay at the address where it was built.
    SaveService() : m_Server([this](const HttpExchange& exchange) { return Answer(exchange); }) {}

    std::string Url(const std::string& parameters = "") const
    {
        std::string url = m_Server.Url("/saves");
        return parameters.empty() ? url : url + "?" + parameters;
    }
    std::vector<HttpExchange> Requests() { return m_Server.Requests(); }
    LoopbackHttpServer& Server() { return m_Server; }

    // Answer holds this for the whole reply, so two requests cannot interleave their changes to
    // the files.
    std::mutex m_Mutex;
    std::map<std::string, std::string> m_Files;
    std::string m_Override; // answered instead, when set
    bool m_Pause = false;

private:
    ScriptedReply Answer(const HttpExchange& exchange)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ScriptedReply reply = Reply(FormFields(exchange));
        if (m_Pause)
            reply.pauseAfter = 0;
        return reply;
    }
    // Takes the fields by value because operator[] inserts the names it does not find; a missing
    // field reads as empty. An override is answered first, even before the login is checked.
    ScriptedReply Reply(std::map<std::string, std::string> fields)
    {
        if (!m_Override.empty())
            return HttpReply(200, m_Override);
        // The expected value is the hash of the one-letter password in kLogin, which the first
        // test below checks against HashPassword.
        if (fields["username"] != "player" || fields["pw"] != "834e7157d572a08c72e18d5faeef1373")
            return HttpReply(200, "01");
        const std::string& file = fields["webfilename"];
        const std::string& mode = fields["mode"];
        if (mode == "upload")
        {
            m_Files[file] = fields["data"];
            return HttpReply(200, "stored");
        }
        // Listing comes before the file lookup, so it does not answer "02" when the request names
        // no stored file. The names are joined by line breaks with none at the end.
        if (mode == "list")
        {
            std::string names;
            for (const auto& [name, bytes] : m_Files)
                names += (names.empty() ? "" : "\n") + name;
            return HttpReply(200, names);
        }
        auto found = m_Files.find(file);
        if (found == m_Files.end())
            return HttpReply(200, "02");
        if (mode == "delete")
        {
            m_Files.erase(found);
            return HttpReply(200, "deleted");
        }
        // A download ends here, as does any mode not handled above.
        return HttpReply(200, found->second);
    }

    // Declared after the members its handler uses, so it is constructed after them and destroyed
    // before them.
    LoopbackHttpServer m_Server;
};

// Names the file and the user the service accepts; tests append further parameters with "&".
constexpr const char* kLogin = "webfilename=slot&webuser=player&webpass=p";

class VaultWebTest : public VaultTest
{
protected:
    VaultWeb* Web(const std::string& parameters = kLogin)
    {
        return pravik::New<VaultWeb>(String::New(m_Service.Url(parameters)));
    }
    // Steps a routine as a caller that polls would.
    static bool Run(System::Collections::IEnumerator* routine)
    {
        // True means that the routine came to its end, not that the transfer succeeded; tests look
        // at m_IsError for that.
        return PollUntil([&] { return !routine->MoveNext(); });
    }
    static bool WaitUntilDone(TavroEngine::WWW* request)
    {
        return PollUntil([&] { return request->get_isDone(); });
    }

    // A fixture is built for each test, so each starts with a service that holds no files.
    SaveService m_Service;
};

TEST_F(VaultWebTest, APasswordIsSentAsTheLowerCaseHexOfItsMd5)
{
    EXPECT_EQ(VaultWeb::HashPassword(Str(""))->ToUtf8(), "d47674ac2c7e54972b55dccb0338e717");
    EXPECT_EQ(VaultWeb::HashPassword(Str("p"))->ToUtf8(), "834e7157d572a08c72e18d5faeef1373");

    // The added tag is what makes the form's target "tag" further down.
    VaultWeb* web = Web(std::string(kLogin) + "&tag=t");
    ASSERT_TRUE(Run(web->Download()));
    // The service has no file "slot" and answers "02" to these requests. That does not matter
    // here, since the test looks at what was sent.
    ASSERT_TRUE(Run(web->Delete()));
    // From here the password counts as hashed already, so the third request carries the plain "p"
    // while the first carried its hash.
    web->m_PasswordIsHashed = true;
    ASSERT_TRUE(Run(web->Download()));
    std::vector<HttpExchange> requests = m_Service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The parameters never travel in the address.
    EXPECT_EQ(requests[0].target, "/saves");
    std::map<std::string, std::string> fields = FormFields(requests[0]);
    EXPECT_EQ(fields["webfilename"], "slot");
    EXPECT_EQ(fields["tag"], "t");
    EXPECT_EQ(fields["username"], "player");
    EXPECT_EQ(fields["pw"], "834e7157d572a08c72e18d5faeef1373");
    EXPECT_EQ(fields["mode"], "download");
    EXPECT_EQ(fields["target"], "tag");
    EXPECT_EQ(FormFields(requests[1])["mode"], "delete");
    EXPECT_EQ(FormFields(requests[2])["pw"], "p") << "an already hashed password goes as it is";
}

TEST_F(VaultWebTest, AnUploadedDataSetIsDownloadedAndLoadedWithoutTouchingLocalStorage)
{
    Vault::Save<int32_t>(5, Id("local.txt", "tag=b"));
    Vault::Save<String*>(Str("abc"), Id("local.txt", "tag=a"));
    VaultWeb* web = Web();
    ASSERT_TRUE(Run(web->Upload(Vault::LoadRaw(Id("local.txt")))));
    EXPECT_TRUE(web->m_IsDone);
    EXPECT_FALSE(web->m_IsError) << web->m_ErrorMessage->ToUtf8();
    // The service received the local file's exact bytes, so neither the upload nor the form
    // encoding altered them.
    EXPECT_EQ(m_Service.m_Files["slot"], ReadTestFile(PathOf("local.txt")));

    // With the local file gone and a new VaultWeb, the values below can come only from the
    // downloaded response.
    std::remove(PathOf("local.txt").c_str());
    VaultWeb* download = Web();
    ASSERT_TRUE(Run(download->Download()));
    EXPECT_FALSE(download->m_IsError);
    EXPECT_EQ(download->Load<int32_t>(Str("b")), 5);
    EXPECT_EQ(download->Load<String*>(Str("a"))->ToUtf8(), "abc");
    game::VaultLoadedEntries* all = download->LoadAll();
    EXPECT_TRUE(all->TagExists(Str("a")) && all->TagExists(Str("b")));
    // Loading from the response must not have recreated the local file.
    EXPECT_FALSE(Vault::Exists(Id("local.txt")));

    download->SaveResponse(Id("copy.txt"));
    EXPECT_EQ(Vault::Load<int32_t>(Id("copy.txt", "tag=b")), 5);

    // The same object can start another transfer once the last has finished; its response is then
    // the list of names.
    ASSERT_TRUE(Run(download->GetFilenames()));
    pravik::Array<String*>* names = download->GetFilenameList();
    ASSERT_EQ(names->Length(), 1u);
    EXPECT_EQ(names->Data()[0]->ToUtf8(), "slot");
}

TEST_F(VaultWebTest, TheServicesAnswersSetTheErrorState)
{
    struct Case
    {
        const char* answer;
        bool error;
        const char* code;
    } const cases[] = {
        {"01", true, "LoginFailed"}, {"02", true, "FileNotFound"},       {"03", true, "StoreFailed"},
        {"04", true, "BadRequest"},  {"05", true, "ServiceUnavailable"}, {"99", false, ""},
        {"stored", false, ""},
    };
    for (const Case& c : cases)
    {
        m_Service.m_Override = c.answer;
        VaultWeb* web = Web();
        ASSERT_TRUE(Run(web->Upload(Str("text"))));
        EXPECT_TRUE(web->m_IsDone) << c.answer;
        EXPECT_EQ(web->m_IsError, c.error) << c.answer;
        EXPECT_EQ(web->m_ErrorCode->ToUtf8(), c.code) << c.answer;
        EXPECT_EQ(web->m_ErrorMessage->Length() > 0, c.error) << c.answer;
    }
    // With the override gone the service checks the login again, and the user "someone" gets "01".
    m_Service.m_Override.clear();
    VaultWeb* wrongUser = Web("webfilename=slot&webuser=someone&webpass=p");
    ASSERT_TRUE(Run(wrongUser->Download()));
    EXPECT_TRUE(wrongUser->m_IsError);
}

TEST_F(VaultWebTest, ARequestThatFailsIsAnErrorAndAPlainRemoteAddressIsRefused)
{
    // The loopback address is accepted although it is plain HTTP, so this transfer gets as far as
    // the request and fails there.
    VaultWeb* unreachable = pravik::New<VaultWeb>(Str("http://127.0.0.1:1/saves?webuser=player"));
    ASSERT_TRUE(Run(unreachable->Download()));
    EXPECT_TRUE(unreachable->m_IsDone);
    EXPECT_TRUE(unreachable->m_IsError);
    EXPECT_EQ(unreachable->m_ErrorCode->ToUtf8(), "RequestFailed");

    ReportCapture reports;
    // A plain address on another host is refused with a code of its own, which sets it apart from
    // a request that was tried and failed.
    VaultWeb* remote = pravik::New<VaultWeb>(Str("http://saves.example/slot?webpass=secret"));
    ASSERT_TRUE(Run(remote->Upload(Str("x"))));
    EXPECT_TRUE(remote->m_IsError);
    EXPECT_EQ(remote->m_ErrorCode->ToUtf8(), "AddressRefused");
    // The log names the address but leaves out what follows the "?", where the password is.
    EXPECT_TRUE(reports.Contains("http://saves.example/slot"));
    EXPECT_FALSE(reports.Contains("secret")) << "a password never reaches the log";
}

TEST_F(VaultWebTest, ATransferStartedWhileAnotherRunsIsRefused)
{
    // Set before the first transfer, so that its answer is held back and the transfer is certain
    // to be running below.
    m_Service.m_Pause = true;
    VaultWeb* web = Web();
    pravik::Routine first = web->Download();
    ASSERT_TRUE(first.Get()->MoveNext());
    ASSERT_TRUE(m_Service.Server().WaitForPause());
    auto* running = static_cast<TavroEngine::WWW*>(first.Get()->get_Current());

    ReportCapture reports;
    // A refused transfer is a routine that ends at its first step. The log tells the caller, and
    // the running transfer is left alone.
    EXPECT_FALSE(web->Upload(Str("other")).Get()->MoveNext());
    EXPECT_FALSE(web->UploadList(pravik::New<System::Collections::Generic::List<int32_t>>())->MoveNext());
    EXPECT_TRUE(reports.Contains("still running"));
    // A load of the unfinished response is logged and still read.
    EXPECT_EQ(web->Load<int32_t>(Str("b")), 0);
    EXPECT_TRUE(reports.Contains("still running"));

    // Cleared before Resume, so that a later reply would not be held back too.
    m_Service.m_Pause = false;
    m_Service.Server().Resume();
    ASSERT_TRUE(Run(first.Get()));
    EXPECT_EQ(m_Service.Requests().size(), 1u) << "nothing else was sent";
    EXPECT_EQ(static_cast<TavroEngine::WWW*>(first.Get()->get_Current()), running);
    // The file "slot" was not uploaded, so the service answers "02".
    EXPECT_TRUE(web->m_IsError) << "the first transfer's own answer: no such file";
}

TEST_F(VaultWebTest, ATypedUploadPostsItsEntryAtTheFirstStepAndExaminesTheAnswerAtTheSecond)
{
    VaultWeb* web = Web(std::string(kLogin) + "&tag=s");
    auto* stack = pravik::New<System::Collections::Generic::Stack<int32_t>>();
    stack->Push(1);
    VaultWebUploadRoutine* routine = web->UploadStack(stack);
    // The state is 0 before the first step, 1 while the request is under way and -1 once the
    // routine has ended.
    EXPECT_EQ(routine->m_State, 0);
    EXPECT_TRUE(m_Service.Requests().empty()) << "nothing happens before the routine runs";
    // Since the entry is written at the first step, this later push is part of the upload, and the
    // download below pops 2 before 1. A caller must not change the collection in between by
    // accident.
    stack->Push(2); // the data is written when the routine first runs

    ASSERT_TRUE(routine->MoveNext());
    EXPECT_EQ(routine->m_State, 1);
    auto* request = static_cast<TavroEngine::WWW*>(routine->get_Current());
    ASSERT_NE(request, nullptr);
    EXPECT_NE(routine->m_Writer, nullptr);
    // The second step examines the answer, so the request has to be finished before it.
    ASSERT_TRUE(WaitUntilDone(request));
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_TRUE(web->m_IsDone);
    EXPECT_FALSE(web->m_IsError);
    // The writer is kept while the request runs and released with the second step.
    EXPECT_EQ(routine->m_Writer, nullptr);
    EXPECT_FALSE(routine->MoveNext()) << "a finished routine stays finished";
    EXPECT_TRUE(Raises<System::NotSupportedException>([&] { routine->Reset(); }));

    VaultWeb* download = Web(std::string(kLogin) + "&tag=s");
    ASSERT_TRUE(Run(download->Download()));
    System::Collections::Generic::Stack<int32_t>* loaded = download->LoadStack<int32_t>(Str("s"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Pop(), 2);
    EXPECT_EQ(loaded->Pop(), 1);

    // A service code is an error of the transfer, not of the routine.
    m_Service.m_Override = "03";
    // The earlier upload has ended, so the same object may start another. The code "03" ends the
    // routine normally and shows up in the error state.
    VaultWebUploadRoutine* refused = web->Upload<int32_t>(7);
    ASSERT_TRUE(refused->MoveNext());
    ASSERT_TRUE(WaitUntilDone(static_cast<TavroEngine::WWW*>(refused->get_Current())));
    EXPECT_FALSE(refused->MoveNext());
    EXPECT_TRUE(web->m_IsDone);
    EXPECT_TRUE(web->m_IsError);
    EXPECT_EQ(web->m_ErrorCode->ToUtf8(), "StoreFailed");
}

TEST_F(VaultWebTest, DisposingAWaitingUploadLetsTheWriterGoAndNeverReadsTheAnswer)
{
    VaultWeb* web = Web(std::string(kLogin) + "&tag=v");
    VaultWebUploadRoutine* routine = web->UploadArray(pravik::Array<int32_t>::New({1, 2}));
    ASSERT_TRUE(routine->MoveNext());
    // The answer has arrived before the Dispose, so m_IsDone staying false below shows that it was
    // not examined, and not that it was late.
    ASSERT_TRUE(WaitUntilDone(static_cast<TavroEngine::WWW*>(routine->get_Current())));
    routine->Dispose();
    EXPECT_EQ(routine->m_Writer, nullptr);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_FALSE(web->m_IsDone);

    // A write that fails releases the writer and sends nothing.
    size_t sent = m_Service.Requests().size();
    // The plug-in has no serialiser for VaultSettings. The upload is created without complaint and
    // raises at its first step, where the data is written.
    VaultWebUploadRoutine* failing = web->Upload<game::VaultSettings*>(pravik::New<game::VaultSettings>());
    // Reaching the write at all shows that the disposed upload no longer counts as running;
    // otherwise this step would end quietly as a refused transfer.
    EXPECT_TRUE(Raises<System::ArgumentException>([&] { failing->MoveNext(); }));
    EXPECT_EQ(failing->m_Writer, nullptr);
    EXPECT_FALSE(failing->MoveNext());
    EXPECT_EQ(m_Service.Requests().size(), sent);
}

TEST_F(VaultWebTest, EachLoadReadsWithItsOwnCopyOfTheSettings)
{
    Vault::Save<int32_t>(8, Id("mixed.txt", "tag=hidden&encrypt=true&password=pw"));
    Vault::Save<int32_t>(7, Id("mixed.txt", "tag=plain"));
    // The password given here decrypts entries and is separate from webpass, which logs in to the
    // service.
    VaultWeb* web = Web(std::string(kLogin) + "&password=pw");
    ASSERT_TRUE(Run(web->Upload(Vault::LoadRaw(Id("mixed.txt")))));
    ASSERT_TRUE(Run(web->Download()));
    EXPECT_EQ(web->Load<int32_t>(Str("hidden")), 8);
    // The encrypted entry is read first on purpose: had its mark been kept in the shared settings,
    // this plain entry would then be treated as encrypted.
    EXPECT_EQ(web->Load<int32_t>(Str("plain")), 7) << "the encrypted entry's mark stays with its read";
    EXPECT_FALSE(web->m_Settings->m_Encrypt);
}

// A behaviour whose coroutine is the upload's routine.
class UploadHost final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(UploadHost, TavroEngine::PravikBehaviour)
};
PRAVIK_DEFINE_CLASS(UploadHost, {.image = game::kGameImage, .nameSpace = "VaultTests", .name = "UploadHost"});

TEST_F(VaultWebTest, TheEngineResumesAnUploadOnceItsRequestHasFinished)
{
    auto* host = MakeGameObject("host")->AddComponent<UploadHost>();
    VaultWeb* web = Web(std::string(kLogin) + "&tag=q");
    auto* queue = pravik::New<System::Collections::Generic::Queue<String*>>();
    queue->Enqueue(Str("front"));
    queue->Enqueue(Str("back"));
    VaultWebUploadRoutine* routine = web->UploadQueue(queue);
    // StartCoroutine runs the routine up to its first yield at once, so the entry is written and
    // the request started before any frame ends.
    host->StartCoroutine(routine);
    EXPECT_EQ(routine->m_State, 1) << "the first step ran at the start";
    ASSERT_TRUE(PollUntil(
        [&]
        {
            // Frames have to end for the engine to look at its waiting coroutines; without this
            // call the routine would stay in state 1.
            EndFrame();
            return web->m_IsDone;
        }));
    EXPECT_EQ(routine->m_State, -1);
    EXPECT_FALSE(web->m_IsError);

    VaultWeb* download = Web(std::string(kLogin) + "&tag=q");
    ASSERT_TRUE(Run(download->Download()));
    System::Collections::Generic::Queue<String*>* loaded = download->LoadQueue<String*>(Str("q"));
    ASSERT_NE(loaded, nullptr);
    // The first element enqueued comes out first, so the queue's order survived the upload and the
    // download.
    EXPECT_EQ(loaded->Dequeue()->ToUtf8(), "front");
}

} // namespace
} // namespace VaultWebTests
