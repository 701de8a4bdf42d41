/*
 * Runs http, https and file requests through libcurl and passes status, headers, body and
 * completion to the engine by a table of callbacks. Creating a connection settles its URL,
 * headers, classes and settings; starting it puts it on the web or the file queue, where a
 * Transfer performs it in rounds, one for the request and one more for a redirect or an
 * authentication retry. Caller and queue operation hold counted references, so either may let go
 * first. An abort sets a flag and then takes the callback mutex, the same one Deliver holds while
 * it checks that flag. Process-wide settings share one mutex and are copied at creation, so a
 * change reaches later connections only.
 */
#include "platform/webconnection/WWWConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "platform/uikit/UIKitAssert.h"
#include "platform/webconnection/WWWOperationQueue.h"
#include "platform/webconnection/WWWPlatformErrors.h"

// Entries keep insertion order and keys compare exactly, so two names that differ in case are two
// entries.
struct TavroHeaderDictionary
{
    std::vector<std::pair<std::string, std::string>> entries;
};

// The plain fields are filled in before the connection is queued and belong to the queue thread
// from then on. While it runs, threads meet only through the atomics, the two mutexes and the
// condition.
struct TavroWWWConnection
{
    // The caller's and, while it is queued or running, the queue operation's.
    std::atomic<int> references{1};
    // Handed back to the callbacks as it came; deleting the connection does not touch it.
    void* udata = nullptr;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string url; // without credentials
    std::string user;
    std::string password;
    // False also for a malformed header or method. Such a connection is still created and can be
    // started; Run then fails it as a bad URL without using the network.
    bool urlValid = false;
    bool isFile = false;
    std::string body;
    // Set for synchronous starts: a redirect is then delivered as the response instead of being
    // followed.
    bool manuallyHandleRedirect = false;
    TavroWWWConnectionCallbacks callbacks;
    // Path given to libcurl as its CA file; when empty, libcurl's own default applies.
    std::string certificateAuthorities;
    // The delegate class's authentication hook, chosen at creation.
    bool (*handleAuthenticationChallenge)(void*, const char*, std::string&, std::string&) = nullptr;

    // Written by the aborting thread, read by the queue thread at each step.
    std::atomic<bool> shouldAbort{false};
    // Held while a callback into the engine runs: an abort that has taken it
    // once knows that no callback is running and none will start.
    std::mutex callbackMutex;

    // Set by the end of a run or by an abort, whichever comes first, and never cleared.
    std::atomic<bool> done{false};
    std::mutex doneMutex;
    std::condition_variable doneCondition;
};

