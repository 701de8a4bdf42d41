#include "runtime/network/multiplayer/LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"

namespace
{
// Any routable outside address serves: a UDP connect only picks the route.
std::string g_ProbeAddress = "8.8.8.8";

// The unprivileged ICMP socket; where the system keeps those from every
// group, a privileged process's raw one does the same exchange (its reply
// carries the IP header first, and the reply is not read anyway).
int OpenIcmpSocket()
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    return fd;
}
IcmpSocketOpener g_OpenIcmpSocket = &OpenIcmpSocket;

int64_t NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string FirstInterfaceOr(const std::string& fallback)
{
    char buffer[kMaxInterfaceIPs * kInterfaceIPSlot];
    return GetInterfaceIPs(buffer) > 0 ? std::string(buffer) : fallback;
}
} // namespace

void SetLocalIPProbeAddress(const char* address)
{
    g_ProbeAddress = address != nullptr ? address : "";
}

std::string GetLocalIP()
{
    const std::string none = "0.0.0.0";
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
    {
        std::perror("GetLocalIP: Error setting socket");
        return none;
    }
    sockaddr_in probe{};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(80);
    if (::inet_pton(AF_INET, g_ProbeAddress.c_str(), &probe.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&probe), sizeof probe) != 0)
    {
        std::perror("GetLocalIP: Error during connect");
        std::string found = FirstInterfaceOr(none);
        ::close(fd);
        return found;
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        std::perror("GetLocalIP: Error using getsockname");
        std::string found = FirstInterfaceOr(none);
        ::close(fd);
        return found;
    }
    ::close(fd);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return text;
}

int GetInterfaceIPs(char buffer[kMaxInterfaceIPs * kInterfaceIPSlot])
{
    std::memset(buffer, 0, kMaxInterfaceIPs * kInterfaceIPSlot);
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
    {
        std::perror("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* at = list; at != nullptr && count < kMaxInterfaceIPs; at = at->ifa_next)
    {
        if (at->ifa_addr == nullptr || (at->ifa_flags & IFF_UP) == 0 || at->ifa_addr->sa_family != AF_INET)
            continue;
        char* slot = buffer + count * kInterfaceIPSlot;
        const auto* address = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, slot, kInterfaceIPSlot) == nullptr)
        {
            std::printf("%s: inet_ntop failed!\n", at->ifa_name);
            std::memset(slot, 0, kInterfaceIPSlot);
            continue;
        }
        if (std::strcmp(slot, "127.0.0.1") == 0)
        {
            std::memset(slot, 0, kInterfaceIPSlot);
            continue;
        }
        ++count;
    }
    ::freeifaddrs(list);
    return count;
}

void PingTime::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::string PingTime::GetIP()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_IP;
}

int32_t PingTime::GetTime()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Time;
}

bool PingTime::IsDone()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Done;
}

void PingTime::SetTime(int32_t time)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Time = time;
}

void PingTime::SetDone(bool done)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Done = done;
}

void SetIcmpSocketOpener(IcmpSocketOpener opener)
{
    g_OpenIcmpSocket = opener != nullptr ? opener : &OpenIcmpSocket;
}

uint16_t IcmpChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
    {
        uint16_t word = 0;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length)
        sum += bytes[i];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

int PingThread(PingTime* ping)
{
    ping->SetTime(-1);
    ping->SetDone(false);
    // Every way out ends the request done: the asker waits on done and
    // would wait for ever otherwise; a failure's time is -1.
    auto finish = [ping](int fd, int32_t elapsed)
    {
        if (fd >= 0 && ::close(fd) != 0)
            std::perror("Ping: Error closing socket");
        ping->SetTime(elapsed);
        ping->SetDone(true);
        ping->Release();
        return 0;
    };
    const std::string ip = ping->GetIP();
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        return finish(-1, -1);
    }
    int fd = g_OpenIcmpSocket();
    if (fd < 0)
    {
        std::perror("Ping: Error creating socket");
        return finish(-1, -1);
    }
    timeval timeout{1, 0};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    {
        std::perror("Ping: Error setting socket options");
        return finish(fd, -1);
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = 0;
    if (::inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
    {
        std::perror("Ping: Error during connect");
        return finish(fd, -1);
    }
    uint8_t request[64];
    std::memset(request, 'X', sizeof request);
    request[0] = 8; // echo request
    request[1] = 0;
    request[2] = request[3] = 0;
    request[4] = request[5] = request[6] = request[7] = 0;
    const uint16_t checksum = IcmpChecksum(request, sizeof request);
    std::memcpy(request + 2, &checksum, 2);
    const int64_t start = NowMilliseconds();
    if (::send(fd, request, sizeof request, 0) != ssize_t(sizeof request))
    {
        std::perror("Ping: Error sending ICMP packet");
        return finish(fd, -1);
    }
    uint8_t reply[64];
    ssize_t got = ::recv(fd, reply, sizeof reply, 0);
    if (got < 0)
    {
        std::perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
        return finish(fd, -1);
    }
    if (got == 0)
    {
        std::printf("Ping: Nothing to receive\n");
        return finish(fd, -1);
    }
    return finish(fd, int32_t(NowMilliseconds() - start));
}
