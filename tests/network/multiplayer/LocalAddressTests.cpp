// The local addresses and the ping: the checksum of the echo request, a
// loopback ping that ends with a time, and failures that end it done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/network/multiplayer/LocalAddress.h"
#include "tests/support/ReportCapture.h"

namespace
{

TEST(LocalAddresses, InterfacesLeaveOutLoopbackAndTheLocalAddressIsDotted)
{
    char buffer[kMaxInterfaceIPs * kInterfaceIPSlot];
    const int count = GetInterfaceIPs(buffer);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxInterfaceIPs);
    for (int i = 0; i < count; ++i)
        EXPECT_STRNE(buffer + i * kInterfaceIPSlot, "127.0.0.1");
    const std::string local = GetLocalIP();
    EXPECT_EQ(std::count(local.begin(), local.end(), '.'), 3) << local;

    // With the probe's connect failing, the first interface or "0.0.0.0".
    SetLocalIPProbeAddress("not an address");
    const std::string fallback = GetLocalIP();
    SetLocalIPProbeAddress("8.8.8.8");
    EXPECT_EQ(fallback, count > 0 ? std::string(buffer) : std::string("0.0.0.0"));
}

TEST(LocalAddresses, TheChecksumFoldsItsCarriesAndTakesAnOddByteAlone)
{
    uint8_t request[64];
    std::memset(request, 'X', sizeof request);
    request[0] = 8;
    request[1] = request[2] = request[3] = 0;
    std::memset(request + 4, 0, 4);
    const uint16_t sum = IcmpChecksum(request, sizeof request);
    std::memcpy(request + 2, &sum, 2);
    EXPECT_EQ(IcmpChecksum(request, sizeof request), 0) << "a checked packet sums to zero";
    const uint8_t odd[3] = {0xFF, 0xFF, 0x01};
    EXPECT_EQ(IcmpChecksum(odd, 3), uint16_t(~uint16_t(0xFFFF + 0x01 - 0xFFFF)));
}

int RefusingOpener()
{
    errno = EACCES;
    return -1;
}

TEST(LocalAddresses, APingEndsDoneWithATimeOrMinusOne)
{
    {
        auto* ping = new PingTime("127.0.0.1");
        ping->Retain(); // the thread's reference
        std::thread worker(PingThread, ping);
        worker.join();
        EXPECT_TRUE(ping->IsDone());
        EXPECT_GE(ping->GetTime(), 0) << "loopback answers at once";
        ping->Release();
    }
    {
        SetIcmpSocketOpener(&RefusingOpener);
        auto* ping = new PingTime("127.0.0.1");
        ping->Retain();
        PingThread(ping);
        SetIcmpSocketOpener(nullptr);
        EXPECT_TRUE(ping->IsDone()) << "a failure still ends the request";
        EXPECT_EQ(ping->GetTime(), -1);
        ping->Release();
    }
    {
        ReportCapture reports;
        auto* ping = new PingTime("");
        ping->Retain();
        PingThread(ping);
        EXPECT_EQ(reports.CountContaining("No IP present in PingTime structure."), 1);
        EXPECT_TRUE(ping->IsDone());
        EXPECT_EQ(ping->GetTime(), -1);
        ping->Release();
    }
}

} // namespace
