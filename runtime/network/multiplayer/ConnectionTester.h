#pragma once
// A connection test against an outside tester: either the NAT type the
// tester's detection reports, or whether the tester can connect back to this
// system's external address and game port. The network manager polls it
// every frame and keeps its status.
#include <cstdint>

#include "platform/netkit/Peer.h"

class ConnectionTester
{
public:
    // Status values.
    enum : int32_t
    {
        kError = -2,
        kNoTest = -1,
        kReachable = 2,
        kTesterAnswered = 3,
    };
    // mode 1: the NAT-type test; any other positive mode: the connectivity
    // test. The tester's peer starts and connects at once; gamePort is the
    // game peer's local port, which the connectivity test asks about.
    ConnectionTester(const netkit::SystemAddress& tester, int32_t mode, uint16_t gamePort);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    int32_t Update();
    void RequestTest();
    // The tester's own connection reached the game peer: the test is over.
    void TesterConnectedBack();

    int32_t GetStatus() const { return m_Status; }
    int32_t GetTestMode() const { return m_TestMode; }
    // When the test started, in whole seconds of the kit's clock.
    uint64_t GetStartTime() const { return m_StartTime; }
    void SetStartTime(uint64_t seconds) { m_StartTime = seconds; }

private:
    void EndTest();

    int32_t m_Status = kNoTest;
    int32_t m_TestMode = 0;
    netkit::KitPeer m_Peer;
    netkit::SystemAddress m_Address;
    uint64_t m_StartTime = 0;
    uint16_t m_GamePort = 0;
};