namespace
{
// Sixteen redirects are followed; the seventeenth ends the transfer with an error.
constexpr int kMaximumRedirects = 16;
constexpr long kConnectTimeoutSeconds = 60;
// A transfer that moves less than a byte a second for this long has timed out.
constexpr long kStalledSeconds = 60;
constexpr char kHttpWarning[] =
    "You are using download over http. Currently tavro adds NSAllowsArbitraryLoads to Info.plist to "
    "simplify transition, but it will be removed soon. Please consider updating to https.";

std::mutex g_SettingsMutex;
TavroWWWConnectionCallbacks g_Callbacks; // guarded by g_SettingsMutex
std::string g_CertificateAuthorities;    // guarded by g_SettingsMutex

constexpr char kDefaultDelegateClass[] = "TavroWWWConnectionDelegate";
constexpr char kDefaultProviderClass[] = "TavroWWWRequestDefaultProvider";

TavroWWWRequest DefaultAllocRequest(const char* method, const std::string& url,
                                    const std::vector<std::pair<std::string, std::string>>& headers)
{
    // A null method becomes an empty one, which CreateConnection turns into GET.
    return TavroWWWRequest{method != nullptr ? method : "", url, headers};
}

// The registered classes and the two class-name settings, guarded by g_SettingsMutex.
struct ReplaceableClasses
{
    std::vector<TavroWWWConnectionDelegateClass> delegates{
        TavroWWWConnectionDelegateClass{kDefaultDelegateClass, true, nullptr},
        // Its hook sees no server-trust challenge (the platform's standard
        // rules take those) and answers others as the base does.
        TavroWWWConnectionDelegateClass{"TavroWWWConnectionSelfSignedCertDelegate", true, nullptr}};
    std::vector<TavroWWWRequestProviderClass> providers{
        TavroWWWRequestProviderClass{kDefaultProviderClass, true, &DefaultAllocRequest}};
    std::string delegateName = kDefaultDelegateClass;
    std::string providerName = kDefaultProviderClass;
};
// Callers hold g_SettingsMutex. The object is created on first use and never deleted, so it can
// still be used while the process exits.
ReplaceableClasses& Classes()
{
    static ReplaceableClasses* classes = new ReplaceableClasses;
    return *classes;
}

template <class Class> const Class* FindClass(const std::vector<Class>& classes, const std::string& name)
{
    for (const Class& klass : classes)
        if (klass.name == name)
            return &klass;
    return nullptr;
}

// Replacing an entry of the same name keeps names unique, so FindClass has at most one match.
template <class Class> void Register(std::vector<Class>& classes, const Class& klass)
{
    for (Class& existing : classes)
        if (existing.name == klass.name)
        {
            existing = klass;
            return;
        }
    classes.push_back(klass);
}

void ReportClassMisuse(const char* description)
{
    std::string message = std::string(description) + " (Classes/Tavro/WWWConnection, <Unknown File>)";
    UIKitAssertionFailure(message.c_str());
}

bool IsTokenCharacter(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return true;
    // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61). Neighbours stay
    // out: '@' becomes 0x60 and '[' becomes 0x7B, just outside the letters.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
        return true;
    // strchr would find the terminating NUL as well, hence the test for zero.
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsTokenCharacter(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool HasLineBreakOrNul(std::string_view text)
{
    // The length is given because a view made from the literal alone would end before the NUL and
    // not search for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsUtf8(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0)
    {
        // The lead byte tells how many continuation bytes follow: 0xC3 shifted right by 5 is 6, so
        // one follows, and 0xA9 passes because its top two bits are 10. A text cut off inside a
        // character stops at its NUL, which fails that test, so nothing past the end is read.
        int follow = *bytes < 0x80         ? 0
                     : (*bytes >> 5) == 6  ? 1
                     : (*bytes >> 4) == 14 ? 2
                     : (*bytes >> 3) == 30 ? 3
                                           : -1;
        if (follow < 0)
            return false;
        ++bytes;
        for (int i = 0; i < follow; ++i, ++bytes)
            if ((*bytes & 0xC0) != 0x80)
                return false;
    }
    return true;
}

// Folds ASCII letters only, whatever the locale, as header names, schemes and host names need.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] | 0x20) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] | 0x20) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

void CurlGlobalInit()
{
    static std::once_flag once;
    // Connections may be created on several threads at once; call_once makes the others wait until
    // libcurl is set up.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The parts of a URL that decide where credentials may go.
struct Origin
{
    std::string scheme;
    std::string host;
    std::string port;
};

// A missing part comes back as an empty string, so callers cannot tell missing from empty. The
// text belongs to libcurl and is freed here; curl_free accepts null.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    std::string value;
    if (curl_url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr)
        value = text;
    curl_free(text);
    return value;
}

bool ParseOrigin(const std::string& text, Origin& origin)
{
    CURLU* url = curl_url();
    bool parsed = curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    if (parsed)
    {
        origin.scheme = UrlPart(url, CURLUPART_SCHEME);
        origin.host = UrlPart(url, CURLUPART_HOST);
        // The default port is filled in, so an https URL without a port and one with 443 compare
        // equal.
        origin.port = UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    }
    curl_url_cleanup(url);
    return parsed;
}

// Resolves a Location value against the URL it came from.
bool ResolveReference(const std::string& base, const std::string& reference, std::string& resolved)
{
    CURLU* url = curl_url();
    // Setting a relative URL on a handle that already holds one resolves it: the path /a/b with
    // the reference c gives /a/c. CURLU_URLENCODE lets a Location with unescaped spaces through.
    bool ok = curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
              curl_url_set(url, CURLUPART_URL, reference.c_str(), CURLU_URLENCODE) == CURLUE_OK;
    if (ok)
        resolved = UrlPart(url, CURLUPART_URL);
    curl_url_cleanup(url);
    return ok && !resolved.empty();
}

// Connections and name lookups are shared by the queue threads' handles, so
// that a request reuses the connection an earlier one left open.
class CurlShare
{
public:
    CurlShare()
    {
        CurlGlobalInit();
        m_Share = curl_share_init();
        // The lock functions go in before any data is shared, since libcurl calls them from every
        // thread that uses the share.
        curl_share_setopt(m_Share, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(m_Share, CURLSHOPT_UNLOCKFUNC, &Unlock);
        curl_share_setopt(m_Share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(m_Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    CURLSH* Get() const { return m_Share; }

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<CurlShare*>(user)->m_Mutexes[size_t(data) % kLocks].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<CurlShare*>(user)->m_Mutexes[size_t(data) % kLocks].unlock();
    }

    // One mutex for each kind of shared data, so that a thread holding one kind can still lock
    // another.
    static constexpr size_t kLocks = CURL_LOCK_DATA_LAST;
    CURLSH* m_Share;
    std::mutex m_Mutexes[kLocks];
};

// Never destroyed: queue threads may still hold handles that use it while
// the process ends.
CurlShare& GetCurlShare()
{
    static CurlShare* share = new CurlShare();
    return *share;
}

// Each queue thread keeps one easy handle for all its transfers.
class ThreadHandle
{
public:
    ~ThreadHandle()
    {
        if (m_Easy != nullptr)
            curl_easy_cleanup(m_Easy);
    }
    // Returns the handle with default options, so nothing set for an earlier transfer carries
    // over; a reset keeps open connections. A second call on the same thread resets the handle the
    // first caller has, so transfers on one thread must not nest.
    CURL* Get()
    {
        if (m_Easy == nullptr)
        {
            CurlGlobalInit();
            m_Easy = curl_easy_init();
        }
        else
            curl_easy_reset(m_Easy);
        return m_Easy;
    }

private:
    CURL* m_Easy = nullptr;
};

thread_local ThreadHandle t_Handle;

WWWOperationQueue& WebQueue()
{
    static WWWOperationQueue queue("TavroWWWWeb", TavroWWWWebQueueWidth());
    return queue;
}

WWWOperationQueue& FileQueue()
{
    static WWWOperationQueue queue("TavroWWWFile", TavroWWWFileQueueWidth());
    return queue;
}

void ReleaseConnection(TavroWWWConnection* connection)
{
    // The thread that drops the last reference deletes. The acquire-release order makes the other
    // holder's writes visible to it first.
    if (connection->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete connection;
}

// May run twice for one connection, from the transfer and from an abort. The caller must hold a
// reference, as the condition is used after the lock is gone.
void FinishConnection(TavroWWWConnection& connection)
{
    {
        // Setting the flag under the mutex keeps a waiter that has just found it false from going
        // to sleep after the notification.
        std::lock_guard<std::mutex> lock(connection.doneMutex);
        connection.done.store(true);
    }
    connection.doneCondition.notify_all();
}

void DeviceLog(const TavroWWWConnectionCallbacks& callbacks, const char* message)
{
    if (callbacks.deviceLog != nullptr)
        callbacks.deviceLog(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

// Calls into the engine unless the connection was aborted; false when aborted.
template <class Call> bool Deliver(TavroWWWConnection& connection, Call call)
{
    // The flag is read after locking. An abort stores it before it takes this mutex, so a call
    // either finishes before the abort returns or does not start.
    std::lock_guard<std::mutex> lock(connection.callbackMutex);
    if (connection.shouldAbort.load())
        return false;
    call(connection.callbacks);
    return true;
}

bool IsRedirectStatus(int64_t status)
{
    // 304 answers a conditional request and 306 is unused, so neither redirects. The others count
    // only together with a Location field.
    return (status >= 300 && status <= 308) && status != 304 && status != 306;
}

// One run of a connection on its queue thread: the request, then the
// redirects and the authentication retry it leads to.
class Transfer
{
public:
    explicit Transfer(TavroWWWConnection& connection)
        : m_Connection(connection), m_Url(connection.url), m_Method(connection.method),
          m_SendBody(!connection.body.empty())
    {
        // Taken from the first URL and not updated by redirects; MayAnswerChallenge compares the
        // current URL with it.
        ParseOrigin(connection.url, m_Origin);
    }
    // libcurl uses the list without copying it, so it has to live until the transfer has ended.
    ~Transfer() { curl_slist_free_all(m_HeaderList); }

    void Run();

private:
    enum class Disposition
    {
        kWaiting,   // no complete response header yet
        kDelivered, // the response went to the engine, its body follows it
        kDiscarded, // a redirect or a challenge this layer answers itself
        kStopped,   // the transfer ends here
    };

    void Configure(CURL* easy);
    void ResetResponse();
    void OnHeaderLine(std::string_view line);
    void OnHeadersComplete();
    void DeliverResponse(const std::vector<std::pair<std::string, std::string>>& fields);
    void DeliverFileResponse();
    const std::string* FindField(std::string_view name) const;
    bool MayAnswerChallenge() const;
    void Fail(int32_t code);

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* user);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* user);
    static int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);

    TavroWWWConnection& m_Connection;
    Origin m_Origin;
    std::string m_Url;
    std::string m_Method;
    bool m_SendBody;
    bool m_UseCredentials = false;
    curl_slist* m_HeaderList = nullptr;
    // Counts over all rounds of the run, which is what ends a redirect loop.
    int m_Redirects = 0;

    // The response being read.
    int64_t m_Status = 0;
    bool m_StatusLineSeen = false;
    std::vector<std::pair<std::string, std::string>> m_Fields;
    Disposition m_Disposition = Disposition::kWaiting;
    uint64_t m_EstimatedLength = 0;
    bool m_ResponseDelivered = false;

    // What the response asks of the next round.
    std::string m_RedirectTarget;
    bool m_RetryWithCredentials = false;
    bool m_ChallengeCancelled = false;
    bool m_TooManyRedirects = false;
    bool m_StoppedAtRedirect = false;
    // Highest upload count reported so far. It is not reset between rounds, so a body sent again
    // is reported only beyond that point.
    uint64_t m_Uploaded = 0;
};

// Clears what was read, not what was decided: the redirect target and the retry flag outlive it,
// and Run clears those at the start of a round.
void Transfer::ResetResponse()
{
    m_Status = 0;
    m_StatusLineSeen = false;
    m_Fields.clear();
    m_Disposition = Disposition::kWaiting;
}

// The pointer leads into m_Fields and is good until ResetResponse clears them.
const std::string* Transfer::FindField(std::string_view name) const
{
    for (const auto& field : m_Fields)
        if (EqualsIgnoringCase(field.first, name))
            return &field.second;
    return nullptr;
}

// Expects a handle with default options. It sets what this round needs and does not undo an
// earlier round's choices, such as a body or a HEAD, so Run resets the handle between rounds.
void Transfer::Configure(CURL* easy)
{
    TavroWWWConnection& c = m_Connection;
    curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, GetCurlShare().Get());
    // Without this, libcurl may use signals for name lookup timeouts, which does not work with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Requests go where their URL says, never through a proxy the environment names.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Redirects are followed by Run, which counts them, resolves their targets and may change the
    // method.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!c.certificateAuthorities.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, c.certificateAuthorities.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only with this off. It is called even when no data
    // moves, so a stalled transfer still notices an abort.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    if (m_SendBody)
    {
        // libcurl keeps the pointer and does not copy, so the body must not change until the
        // transfer ends. The explicit size lets it contain NUL bytes. This option turns the
        // request into a POST, so a PUT with a body needs its method name put back.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, c.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(c.body.size()));
        if (m_Method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
    }
    else if (m_Method == "GET")
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else if (m_Method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());

    // The previous round has ended, so its list is no longer in use.
    curl_slist_free_all(m_HeaderList);
    m_HeaderList = nullptr;
    bool expectGiven = false;
    for (const auto& header : c.headers)
    {
        // "Name;" is libcurl's form of a field with an empty value.
        std::string line = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        m_HeaderList = curl_slist_append(m_HeaderList, line.c_str());
        expectGiven = expectGiven || EqualsIgnoringCase(header.first, "Expect");
    }
    // libcurl may add "Expect: 100-continue" to a large upload by itself. A name with nothing
    // after the colon removes that field, unless the caller supplied one.
    if (!expectGiven)
        m_HeaderList = curl_slist_append(m_HeaderList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_HeaderList);

    if (m_UseCredentials)
    {
        curl_easy_setopt(easy, CURLOPT_USERNAME, c.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, c.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    }
}

void Transfer::Run()
{
    TavroWWWConnection& c = m_Connection;
    if (!c.urlValid)
    {
        Fail(kWWWErrorBadURL);
        return;
    }
    // Performs rounds until one gives a final answer. Response callbacks run on this thread inside
    // curl_easy_perform; they leave their decisions in the member flags, which are read after it
    // returns.
    CURL* easy = t_Handle.Get();
    for (;;)
    {
        ResetResponse();
        m_RedirectTarget.clear();
        m_RetryWithCredentials = false;
        Configure(easy);
        CURLcode code = curl_easy_perform(easy);
        // The abort has already marked the connection done, and Deliver would refuse further
        // calls.
        if (c.shouldAbort.load())
            return;
        // These flags are read before the result code. A header callback that stops the transfer
        // makes libcurl report a write error, which would hide the real reason.
        if (m_TooManyRedirects)
        {
            Fail(kWWWErrorTooManyRedirects);
            return;
        }
        if (m_ChallengeCancelled)
        {
            Fail(kWWWErrorUserCancelledAuthentication);
            return;
        }
        if (m_StoppedAtRedirect)
            break;
        if (!m_RedirectTarget.empty())
        {
            // Comes before the result code too: once the redirect's header is complete, an error
            // in its unwanted body does not matter.
            m_Url = m_RedirectTarget;
            // As browsers do: a moved or found POST, and every see-other,
            // continues as a GET without the body.
            if (m_Status == 303 ? m_Method != "HEAD" : (m_Status <= 302 && m_Method == "POST"))
            {
                // A POST answered with 302 gets here, and so does a PUT answered with 303. A POST
                // answered with 307 or 308 keeps its method and body, and a HEAD stays a HEAD.
                m_Method = "GET";
                m_SendBody = false;
            }
            curl_easy_reset(easy);
            continue;
        }
        if (m_RetryWithCredentials)
        {
            // Also marks the one retry as spent: OnHeadersComplete cancels the next challenge when
            // this is set.
            m_UseCredentials = true;
            curl_easy_reset(easy);
            continue;
        }
        if (code != CURLE_OK)
        {
            long verify = 0;
            curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify);
            int32_t failure = TavroWWWErrorFromCurl(code, verify);
            // A reply in no protocol libcurl speaks (no status line) came from
            // a server that was reached: its response is at fault, not the URL.
            char* address = nullptr;
            if (code == CURLE_UNSUPPORTED_PROTOCOL &&
                curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &address) == CURLE_OK && address != nullptr &&
                address[0] != 0)
                failure = kWWWErrorBadServerResponse;
            Fail(failure);
            return;
        }
        // An empty file never reaches WriteCallback, so its response is delivered here, still
        // ahead of requestDone.
        if (c.isFile && !m_ResponseDelivered)
            DeliverFileResponse();
        break;
    }
    Deliver(c,
            [&](const TavroWWWConnectionCallbacks& callbacks)
            {
                if (callbacks.requestDone != nullptr)
                    callbacks.requestDone(c.udata);
            });
    // Comes after requestDone, so a thread that waits for the connection wakes when the callbacks
    // are over.
    FinishConnection(c);
}

void Transfer::Fail(int32_t code)
{
    TavroWWWConnection& c = m_Connection;
    // Both calls go through one Deliver, so an abort cannot fall between the status and the
    // completion.
    Deliver(c,
            [&](const TavroWWWConnectionCallbacks& callbacks)
            {
                if (callbacks.setStatus != nullptr)
                    callbacks.setStatus(c.udata, code, TavroWWWErrorDescription(code));
                if (callbacks.requestDone != nullptr)
                    callbacks.requestDone(c.udata);
            });
    FinishConnection(c);
}

void Transfer::OnHeaderLine(std::string_view line)
{
    std::string_view name, value;
    int64_t status = 0;
    const TavroWWWHeaderLine kind = TavroWWWReadHeaderLine(line, status, name, value);
    if (kind == TavroWWWHeaderLine::kStatus)
    {
        // One transfer can carry several responses, such as a 100 followed by a 200. Each status
        // line starts afresh, so the fields of the earlier one are dropped.
        ResetResponse();
        m_StatusLineSeen = true;
        m_Status = status;
        return;
    }
    // Ignores lines before any status line and those after the header is settled, such as trailers
    // of a chunked body.
    if (!m_StatusLineSeen || m_Disposition != Disposition::kWaiting)
        return;
    if (kind == TavroWWWHeaderLine::kEnd)
    {
        OnHeadersComplete();
        return;
    }
    if (kind != TavroWWWHeaderLine::kField)
        return;
    for (auto& field : m_Fields)
        if (EqualsIgnoringCase(field.first, name))
        {
            // Repeated fields become one entry under the first spelling: "Vary: a" and "vary: b"
            // give "a, b".
            field.second.append(", ").append(value);
            return;
        }
    m_Fields.emplace_back(std::string(name), std::string(value));
}

// Needs both a user and a password, https, and the same scheme, host and port as the URL the
// connection was created with. After a redirect from port 443 to 8443 on one host, the answer is
// no.
bool Transfer::MayAnswerChallenge() const
{
    const TavroWWWConnection& c = m_Connection;
    Origin current;
    return !c.user.empty() && !c.password.empty() && ParseOrigin(m_Url, current) &&
           EqualsIgnoringCase(current.scheme, "https") &&
           EqualsIgnoringCase(current.scheme, m_Origin.scheme) &&
           EqualsIgnoringCase(current.host, m_Origin.host) && current.port == m_Origin.port;
}

void Transfer::OnHeadersComplete()
{
    TavroWWWConnection& c = m_Connection;
    // Interim responses are dropped, and the final one begins with its own status line.
    if (m_Status >= 100 && m_Status < 200)
    {
        ResetResponse();
        return;
    }
    const std::string* location = FindField("Location");
    if (IsRedirectStatus(m_Status) && location != nullptr)
    {
        std::string target;
        if (!ResolveReference(m_Url, *location, target))
        {
            // Not a place to go: the response stands as it is.
            DeliverResponse(m_Fields);
            return;
        }
        if (c.manuallyHandleRedirect)
        {
            std::vector<std::pair<std::string, std::string>> fields = m_Fields;
            // The engine receives the absolute target in place of a relative Location.
            for (auto& field : fields)
                if (EqualsIgnoringCase(field.first, "Location"))
                    field.second = target;
            DeliverResponse(fields);
            m_StoppedAtRedirect = true;
            // Must come after DeliverResponse, which sets kDelivered. kStopped makes
            // HeaderCallback return 0, which ends the transfer before the body.
            m_Disposition = Disposition::kStopped;
            return;
        }
        // Counted before comparing: the sixteenth redirect gives 16 > 16 and goes on, the
        // seventeenth stops.
        if (++m_Redirects > kMaximumRedirects)
        {
            m_TooManyRedirects = true;
            m_Disposition = Disposition::kStopped;
            return;
        }
        m_RedirectTarget = target;
        // The body of the redirect is read and thrown away, so the response can end normally and
        // the connection can be reused.
        m_Disposition = Disposition::kDiscarded;
        return;
    }
    // A 401 that names no challenge is an ordinary response and is delivered with its body.
    if (m_Status == 401 && FindField("WWW-Authenticate") != nullptr)
    {
        // The URL's credentials answer the first challenge of the host they
        // were given for, over https only; any other challenge is cancelled.
        const std::string* challenge = FindField("WWW-Authenticate");
        // Several challenges are joined into one value, and only its beginning is looked at:
        // "Basic ..., Digest ..." passes, "Digest ..., Basic ..." does not.
        bool basic = challenge->size() >= 5 && EqualsIgnoringCase(challenge->substr(0, 5), "basic");
        // False once a retry was made, so wrong credentials lead to a cancelled challenge and not
        // to a loop.
        bool first = !m_UseCredentials;
        // The delegate's hook may answer with credentials of its own.
        if (first && c.handleAuthenticationChallenge != nullptr)
        {
            std::string user, password;
            // Credentials from the hook replace those of the URL, but MayAnswerChallenge still
            // decides whether they are sent.
            if (c.handleAuthenticationChallenge(c.udata, challenge->c_str(), user, password))
            {
                c.user = user;
                c.password = password;
            }
        }
        if (first && basic && MayAnswerChallenge())
        {
            m_RetryWithCredentials = true;
            m_Disposition = Disposition::kDiscarded;
            return;
        }
        m_ChallengeCancelled = true;
        m_Disposition = Disposition::kStopped;
        return;
    }
    DeliverResponse(m_Fields);
}

// Writes the header text as a "Status:" line and then one "Name: value" line for each field, with
// single newlines. The fields come as an argument because a manually handled redirect passes an
// altered copy.
void Transfer::DeliverResponse(const std::vector<std::pair<std::string, std::string>>& fields)
{
    TavroWWWConnection& c = m_Connection;
    std::string text;
    text.reserve(1024);
    char statusLine[64];
    std::snprintf(statusLine, sizeof(statusLine), "Status: HTTP/1.1 %lld ", static_cast<long long>(m_Status));
    text.append(statusLine).append(TavroWWWStatusText(m_Status)).append("\n");
    for (const auto& field : fields)
        text.append(field.first).append(": ").append(field.second).append("\n");

    // Zero stands for unknown: no length given, a 3xx status, or a value that is not a plain
    // number. A length sent twice is joined as "5, 5" and so counts as unknown.
    m_EstimatedLength = 0;
    const std::string* length = FindField("Content-Length");
    if (length != nullptr && !(m_Status >= 300 && m_Status <= 399))
    {
        uint64_t value = 0;
        // Nineteen digits always fit in 64 bits, as 9999999999999999999 is below 2^64; a twentieth
        // could overflow.
        bool digits = !length->empty() && length->size() <= 19;
        for (char ch : *length)
            digits = digits && ch >= '0' && ch <= '9';
        if (digits)
            for (char ch : *length)
                value = value * 10 + uint64_t(ch - '0');
        m_EstimatedLength = digits ? value : 0;
    }
    int64_t status = m_Status;
    Deliver(c,
            [&](const TavroWWWConnectionCallbacks& callbacks)
            {
                // A 404 gives setStatus first, then receivedResponse with the same status, and the
                // body follows as usual.
                if (status >= 400 && callbacks.setStatus != nullptr)
                    callbacks.setStatus(c.udata, int32_t(status), TavroWWWStatusText(status));
                if (callbacks.receivedResponse != nullptr)
                    callbacks.receivedResponse(c.udata, status, m_EstimatedLength, text.c_str());
            });
    m_Disposition = Disposition::kDelivered;
    m_ResponseDelivered = true;
}

// Files have no real header, so the engine sees status 200, unknown length and a null header text,
// which its callback has to accept.
void Transfer::DeliverFileResponse()
{
    TavroWWWConnection& c = m_Connection;
    Deliver(c,
            [&](const TavroWWWConnectionCallbacks& callbacks)
            {
                if (callbacks.receivedResponse != nullptr)
                    callbacks.receivedResponse(c.udata, 200, 0, nullptr);
            });
    m_Status = 200;
    m_Disposition = Disposition::kDelivered;
    m_ResponseDelivered = true;
}

size_t Transfer::HeaderCallback(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->m_Connection.shouldAbort.load())
        return 0;
    // A file transfer's made-up header lines are not a response.
    if (!transfer->m_Connection.isFile)
        transfer->OnHeaderLine(std::string_view(data, size * count));
    // libcurl takes any count other than the full one as an error and ends the transfer.
    return transfer->m_Disposition == Disposition::kStopped ? 0 : size * count;
}

size_t Transfer::WriteCallback(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    TavroWWWConnection& c = transfer->m_Connection;
    size_t length = size * count;
    if (c.shouldAbort.load())
        return 0;
    // The first bytes of a file bring the response with them, so receivedResponse still comes
    // before receivedData.
    if (c.isFile && !transfer->m_ResponseDelivered)
        transfer->DeliverFileResponse();
    // Reporting the bytes as taken lets the transfer run on while the engine sees nothing of them.
    if (transfer->m_Disposition == Disposition::kDiscarded ||
        transfer->m_Disposition == Disposition::kWaiting)
        return length;
    if (transfer->m_Disposition == Disposition::kStopped)
        return 0;
    uint64_t expected = transfer->m_EstimatedLength;
    bool delivered = Deliver(c,
                             [&](const TavroWWWConnectionCallbacks& callbacks)
                             {
                                 if (callbacks.receivedData != nullptr)
                                     callbacks.receivedData(c.udata, reinterpret_cast<const uint8_t*>(data),
                                                            length, expected);
                             });
    // False means the abort came after the check above; returning 0 then ends the transfer.
    return delivered ? length : 0;
}

int Transfer::ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<Transfer*>(user);
    TavroWWWConnection& c = transfer->m_Connection;
    // A nonzero result makes libcurl give up the transfer.
    if (c.shouldAbort.load())
        return 1;
    // The function is called repeatedly with the same count. For 0, 4096, 4096 and 8192, two
    // reports go out, 4096 and 8192.
    if (uploaded > 0 && uint64_t(uploaded) > transfer->m_Uploaded && transfer->m_SendBody)
    {
        transfer->m_Uploaded = uint64_t(uploaded);
        uint64_t expected = c.body.size();
        Deliver(c,
                [&](const TavroWWWConnectionCallbacks& callbacks)
                {
                    if (callbacks.sentBodyData != nullptr)
                        callbacks.sentBodyData(c.udata, uint64_t(uploaded), expected);
                });
    }
    return 0;
}

void RunConnection(TavroWWWConnection* connection)
{
    // Takes over one reference, which it releases in every case. A connection aborted while it was
    // queued makes no request; the abort has already marked it done.
    if (!connection->shouldAbort.load())
    {
        // The inner scope ends the Transfer, which refers to the connection, before the reference
        // is released.
        Transfer transfer(*connection);
        transfer.Run();
    }
    ReleaseConnection(connection);
}
} // namespace

TavroHeaderDictionary* CreateMutableDictionary(uint64_t capacity)
{
    auto* dictionary = new TavroHeaderDictionary();
    // The capacity is a hint. The cap keeps a huge value from allocating much, and the vector
    // still grows beyond it.
    dictionary->entries.reserve(size_t(capacity < 256 ? capacity : 256));
    return dictionary;
}

void SetDictionaryString(TavroHeaderDictionary* dictionary, const char* key, const char* value)
{
    // A null or malformed key or value is ignored without a report, because the function returns
    // nothing.
    if (dictionary == nullptr || key == nullptr || value == nullptr || !IsUtf8(key) || !IsUtf8(value))
        return;
    for (auto& entry : dictionary->entries)
        if (entry.first == key)
        {
            // Setting a key again keeps its place in the order.
            entry.second = value;
            return;
        }
    dictionary->entries.emplace_back(key, value);
}

uint64_t GetDictionaryCount(const TavroHeaderDictionary* dictionary)
{
    return dictionary != nullptr ? dictionary->entries.size() : 0;
}

void ReleaseMutableDictionary(TavroHeaderDictionary* dictionary)
{
    delete dictionary;
}

void TavroSetWWWConnectionCallbacks(const TavroWWWConnectionCallbacks& callbacks)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    // Connections copy the table when they are created, so existing ones keep the callbacks they
    // have.
    g_Callbacks = callbacks;
}

const TavroWWWConnectionCallbacks& TavroGetWWWConnectionCallbacks()
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    return g_Callbacks;
}

