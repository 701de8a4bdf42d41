/*
 * Finds out through a remote tester whether this machine can be reached, using a network peer of
 * its own. The constructor starts the connection; Update must then be called repeatedly to receive
 * packets, send the request once connected and return the status. m_TestMode is both the choice of
 * test and the running mark: 1 asks for NAT type detection, higher values ask the tester to try
 * the game port, and 0 means the test is over.
 */
#include "runtime/network/multiplayer/ConnectionTester.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/network/multiplayer/NetworkManager.h"

namespace
{
// Counted from construction, so the time spent connecting is included: a test begun at second 100
// runs out at second 161.
constexpr uint64_t kTestTimeoutSeconds = 61;

uint64_t NowSeconds()
{
    // The whole-number division drops the remainder, so 61999 becomes 61.
    return netkit::KitPeer::GetTime() / 1000;
}
} // namespace

ConnectionTester::ConnectionTester(const netkit::SystemAddress& tester, int32_t mode, uint16_t gamePort)
    : m_TestMode(mode), m_Address(tester), m_StartTime(NowSeconds()), m_GamePort(gamePort)
{
    // Connect is tried only if Startup succeeded, and success here means just that the attempt
    // began; its outcome arrives as a packet in Update. On failure the object starts out finished,
    // and Update returns kError without receiving anything.
    if (!m_Peer.Startup(0, 0) || !m_Peer.Connect(tester.ToString(false), tester.port, nullptr, 0))
    {
        AlwaysLog(kLogModeError, "Failed to connect to connection tester at %s", tester.ToString().c_str());
        m_Status = kError;
        m_TestMode = 0;
    }
}

ConnectionTester::~ConnectionTester()
{
    m_Peer.Shutdown(0);
}

void ConnectionTester::EndTest()
{
    m_TestMode = 0;
    m_Peer.Shutdown(200);
}

// Reports success from outside the packet loop: the next Update finds mode 0 and returns
// kReachable at once.
void ConnectionTester::TesterConnectedBack()
{
    m_Status = kReachable;
    EndTest();
}

void ConnectionTester::RequestTest()
{
    if (m_TestMode == 1)
    {
        NetworkLog(kNetworkInfo, 0, "Starting NAT connection test.");
        m_Peer.DetectNATType(m_Address);
        return;
    }
    netkit::BitStream request;
    request.Write(static_cast<uint8_t>(253));
    // The port is sent as 32 bits although it is held in 16; the width is part of the message and
    // must match what the tester reads.
    request.Write(static_cast<uint32_t>(m_GamePort));
    m_Peer.Send(request, netkit::HIGH_PRIORITY, netkit::RELIABLE, 0, m_Address, false);
    NetworkLog(kNetworkInfo, 0, "Connection Tester requesting test on external IP and port %d",
               static_cast<int>(m_GamePort));
}

int32_t ConnectionTester::Update()
{
    if (m_TestMode >= 1 && NowSeconds() >= m_StartTime + kTestTimeoutSeconds)
    {
        AlwaysLog(kLogModeLog, "Timeout during connection test");
        m_TestMode = 0;
        return kError;
    }
    if (!m_Peer.IsActive() || m_TestMode < 1)
        return m_Status;
    while (m_TestMode >= 1)
    {
        netkit::Packet* packet = m_Peer.Receive();
        if (packet == nullptr)
            break;
        const std::string from = packet->systemAddress.ToString();
        // An empty packet is taken as id 0, so its data is not read.
        const uint8_t id = packet->length > 0 ? packet->data()[0] : 0;
        // A packet ends the test unless its case says otherwise: the two that send a request still
        // await a result, and an unknown id is only logged.
        bool ends = true;
        switch (id)
        {
        case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
            RequestTest();
            ends = false;
            break;
        case netkit::ID_CONNECTION_ATTEMPT_FAILED:
            NetworkLog(kNetworkInfo, 0, "Failed to connect to connection tester at %s", from.c_str());
            m_Status = kError;
            break;
        case netkit::ID_ALREADY_CONNECTED:
            NetworkLog(kNetworkInfo, 0,
                       "Already connected to connection tester, attempting to trigger new test.");
            RequestTest();
            ends = false;
            break;
        case netkit::ID_NO_FREE_INCOMING_CONNECTIONS:
            NetworkLog(kNetworkError, 0,
                       "The connection tester is not accepting new connections, test finished.");
            m_Status = kError;
            break;
        case netkit::ID_DISCONNECTION_NOTIFICATION:
            NetworkLog(kNetworkInfo, 0, "Disconnected from connection tester.");
            m_Status = kError;
            break;
        case netkit::ID_CONNECTION_LOST:
            NetworkLog(kNetworkError, 0, "Lost connection to connection tester.");
            m_Status = kError;
            break;
        case netkit::ID_CONNECTION_BANNED:
            NetworkLog(kNetworkInfo, 0, "The connection tester has banned this connection.");
            m_Status = kError;
            break;
        case netkit::ID_NAT_TYPE_DETECTION_RESULT:
        {
            // Reported NAT types 0-4 as statuses.
            static const int32_t kStatusOfType[] = {kReachable, 7, 8, 5, 6};
            // The type is the second byte; a packet too short to have one gives -1 and is handled
            // as invalid. Type 3, for example, becomes status 5.
            const int type = packet->length > 1 ? packet->data()[1] : -1;
            if (type >= 0 && type <= 4)
                m_Status = kStatusOfType[type];
            else
            {
                m_Status = kError;
                NetworkLog(kNetworkError, 0, "Connection Tester returned invalid NAT type.");
            }
            break;
        }
        case 254:
            m_Status = kTesterAnswered;
            break;
        default:
            NetworkLog(kNetworkInfo, 0, "Received invalid message type %d from connection tester at %s",
                       static_cast<int>(id), from.c_str());
            ends = false;
            break;
        }
        // The packet goes back to the peer before EndTest shuts that peer down. EndTest also sets
        // the mode to 0, which ends the loop.
        m_Peer.DeallocatePacket(packet);
        if (ends)
            EndTest();
    }
    return m_Status;
}
