#pragma once
// This device's IPv4 addresses and the ICMP echo that measures a round trip
// for a ping request. They use the system's sockets and interface list
// directly.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// The local address as text: the interface a UDP socket aimed outside would
// use, else the first listed interface, else "0.0.0.0".
std::string GetLocalIP();
// Up to kMaxInterfaceIPs dotted addresses of up interfaces, loopback left
// out, into 16-byte slots of the buffer; the count.
constexpr int kMaxInterfaceIPs = 10;
constexpr size_t kInterfaceIPSlot = 16;
int GetInterfaceIPs(char buffer[kMaxInterfaceIPs * kInterfaceIPSlot]);
// The outside address GetLocalIP aims its socket at (nothing is sent).
void SetLocalIPProbeAddress(const char* address);

// One ping request, shared between the thread that asked and the ping thread.
class PingTime
{
public:
    // One reference, the asker's.
    explicit PingTime(std::string ip) : m_IP(std::move(ip)) {}
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // The last release frees the request.
    void Release();

    std::string GetIP();
    // Milliseconds, or -1 without a result.
    int32_t GetTime();
    bool IsDone();
    void SetTime(int32_t time);
    void SetDone(bool done);

private:
    ~PingTime() = default;

    std::mutex m_Lock;
    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    std::atomic<int32_t> m_References{1};
};

// How the ping opens its ICMP socket: the platform's unprivileged datagram
// socket unless a test puts its own in (a descriptor, or -1 with errno set).
using IcmpSocketOpener = int (*)();
void SetIcmpSocketOpener(IcmpSocketOpener opener);

// The ping thread's entry: one echo exchange with a 1-second time-out. It
// owns one reference of the request and releases it before it returns; the
// request ends done with the time, or -1 when the exchange failed.
int PingThread(PingTime* ping);

// The RFC 1071 sum of the bytes (16-bit words in the processor's order, an
// odd last byte alone, carries folded back, complemented).
uint16_t IcmpChecksum(const uint8_t* bytes, size_t length);