void TavroRegisterWWWConnectionDelegateClass(const TavroWWWConnectionDelegateClass& klass)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    Register(Classes().delegates, klass);
}

void TavroRegisterWWWRequestProviderClass(const TavroWWWRequestProviderClass& klass)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    Register(Classes().providers, klass);
}

void TavroSetWWWConnectionDelegateClassName(const char* name)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    // The name is not checked here. If no class has it when the next connection is created, that
    // creation reports the misuse and goes on without a delegate hook.
    Classes().delegateName = name != nullptr ? name : "";
}

void TavroSetWWWRequestProviderClassName(const char* name)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    // An unknown name is likewise reported at the next creation, which then builds the request
    // with DefaultAllocRequest.
    Classes().providerName = name != nullptr ? name : "";
}

std::string TavroGetWWWConnectionDelegateClassName()
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    return Classes().delegateName;
}

std::string TavroGetWWWRequestProviderClassName()
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    return Classes().providerName;
}

void TavroSetWWWCertificateAuthorities(const char* pemFile)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    g_CertificateAuthorities = pemFile != nullptr ? pemFile : "";
}

namespace
{
TavroWWWConnection* CreateConnection(void* udata, const char* method, const TavroHeaderDictionary* headers,
                                     const char* url, bool replaceableClasses);
} // namespace

