#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The shell's URL connections: one connection object per engine web request,
// run over libcurl on a thread of one of two operation queues (a web queue
// 5 x the processor count wide, a file queue as wide as the processor count).
// Every callback of one transfer arrives on the queue thread that runs it.
//
// Like the platform it stands for, this layer knows nothing of the engine: the
// engine installs its five callbacks (TavroSetWWWConnectionCallbacks) and
// passes its request as the opaque udata that comes back in each of them.

// Header fields of a request: names with their values, a name stored once
// (a second value under an equal name replaces the first). Filled through
// CreateMutableDictionary and SetDictionaryString; the connection copies it.
struct TavroHeaderDictionary;

TavroHeaderDictionary* CreateMutableDictionary(uint64_t capacity);
// Both texts are UTF-8; a text that is not UTF-8 leaves the dictionary as it was.
void SetDictionaryString(TavroHeaderDictionary* dictionary, const char* key, const char* value);
uint64_t GetDictionaryCount(const TavroHeaderDictionary* dictionary);
// Frees a dictionary made by CreateMutableDictionary (null does nothing).
void ReleaseMutableDictionary(TavroHeaderDictionary* dictionary);

// What a transfer reports back, each with the connection's udata first. Lengths
// are 64-bit: bodies and announced lengths of 4 GiB and more are real.
struct TavroWWWConnectionCallbacks
{
    // An HTTP status of 400 or more (its reason text), or a transfer failure
    // (a negative platform code from WWWPlatformErrors.h and its description).
    void (*setStatus)(void* udata, int32_t code, const char* text) = nullptr;
    // The response: status, its announced body length (0 when none, and for
    // every 3xx) and the header text "Status: HTTP/1.1 <code> <reason>\n" then
    // "<name>: <value>\n" per field; null for a response that is not HTTP.
    void (*receivedResponse)(void* udata, int64_t status, uint64_t expectedLength,
                             const char* headerText) = nullptr;
    void (*receivedData)(void* udata, const uint8_t* bytes, uint64_t length,
                         uint64_t expectedLength) = nullptr;
    // Once, after success or after the failure's setStatus.
    void (*requestDone)(void* udata) = nullptr;
    void (*sentBodyData)(void* udata, uint64_t written, uint64_t expected) = nullptr;
    // The device log (the warning about plain-http downloads); null writes to
    // standard error.
    void (*deviceLog)(const char* message) = nullptr;
};

void TavroSetWWWConnectionCallbacks(const TavroWWWConnectionCallbacks& callbacks);
const TavroWWWConnectionCallbacks& TavroGetWWWConnectionCallbacks();

// Certificate authorities trusted besides the system's (a PEM file; empty for
// none). Peer and host verification are always on; there is no switch to turn
// them off.
void TavroSetWWWCertificateAuthorities(const char* pemFile);

struct TavroWWWConnection;

// The connection's two replaceable parts, each chosen by a class-name setting
// at every request, as a native plug-in replaces them with classes of its
// own: the connection delegate (its authentication hook) and the request
// provider (which builds the request from the method, the URL and the header
// fields). Both settings start on the built-in classes; a name that names no
// class of the right kind is a programming error, reported through the
// platform's assertion handler, and the built-in class serves the request.
struct TavroWWWRequest
{
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
};
struct TavroWWWConnectionDelegateClass
{
    std::string name;
    // Whether the class derives from "TavroWWWConnectionDelegate".
    bool derivesFromConnectionDelegate = true;
    // Challenges other than the server's certificate (which the platform's
    // standard rules evaluate): true when the hook answered with credentials
    // (they are sent only over https to the request's host, once); null
    // answers nothing, as the built-in delegates do.
    bool (*handleAuthenticationChallenge)(void* udata, const char* challenge, std::string& user,
                                          std::string& password) = nullptr;
};
struct TavroWWWRequestProviderClass
{
    std::string name;
    // Whether the class implements the "TavroWWWRequestProvider" protocol.
    bool conformsToRequestProvider = true;
    TavroWWWRequest (*allocRequest)(const char* method, const std::string& url,
                                    const std::vector<std::pair<std::string, std::string>>& headers) =
        nullptr;
};
// Registered classes are looked up by name; a second registration of a name
// replaces the first. "TavroWWWConnectionDelegate",
// "TavroWWWConnectionSelfSignedCertDelegate" and "TavroWWWRequestDefaultProvider"
// are there from the start.
void TavroRegisterWWWConnectionDelegateClass(const TavroWWWConnectionDelegateClass& klass);
void TavroRegisterWWWRequestProviderClass(const TavroWWWRequestProviderClass& klass);
void TavroSetWWWConnectionDelegateClassName(const char* name);
void TavroSetWWWRequestProviderClassName(const char* name);
std::string TavroGetWWWConnectionDelegateClassName();
std::string TavroGetWWWRequestProviderClassName();

