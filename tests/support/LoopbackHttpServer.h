#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 that a test starts and stops: it answers
// every request with what the test's responder scripts (raw bytes, so that
// malformed replies are possible), can pause a reply until the test lets it go
// on, reset the connection, and speak TLS with a certificate the test made.
// It is bounded: it serves at most a number of requests and stops by itself
// after a number of seconds, so that a test that goes wrong cannot leave it
// running. It never sends anything but to its own clients on the loopback.

// A request as the server read it.
struct HttpExchange
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // as sent, in order
    std::string body;

    // The first field of that name (case-insensitive), or null.
    const std::string* Header(const std::string& name) const;
    int CountHeader(const std::string& name) const;
};

// What the server sends back for one request.
struct ScriptedReply
{
    std::string bytes;                     // status line, fields and body, as sent
    size_t pauseAfter = std::string::npos; // sends this many bytes, then waits for Resume
    bool reset = false;                    // ends with a reset instead of an orderly close
    bool keepAlive = false;                // the connection stays open for the next request
};

// A reply with the status, the fields and the body; Content-Length is added
// unless the fields name one.
ScriptedReply HttpReply(int status, const std::string& body,
                        const std::vector<std::pair<std::string, std::string>>& fields = {},
                        const char* reason = "OK");

// Polls done every millisecond until it answers true; false after 30 seconds,
// a bound that only ends a test that would otherwise hang on a lost reply.
bool PollUntil(const std::function<bool()>& done);

// A certificate and its key in PEM form.
struct TestCertificate
{
    std::string certificatePem;
    std::string keyPem;
};

// A certificate for 127.0.0.1 (and localhost): signed by issuer when one is
// given, else by its own key.
TestCertificate MakeTestCertificate(const std::string& commonName, const TestCertificate* issuer = nullptr,
                                    bool authority = false);

class LoopbackHttpServer
{
public:
    using Responder = std::function<ScriptedReply(const HttpExchange&)>;

    struct Options
    {
        int maxRequests = 64;
        double maxSeconds = 60.0;
        const TestCertificate* tls = nullptr; // TLS with this certificate
    };

    LoopbackHttpServer(Responder responder, const Options& options);
    explicit LoopbackHttpServer(Responder responder) : LoopbackHttpServer(std::move(responder), Options()) {}
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return m_Port; }
    // "http://127.0.0.1:<port><path>" (https with TLS).
    std::string Url(const std::string& path) const;

    // The requests served so far.
    std::vector<HttpExchange> Requests();
    // Blocks until a reply has paused (or the server stopped); answers
    // whether one did.
    bool WaitForPause();
    // Lets every paused reply go on.
    void Resume();
    // Blocks until count connections have been closed by either side (or the
    // server stopped); answers whether they were.
    bool WaitForClosedConnections(int count);
    void Stop();

private:
    struct Connection;
    void Accept();
    void Serve(int socket);
    void JoinFinishedWorkers();
    bool Deadline() const;

    Responder m_Responder;
    Options m_Options;
    int m_Listener = -1;
    uint16_t m_Port = 0;
    void* m_TlsContext = nullptr; // SSL_CTX*
    double m_StartSeconds = 0;

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<HttpExchange> m_Requests;
    int m_Served = 0;
    int m_Paused = 0;
    int m_Resumes = 0;
    int m_Closed = 0;
    bool m_Stopping = false;
    std::vector<std::thread> m_Workers;
    std::vector<std::thread::id> m_Finished; // workers that have ended, to be joined
    std::thread m_Acceptor;
};