TavroWWWConnection* TavroCreateWWWConnection(void* udata, const char* method,
                                             const TavroHeaderDictionary* headers, const char* url)
{
    // Connections made this way use the delegate and provider chosen by name;
    // TavroCustomSendAsynchronousRequest passes false and gets the defaults.
    return CreateConnection(udata, method, headers, url, true);
}

namespace
{
// What a synchronous send collects from its transfer's callbacks.
struct SynchronousSend
{
    TavroURLResponse response;
    std::string data;
    std::string error;
};

TavroWWWConnectionCallbacks SynchronousSendCallbacks()
{
    // The lambdas capture nothing, so each finds its SynchronousSend through udata.
    TavroWWWConnectionCallbacks callbacks;
    callbacks.setStatus = [](void* udata, int32_t code, const char* text)
    {
        // An HTTP error status is no failure of the send: the response says it.
        if (code < 0)
            static_cast<SynchronousSend*>(udata)->error = text != nullptr ? text : "";
    };
    callbacks.receivedResponse =
        [](void* udata, int64_t status, uint64_t expectedLength, const char* headerText)
    {
        TavroURLResponse& response = static_cast<SynchronousSend*>(udata)->response;
        response.status = status;
        response.expectedLength = expectedLength;
        // A file response has a null header text.
        response.headerText = headerText != nullptr ? headerText : "";
    };
    callbacks.receivedData = [](void* udata, const uint8_t* bytes, uint64_t length, uint64_t) {
        static_cast<SynchronousSend*>(udata)->data.append(reinterpret_cast<const char*>(bytes),
                                                          size_t(length));
    };
    // Nothing to do: RunConnection returning on the same thread tells that the send is over.
    callbacks.requestDone = [](void*) {};
    callbacks.sentBodyData = [](void*, uint64_t, uint64_t) {};
    return callbacks;
}
} // namespace

