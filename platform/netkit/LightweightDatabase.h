#pragma once
// The kit's lightweight database client: requests that read, update and
// remove rows of a named table on a database server (the master server is
// one), and the table form its query replies carry. The table form is the
// kit's own: columns (name, type), then rows (identifier, one optional cell
// per column). Every count and length read is checked against the bits left.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netkit/BitStream.h"
#include "platform/netkit/Peer.h"

namespace netkit
{

enum DatabaseMessageId : uint8_t
{
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
};

enum class CellType : uint8_t
{
    kNumeric = 0,
    kText = 1,
    kBinary = 2,
};

struct DatabaseCell
{
    bool isEmpty = true;
    CellType type = CellType::kNumeric;
    double number = 0.0;
    std::string text;
    std::vector<uint8_t> bytes;

    void Clear() { *this = DatabaseCell(); }
    void Set(double value);
    void Set(const std::string& value);
    void SetBinary(const void* data, size_t length);
    bool operator==(const DatabaseCell& other) const;
};

struct DatabaseCellUpdate
{
    std::string columnName;
    DatabaseCell cell;
};

struct DataTable
{
    struct Column
    {
        std::string name;
        CellType type = CellType::kNumeric;
    };
    struct Row
    {
        uint32_t id = 0;
        std::vector<DatabaseCell> cells; // one per column
    };
    std::vector<Column> columns;
    std::vector<Row> rows;

    void Serialize(BitStream& stream) const;
    // False, with the table emptied, for a form the bits do not hold.
    bool Deserialize(BitStream& stream);
};

// Texts of the requests: table names and passwords up to 32 characters.
constexpr uint32_t kDatabaseNameLimit = 32;

class LightweightDatabaseClient
{
public:
    // Attached to a peer, through which every request goes (none: detached).
    void Attach(KitPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    KitPeer* GetPeer() const { return m_Peer; }

    // Requests to the server, high priority, reliably ordered on channel 0.
    // The query and the update carry the version bytes right after the id.
    bool QueryTable(const std::string& table, const std::string& password, const SystemAddress& server,
                    const uint8_t version[3]);
    bool UpdateRow(const std::string& table, const std::string& password, uint8_t updateMode, bool hasRowId,
                   uint32_t rowId, const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& server,
                   const uint8_t version[3]);
    bool RemoveRow(const std::string& table, const std::string& password, uint32_t rowId,
                   const SystemAddress& server);

    // The server side of the requests, for servers and tools of our own:
    // false for a request the bits do not hold.
    struct Request
    {
        uint8_t id = 0;
        uint8_t version[3] = {0, 0, 0};
        std::string table;
        std::string password;
        uint8_t updateMode = 0;
        bool hasRowId = false;
        uint32_t rowId = 0;
        std::vector<DatabaseCellUpdate> cells;
    };
    static bool ReadRequest(const uint8_t* data, size_t length, Request& request);

private:
    KitPeer* m_Peer = nullptr;
};

void WriteCell(BitStream& stream, const DatabaseCell& cell);
bool ReadCell(BitStream& stream, CellType type, DatabaseCell& cell);

} // namespace netkit