// A connection for the URL (credentials in it are taken out: they answer one
// authentication challenge of the same host, over https only). headers may be
// null (no header fields). Owned by the caller until TavroDestroyWWWConnection.
TavroWWWConnection* TavroCreateWWWConnection(void* udata, const char* method,
                                             const TavroHeaderDictionary* headers, const char* url);
// Queues the transfer; a non-empty body is sent (the shell copies it). With
// synchronous set, redirects come back as responses and the call returns once
// the transfer has finished.
void TavroStartWWWConnection(TavroWWWConnection* connection, const void* body, uint64_t length,
                             bool synchronous);
// True once the transfer finished, failed or was aborted (true for null).
bool TavroWWWConnectionIsDone(TavroWWWConnection* connection);
// Blocks until TavroWWWConnectionIsDone (returns at once for null).
void TavroWaitForWWWConnection(TavroWWWConnection* connection);
// Stops the transfer: when this returns no callback runs for it any more, and
// waiters are released. Harmless for null and when done.
void TavroAbortWWWConnection(TavroWWWConnection* connection);
// Aborts and drops the caller's reference; the queue thread still running the
// transfer keeps the object alive until it has let go of it.
void TavroDestroyWWWConnection(TavroWWWConnection* connection);

// NSURLConnection(NSURLConnectionExtended)'s asynchronous send for native
// plug-ins: on a thread of the given queue the request is sent synchronously
// (redirects followed, the built-in delegate and request as given, none of
// the engine's callbacks involved), then the handler gets the response, the
// body and the error text of a failed transfer (empty otherwise).
struct TavroURLResponse
{
    int64_t status = 0; // 0 when no response arrived
    uint64_t expectedLength = 0;
    std::string headerText;
    std::string url; // without credentials
};
using TavroURLCompletionHandler =
    std::function<void(const TavroURLResponse& response, const std::string& data, const std::string& error)>;
class WWWOperationQueue;
void TavroCustomSendAsynchronousRequest(const TavroWWWRequest& request, const std::string& body,
                                        WWWOperationQueue& queue, TavroURLCompletionHandler handler);

// The URL as it may be shown: without user name and password, the rest (query
// and fragment included) as given. A text that is no URL comes back unchanged.
std::string TavroWWWURLWithoutCredentials(const char* url);

// The widths of the two queues: 5 x and 1 x the processor count.
int TavroWWWWebQueueWidth();
int TavroWWWFileQueueWidth();

// One line of a response's header as a transfer reads it (its line end
// optional): a status line ("HTTP/..." and the code, at most three digits),
// the empty line that ends the header, a field (name and value point into
// the line, the value without surrounding blanks), or a line that is no
// field (no colon, a name that is no token, a CR or NUL in the value).
enum class TavroWWWHeaderLine
{
    kStatus,
    kEnd,
    kField,
    kSkipped,
};
TavroWWWHeaderLine TavroWWWReadHeaderLine(std::string_view line, int64_t& status, std::string_view& name,
                                          std::string_view& value);