void TavroCustomSendAsynchronousRequest(const TavroWWWRequest& request, const std::string& body,
                                        WWWOperationQueue& queue, TavroURLCompletionHandler handler)
{
    // The operation holds its own copies of the request, the body and the handler, so the caller's
    // may go once Add returns. The handler is called on the queue's thread.
    queue.Add(
        [request, body, handler]
        {
            SynchronousSend send;
            TavroHeaderDictionary headers{request.headers};
            TavroWWWConnection* connection =
                CreateConnection(&send, request.method.c_str(), &headers, request.url.c_str(), false);
            // CreateConnection filled in the engine's table. It is replaced so that the engine
            // sees nothing of this send, but the log function is carried over.
            const TavroWWWConnectionCallbacks deviceLog = connection->callbacks;
            connection->callbacks = SynchronousSendCallbacks();
            connection->callbacks.deviceLog = deviceLog.deviceLog;
            connection->body = body;
            // The send runs on this thread, as a synchronous send does.
            connection->references.fetch_add(1, std::memory_order_relaxed);
            // Gives back the reference added above; the creation reference keeps the connection
            // alive for the URL read next.
            RunConnection(connection);
            // The URL that was asked for, without credentials, even when redirects led elsewhere.
            send.response.url = connection->url;
            TavroDestroyWWWConnection(connection);
            if (handler)
                handler(send.response, send.data, send.error);
        });
}

