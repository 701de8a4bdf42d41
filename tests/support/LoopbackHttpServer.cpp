#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace
{
constexpr int kPollMilliseconds = 50;

double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Pem(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string text(data, size_t(size));
    BIO_free(bio);
    return text;
}

std::string Pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string text(data, size_t(size));
    BIO_free(bio);
    return text;
}

X509* ReadCertificate(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return certificate;
}

EVP_PKEY* ReadKey(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension != nullptr)
    {
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

// Reads or writes a socket, through TLS when there is a session.
class Channel
{
public:
    Channel(int socket, SSL* tls) : m_Socket(socket), m_Tls(tls) {}
    long Read(char* buffer, size_t size)
    {
        if (m_Tls == nullptr)
            return long(recv(m_Socket, buffer, size, 0));
        int read = SSL_read(m_Tls, buffer, int(size));
        if (read > 0)
            return read;
        int error = SSL_get_error(m_Tls, read);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        {
            errno = EAGAIN;
            return -1;
        }
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -2;
    }
    bool Write(const char* data, size_t size)
    {
        while (size > 0)
        {
            long written = m_Tls == nullptr ? long(send(m_Socket, data, size, MSG_NOSIGNAL))
                                            : long(SSL_write(m_Tls, data, int(size)));
            if (written <= 0)
            {
                if (m_Tls == nullptr && (errno == EAGAIN || errno == EINTR))
                    continue;
                return false;
            }
            data += written;
            size -= size_t(written);
        }
        return true;
    }

private:
    int m_Socket;
    SSL* m_Tls;
};
} // namespace

const std::string* HttpExchange::Header(const std::string& name) const
{
    for (const auto& header : headers)
        if (EqualsIgnoringCase(header.first, name))
            return &header.second;
    return nullptr;
}

int HttpExchange::CountHeader(const std::string& name) const
{
    int count = 0;
    for (const auto& header : headers)
        count += EqualsIgnoringCase(header.first, name) ? 1 : 0;
    return count;
}

bool PollUntil(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

ScriptedReply HttpReply(int status, const std::string& body,
                        const std::vector<std::pair<std::string, std::string>>& fields, const char* reason)
{
    ScriptedReply reply;
    reply.bytes = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    bool lengthGiven = false;
    for (const auto& field : fields)
    {
        reply.bytes += field.first + ": " + field.second + "\r\n";
        lengthGiven = lengthGiven || EqualsIgnoringCase(field.first, "Content-Length");
    }
    if (!lengthGiven)
        reply.bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply.bytes += "\r\n" + body;
    return reply;
}

TestCertificate MakeTestCertificate(const std::string& commonName, const TestCertificate* issuer,
                                    bool authority)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof(serial));
    BIGNUM* number = BN_bin2bn(serial, sizeof(serial), nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);

    X509* issuerCertificate = issuer != nullptr ? ReadCertificate(issuer->certificatePem) : nullptr;
    EVP_PKEY* issuerKey = issuer != nullptr ? ReadKey(issuer->keyPem) : nullptr;
    X509_set_issuer_name(certificate,
                         issuerCertificate != nullptr ? X509_get_subject_name(issuerCertificate) : name);
    X509* signer = issuerCertificate != nullptr ? issuerCertificate : certificate;
    if (authority)
    {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        AddExtension(certificate, signer, NID_basic_constraints, "CA:FALSE");
        AddExtension(certificate, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256());

    TestCertificate result{Pem(certificate), Pem(key)};
    X509_free(certificate);
    X509_free(issuerCertificate);
    EVP_PKEY_free(key);
    EVP_PKEY_free(issuerKey);
    return result;
}

LoopbackHttpServer::LoopbackHttpServer(Responder responder, const Options& options)
    : m_Responder(std::move(responder)), m_Options(options), m_StartSeconds(NowSeconds())
{
    if (options.tls != nullptr)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        X509* certificate = ReadCertificate(options.tls->certificatePem);
        EVP_PKEY* key = ReadKey(options.tls->keyPem);
        SSL_CTX_use_certificate(context, certificate);
        SSL_CTX_use_PrivateKey(context, key);
        X509_free(certificate);
        EVP_PKEY_free(key);
        m_TlsContext = context;
    }
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 64) != 0 ||
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (m_Listener >= 0)
            close(m_Listener);
        m_Listener = -1;
        return;
    }
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { Accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
    if (m_TlsContext != nullptr)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return std::string(m_TlsContext != nullptr ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<HttpExchange> LoopbackHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

bool LoopbackHttpServer::WaitForPause()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Stopping || m_Paused > 0; });
    if (m_Paused == 0)
        return false;
    --m_Paused;
    return true;
}

void LoopbackHttpServer::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Resumes;
    }
    m_Changed.notify_all();
}

bool LoopbackHttpServer::WaitForClosedConnections(int count)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [&] { return m_Stopping || m_Closed >= count; });
    return m_Closed >= count;
}

void LoopbackHttpServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        workers.swap(m_Workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    if (m_Listener >= 0)
        close(m_Listener);
    m_Listener = -1;
}

bool LoopbackHttpServer::Deadline() const
{
    return NowSeconds() - m_StartSeconds > m_Options.maxSeconds;
}

void LoopbackHttpServer::JoinFinishedWorkers()
{
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (std::thread::id id : m_Finished)
            for (auto it = m_Workers.begin(); it != m_Workers.end(); ++it)
                if (it->get_id() == id)
                {
                    finished.push_back(std::move(*it));
                    m_Workers.erase(it);
                    break;
                }
        m_Finished.clear();
    }
    for (std::thread& worker : finished)
        worker.join();
}

void LoopbackHttpServer::Accept()
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stopping)
                return;
        }
        if (Deadline())
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Stopping = true;
            }
            m_Changed.notify_all();
            return;
        }
        JoinFinishedWorkers();
        pollfd listener{m_Listener, POLLIN, 0};
        if (poll(&listener, 1, kPollMilliseconds) <= 0)
            continue;
        int client = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        timeval timeout{0, kPollMilliseconds * 1000};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Workers.emplace_back([this, client] { Serve(client); });
    }
}

void LoopbackHttpServer::Serve(int socket)
{
    auto stopping = [this]
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Stopping || Deadline();
    };
    SSL* tls = nullptr;
    bool open = true;
    if (m_TlsContext != nullptr)
    {
        tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
        SSL_set_fd(tls, socket);
        for (;;)
        {
            int accepted = SSL_accept(tls);
            if (accepted == 1)
                break;
            int error = SSL_get_error(tls, accepted);
            if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || stopping())
            {
                open = false;
                break;
            }
        }
    }
    Channel channel(socket, tls);
    std::string pending;
    bool reset = false;
    while (open)
    {
        // One request: the head, then a body of Content-Length bytes.
        size_t headEnd;
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos && open)
        {
            char buffer[4096];
            long read = channel.Read(buffer, sizeof(buffer));
            if (read > 0)
                pending.append(buffer, size_t(read));
            else if (read == 0 || (read == -1 && errno != EAGAIN && errno != EWOULDBLOCK) || read < -1 ||
                     stopping())
                open = false;
        }
        if (!open)
            break;
        HttpExchange exchange;
        std::string head = pending.substr(0, headEnd);
        pending.erase(0, headEnd + 4);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t firstSpace = requestLine.find(' ');
        size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        exchange.method = requestLine.substr(0, firstSpace);
        exchange.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (at < head.size())
        {
            size_t end = head.find("\r\n", at);
            if (end == std::string::npos)
                end = head.size();
            std::string line = head.substr(at, end - at);
            size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                size_t value = line.find_first_not_of(' ', colon + 1);
                exchange.headers.emplace_back(line.substr(0, colon),
                                              value == std::string::npos ? "" : line.substr(value));
            }
            at = end + 2;
        }
        size_t bodyLength = 0;
        if (const std::string* length = exchange.Header("Content-Length"))
            bodyLength = size_t(std::strtoull(length->c_str(), nullptr, 10));
        while (pending.size() < bodyLength && open)
        {
            char buffer[4096];
            long read = channel.Read(buffer, sizeof(buffer));
            if (read > 0)
                pending.append(buffer, size_t(read));
            else if (read == 0 || (read == -1 && errno != EAGAIN && errno != EWOULDBLOCK) || read < -1 ||
                     stopping())
                open = false;
        }
        if (!open)
            break;
        exchange.body = pending.substr(0, bodyLength);
        pending.erase(0, bodyLength);

        bool allowed;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            allowed = m_Served < m_Options.maxRequests;
            ++m_Served;
        }
        if (!allowed)
            break;
        ScriptedReply reply = m_Responder(exchange);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(exchange);
        }
        m_Changed.notify_all();

        size_t first = reply.pauseAfter < reply.bytes.size() ? reply.pauseAfter : reply.bytes.size();
        bool written = channel.Write(reply.bytes.data(), first);
        if (written && first < reply.bytes.size())
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            int resumes = m_Resumes;
            ++m_Paused;
            m_Changed.notify_all();
            while (m_Resumes == resumes && !m_Stopping && !Deadline())
                m_Changed.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds));
            lock.unlock();
            written = channel.Write(reply.bytes.data() + first, reply.bytes.size() - first);
        }
        reset = reply.reset;
        if (!written || reply.reset || !reply.keepAlive)
            break;
    }
    if (reset)
    {
        linger hard{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    }
    else if (tls != nullptr)
        SSL_shutdown(tls);
    if (tls != nullptr)
        SSL_free(tls);
    if (!reset)
        shutdown(socket, SHUT_WR);
    close(socket);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Closed;
        m_Finished.push_back(std::this_thread::get_id());
    }
    m_Changed.notify_all();
}
