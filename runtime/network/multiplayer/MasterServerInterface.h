#pragma once
// The master-server client: a running server announces itself as a row of
// the table named after its game type (over the game's own peer, so that the
// master server sees its real address), and any player asks for the rows of
// a game type over a query peer of this client's own, closed when idle. The
// master server is an outside service; its replies are checked against
// their lengths before anything is read from them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netkit/LightweightDatabase.h"
#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/GameManager.h"

struct HostListEntry
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> ip;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr uint16_t kDefaultPort = 23466;

    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void ReleaseOnMainThread() override;
    void NetworkOnApplicationQuit() override;
    void NetworkUpdate() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void RepeatQuery() { QueryHostList(m_GameType); }
    void UnregisterHost();
    void CloseQueryConnection();
    void ProcessPacket(const netkit::Packet& packet);

    bool EnsureConnected();
    void ConnectForRegistration();
    void ConnectForQuery();
    void SendHostUpdate();
    // True when the row changed (and was filled again).
    bool UpdateHostRow();

    const std::vector<HostListEntry>& GetHostList() const { return m_HostList; }
    int32_t GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    const netkit::SystemAddress& GetAddress() const { return m_MasterServerAddress; }
    void SetAddress(const netkit::SystemAddress& address) { m_MasterServerAddress = address; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    netkit::KitPeer& GetQueryPeer() { return m_QueryPeer; }
    // Whole seconds of the kit's clock, for tools and tests that age the
    // last update or query.
    uint64_t GetLastUpdateTime() const { return m_LastUpdateTime; }
    void SetLastUpdateTime(uint64_t seconds) { m_LastUpdateTime = seconds; }
    void SetLastQueryTime(uint64_t seconds) { m_LastQueryTime = seconds; }

    // The host name resolved when the address has IP 0: a setting.
    static void SetDefaultHostName(const std::string& name);
    static const std::string& GetDefaultHostName();

private:
    void ResolveAddress();
    void HostList(const netkit::Packet& packet);
    void Redirect(const netkit::Packet& packet);
    void ResetState();
    void SendRow(bool withRowID);

    netkit::KitPeer m_QueryPeer;
    netkit::LightweightDatabaseClient m_QueryClient;
    netkit::LightweightDatabaseClient m_RegistrationClient;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostListEntry> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    uint64_t m_LastUpdateTime = 0;
    netkit::SystemAddress m_MasterServerAddress;
    uint8_t m_Version[3] = {2, 0, 0};
    int32_t m_UpdateRate = 10;
    std::vector<netkit::DatabaseCellUpdate> m_HostCells;
    bool m_DedicatedServer = false;
    uint64_t m_LastQueryTime = 0;
};

// The client in its global slot, or none.
MasterServerInterface* GetMasterServerInterfacePtr();