namespace
{
// Always returns a connection, with one reference for the caller. Bad input is recorded in
// urlValid and shows up as a failure once it is started.
TavroWWWConnection* CreateConnection(void* udata, const char* method, const TavroHeaderDictionary* headers,
                                     const char* url, bool replaceableClasses)
{
    CurlGlobalInit();
    auto* connection = new TavroWWWConnection();
    connection->udata = udata;
    const TavroWWWConnectionDelegateClass* delegate = nullptr;
    const TavroWWWRequestProviderClass* provider = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_SettingsMutex);
        connection->callbacks = g_Callbacks;
        connection->certificateAuthorities = g_CertificateAuthorities;
        ReplaceableClasses& classes = Classes();
        delegate =
            FindClass(classes.delegates, replaceableClasses ? classes.delegateName : kDefaultDelegateClass);
        provider =
            FindClass(classes.providers, replaceableClasses ? classes.providerName : kDefaultProviderClass);
    }
    // Should the report return, creation goes on without a hook, so a challenge is met with the
    // URL's credentials alone.
    if (delegate == nullptr || !delegate->derivesFromConnectionDelegate)
    {
        ReportClassMisuse("You MUST subclass TavroWWWConnectionDelegate");
        delegate = nullptr;
    }
    if (provider == nullptr || !provider->conformsToRequestProvider || provider->allocRequest == nullptr)
    {
        ReportClassMisuse("You MUST implement TavroWWWRequestProvider protocol");
        provider = nullptr;
    }
    if (delegate != nullptr)
        connection->handleAuthenticationChallenge = delegate->handleAuthenticationChallenge;
    // The provider builds the request; its URL is the one given (credentials
    // are taken out of it below, as the platform's request would carry them).
    std::vector<std::pair<std::string, std::string>> given;
    if (headers != nullptr)
        given = headers->entries;
    TavroWWWRequest request = provider != nullptr
                                  ? provider->allocRequest(method, url != nullptr ? url : "", given)
                                  : DefaultAllocRequest(method, url != nullptr ? url : "", given);
    connection->method = !request.method.empty() ? request.method : std::string("GET");
    std::string requestUrl = request.url;
    // From here on url is the provider's URL. It points into requestUrl, which therefore has to
    // stay unchanged until the parsing is done.
    url = requestUrl.c_str();
    bool headersValid = true;
    for (const auto& entry : request.headers)
    {
        // A line break inside a value would add header lines of its own to the request. One bad
        // header invalidates the whole connection instead of being dropped.
        headersValid = headersValid && IsToken(entry.first) && !HasLineBreakOrNul(entry.second);
        connection->headers.push_back(entry);
    }

    CURLU* parsed = curl_url();
    bool urlValid = url != nullptr && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK;
    if (urlValid)
    {
        std::string scheme = UrlPart(parsed, CURLUPART_SCHEME);
        connection->isFile = EqualsIgnoringCase(scheme, "file");
        // Decoded because the URL holds them percent-encoded: a password written p%40ss is sent as
        // p@ss.
        connection->user = UrlPart(parsed, CURLUPART_USER, CURLU_URLDECODE);
        connection->password = UrlPart(parsed, CURLUPART_PASSWORD, CURLU_URLDECODE);
        if (!connection->user.empty() || !connection->password.empty())
        {
            // Setting a part to null removes it. The URL is rebuilt by libcurl only in this case;
            // otherwise it stays exactly as given.
            curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
            curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
            connection->url = UrlPart(parsed, CURLUPART_URL);
        }
        else
            connection->url = url;
        if (EqualsIgnoringCase(scheme, "http"))
            DeviceLog(connection->callbacks, kHttpWarning);
    }
    curl_url_cleanup(parsed);
    connection->urlValid = urlValid && headersValid && IsToken(connection->method);
    return connection;
}

} // namespace

void TavroStartWWWConnection(TavroWWWConnection* connection, const void* body, uint64_t length,
                             bool synchronous)
{
    if (connection == nullptr)
        return;
    // A null or empty body leaves the string empty, and Transfer then sends a request without a
    // body.
    if (body != nullptr && length != 0)
        connection->body.assign(static_cast<const char*>(body), size_t(length));
    connection->manuallyHandleRedirect = synchronous;
    // The operation's reference is added before queuing, as the operation may run and release it
    // before Add returns.
    connection->references.fetch_add(1, std::memory_order_relaxed);
    WWWOperationQueue& queue = connection->isFile ? FileQueue() : WebQueue();
    queue.Add([connection] { RunConnection(connection); });
    if (synchronous)
        TavroWaitForWWWConnection(connection);
}

bool TavroWWWConnectionIsDone(TavroWWWConnection* connection)
{
    // An aborted connection counts as done, and so does null.
    return connection == nullptr || connection->done.load();
}

void TavroWaitForWWWConnection(TavroWWWConnection* connection)
{
    if (connection == nullptr)
        return;
    std::unique_lock<std::mutex> lock(connection->doneMutex);
    // Returns at once when the connection is already done. One that was never started stays here
    // until another thread aborts it.
    connection->doneCondition.wait(lock, [connection] { return connection->done.load(); });
}

void TavroAbortWWWConnection(TavroWWWConnection* connection)
{
    if (connection == nullptr)
        return;
    // The flag must be set before the mutex is taken; the other way round, a callback could start
    // between the two. Do not call this from one of the connection's own callbacks: the thread
    // already holds the mutex, which is not recursive.
    connection->shouldAbort.store(true);
    // Waits out a callback that is running now; later ones see the flag.
    {
        std::lock_guard<std::mutex> lock(connection->callbackMutex);
    }
    // Run returns without finishing once it sees the flag, so waiting threads are woken here. The
    // transfer itself may go on until its next check.
    FinishConnection(*connection);
}

void TavroDestroyWWWConnection(TavroWWWConnection* connection)
{
    if (connection == nullptr)
        return;
    TavroAbortWWWConnection(connection);
    // Drops the caller's reference. A queued or running operation still has its own and deletes
    // the connection later, but the caller must not use the pointer again.
    ReleaseConnection(connection);
}

std::string TavroWWWURLWithoutCredentials(const char* url)
{
    if (url == nullptr)
        return std::string();
    CURLU* parsed = curl_url();
    std::string result = url;
    // A URL that parses and has no credentials goes to the other branch too, where it has no "@"
    // before its host to cut at.
    if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
        (!UrlPart(parsed, CURLUPART_USER).empty() || !UrlPart(parsed, CURLUPART_PASSWORD).empty()))
    {
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        result = UrlPart(parsed, CURLUPART_URL);
    }
    else
    {
        // Not a URL libcurl takes: what looks like credentials is still cut.
        size_t authority = result.find("://");
        if (authority != std::string::npos)
        {
            authority += 3;
            size_t end = result.find_first_of("/?#", authority);
            // The last "@" before the path, query or fragment ends the credentials:
            // "me:pw@host/a@b" becomes "host/a@b", with the later "@" untouched. A text without
            // "://" is returned as it is.
            size_t at = result.rfind('@', end == std::string::npos ? std::string::npos : end);
            if (at != std::string::npos && at >= authority && (end == std::string::npos || at < end))
                result.erase(authority, at + 1 - authority);
        }
    }
    curl_url_cleanup(parsed);
    return result;
}

int TavroWWWWebQueueWidth()
{
    unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown, which counts as one: 8
    // processors give 40, and 0 gives 5.
    return 5 * int(processors == 0 ? 1 : processors);
}

int TavroWWWFileQueueWidth()
{
    unsigned processors = std::thread::hardware_concurrency();
    return int(processors == 0 ? 1 : processors);
}

// Writes status for a status line only, and name and value for a field only. Both are views into
// the caller's buffer and last no longer than it does.
TavroWWWHeaderLine TavroWWWReadHeaderLine(std::string_view line, int64_t& status, std::string_view& name,
                                          std::string_view& value)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/")
    {
        size_t space = line.find(' ');
        status = 0;
        // Reads the digits after the first space: "HTTP/1.1 404 Not Found" gives 404. The limit
        // stops at the fourth digit, so a long run of digits cannot overflow, and a line without a
        // number gives 0.
        for (size_t i = space == std::string_view::npos ? line.size() : space + 1;
             i < line.size() && line[i] >= '0' && line[i] <= '9' && status < 1000; ++i)
            status = status * 10 + (line[i] - '0');
        return TavroWWWHeaderLine::kStatus;
    }
    if (line.empty())
        return TavroWWWHeaderLine::kEnd;
    // A line without a colon, a name that is no token or a value with a bare
    // carriage return or a NUL is not a header field: it is left out.
    size_t colon = line.find(':');
    // A space before the colon makes the name no token, so "Name : x" is skipped.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
        return TavroWWWHeaderLine::kSkipped;
    std::string_view rest = line.substr(colon + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    // The line's own ending was removed at the top, so a carriage return found here lies inside
    // the value.
    if (HasLineBreakOrNul(rest))
        return TavroWWWHeaderLine::kSkipped;
    name = line.substr(0, colon);
    value = rest;
    return TavroWWWHeaderLine::kField;
}
