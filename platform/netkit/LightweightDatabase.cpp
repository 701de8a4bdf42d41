/*
 * Turns tables, cells and database requests into bits and back. The client methods write a message
 * id and its fields and hand the result to the attached peer, and ReadRequest takes the same
 * fields in the same order, so a change to one side needs the same change in the other. Tables and
 * updates share WriteCell and ReadCell, which carry a value without its type: that comes from the
 * table's column or from the byte ahead of an update's cell. Parsing stops with false at the first
 * field that does not fit.
 */
#include "platform/netkit/LightweightDatabase.h"

#include <cstring>

namespace netkit
{
namespace
{
// Deserialize refuses more columns than this, while Serialize writes what it is given, so a table
// meant to be read back has to stay within it.
constexpr uint32_t kMaxColumns = 256;
constexpr uint32_t kMaxColumnName = 256;
// A longer text is cut on writing and refused on reading: 5000 bytes arrive as 4096.
constexpr uint32_t kMaxCellText = 4096;
// Applied by ReadCell alone, so senders have to keep binary cells within it themselves.
constexpr uint32_t kMaxCellBytes = 65536;
// A row costs at least its identifier and one presence bit a column.
constexpr uint32_t kRowBits = 32;

// Numbers travel as their bit pattern, which the stream then writes as an integer: 1.0 goes out as
// 0x3FF0000000000000.
uint64_t BitsOf(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double DoubleOf(uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

void DatabaseCell::Set(double value)
{
    // Clearing drops values of the other kinds, which matters because operator== compares them all
    // whatever the type.
    Clear();
    isEmpty = false;
    type = CellType::kNumeric;
    number = value;
}

void DatabaseCell::Set(const std::string& value)
{
    Clear();
    isEmpty = false;
    type = CellType::kText;
    text = value;
}

void DatabaseCell::SetBinary(const void* data, size_t length)
{
    // Clearing comes before the copy, so the data must not point into this cell's own bytes.
    Clear();
    isEmpty = false;
    type = CellType::kBinary;
    const auto* at = static_cast<const uint8_t*>(data);
    bytes.assign(at, at + length);
}

// Two empty cells are equal even if their types differ. A filled cell holding NaN is unequal even
// to itself.
bool DatabaseCell::operator==(const DatabaseCell& other) const
{
    if (isEmpty || other.isEmpty)
        return isEmpty == other.isEmpty;
    return type == other.type && number == other.number && text == other.text && bytes == other.bytes;
}

// Writes neither the type nor whether the cell is empty: the caller must have sent both in some
// form, or the reader cannot tell what follows.
void WriteCell(BitStream& stream, const DatabaseCell& cell)
{
    switch (cell.type)
    {
    case CellType::kNumeric:
        stream.Write(BitsOf(cell.number));
        break;
    case CellType::kText:
        StringCompressor::EncodeString(cell.text, kMaxCellText, stream);
        break;
    case CellType::kBinary:
        stream.Write(static_cast<uint32_t>(cell.bytes.size()));
        stream.WriteBytes(cell.bytes.data(), cell.bytes.size());
        break;
    }
}

// On failure the cell is left cleared, with its type back at numeric.
bool ReadCell(BitStream& stream, CellType type, DatabaseCell& cell)
{
    cell.Clear();
    switch (type)
    {
    case CellType::kNumeric:
    {
        uint64_t bits = 0;
        if (!stream.Read(bits))
            return false;
        cell.Set(DoubleOf(bits));
        return true;
    }
    case CellType::kText:
    {
        std::string text;
        if (!StringCompressor::DecodeString(text, kMaxCellText, stream))
            return false;
        cell.Set(text);
        return true;
    }
    case CellType::kBinary:
    {
        uint32_t length = 0;
        // The length is held against the limit and the bits left before the buffer is allocated,
        // so a false length costs no memory.
        if (!stream.Read(length) || length > kMaxCellBytes ||
            uint64_t(length) * 8 > stream.GetNumberOfUnreadBits())
            return false;
        std::vector<uint8_t> bytes(length);
        if (!stream.ReadBytes(bytes.data(), length))
            return false;
        cell.SetBinary(bytes.data(), bytes.size());
        return true;
    }
    }
    // Reached only by a type outside the enum, which both callers here rule out before they cast.
    return false;
}

// Layout: 16-bit column count, each column's name and type byte, 32-bit row count, then for each
// row its identifier and, column by column, a presence bit with the value after it if set.
void DataTable::Serialize(BitStream& stream) const
{
    stream.Write(static_cast<uint16_t>(columns.size()));
    for (const Column& column : columns)
    {
        StringCompressor::EncodeString(column.name, kMaxColumnName, stream);
        stream.Write(static_cast<uint8_t>(column.type));
    }
    stream.Write(static_cast<uint32_t>(rows.size()));
    for (const Row& row : rows)
    {
        stream.Write(row.id);
        for (size_t i = 0; i < columns.size(); ++i)
        {
            // A row shorter than the column list has its missing cells sent as absent, and cells
            // beyond the last column are not sent.
            const bool present = i < row.cells.size() && !row.cells[i].isEmpty;
            stream.WriteBit(present);
            if (present)
            {
                // The reader decodes by column type, so a copy of the cell takes that type before
                // it is written. A text cell in a numeric column thus goes out as its number, 0.0
                // after Set.
                DatabaseCell cell = row.cells[i];
                cell.type = columns[i].type;
                WriteCell(stream, cell);
            }
        }
    }
}

bool DataTable::Deserialize(BitStream& stream)
{
    columns.clear();
    rows.clear();
    uint16_t columnCount = 0;
    if (!stream.Read(columnCount) || columnCount > kMaxColumns)
        return false;
    columns.resize(columnCount);
    for (Column& column : columns)
    {
        uint8_t type = 0;
        // The type byte is range-checked before the cast, so no column ends up with a value
        // outside the enum.
        if (!StringCompressor::DecodeString(column.name, kMaxColumnName, stream) || !stream.Read(type) ||
            type > static_cast<uint8_t>(CellType::kBinary))
        {
            columns.clear();
            return false;
        }
        column.type = static_cast<CellType>(type);
    }
    uint32_t rowCount = 0;
    // Checked before the rows are allocated, in 64 bits so the product cannot wrap. With 3
    // columns, a claim of 1000 rows needs at least 35000 bits still unread.
    if (!stream.Read(rowCount) ||
        uint64_t(rowCount) * (kRowBits + columnCount) > stream.GetNumberOfUnreadBits())
    {
        columns.clear();
        return false;
    }
    rows.resize(rowCount);
    for (Row& row : rows)
    {
        if (!stream.Read(row.id))
        {
            columns.clear();
            rows.clear();
            return false;
        }
        // Sized to the column count up front, so a cell whose presence bit is 0 simply stays
        // empty.
        row.cells.resize(columnCount);
        for (size_t i = 0; i < columnCount; ++i)
        {
            bool present = false;
            if (!stream.ReadBit(present) || (present && !ReadCell(stream, columns[i].type, row.cells[i])))
            {
                columns.clear();
                rows.clear();
                return false;
            }
        }
    }
    return true;
}

// Version must point to three bytes. True means the peer took the message for sending; the
// server's answer comes later as a packet.
bool LightweightDatabaseClient::QueryTable(const std::string& table, const std::string& password,
                                           const SystemAddress& server, const uint8_t version[3])
{
    if (!m_Peer)
        return false;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_DATABASE_QUERY_REQUEST));
    out.WriteBytes(version, 3);
    StringCompressor::EncodeString(table, kDatabaseNameLimit, out);
    StringCompressor::EncodeString(password, kDatabaseNameLimit, out);
    // ReadRequest takes these three counts as one block of three bytes.
    out.Write(uint8_t{0}); // columns
    out.Write(uint8_t{0}); // filters
    out.Write(uint8_t{0}); // row identifiers
    return m_Peer->Send(out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& table, const std::string& password,
                                          uint8_t updateMode, bool hasRowId, uint32_t rowId,
                                          const std::vector<DatabaseCellUpdate>& cells,
                                          const SystemAddress& server, const uint8_t version[3])
{
    // The same bound ReadRequest applies, which also keeps the count within its 16 bits.
    if (!m_Peer || cells.size() > kMaxColumns)
        return false;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_DATABASE_UPDATE_ROW));
    out.WriteBytes(version, 3);
    StringCompressor::EncodeString(table, kDatabaseNameLimit, out);
    StringCompressor::EncodeString(password, kDatabaseNameLimit, out);
    out.Write(updateMode);
    // From this single bit on, the fields no longer start on byte boundaries, so a reader has to
    // follow them bit by bit.
    out.WriteBit(hasRowId);
    if (hasRowId)
        out.Write(rowId);
    out.Write(static_cast<uint16_t>(cells.size()));
    for (const DatabaseCellUpdate& update : cells)
    {
        StringCompressor::EncodeString(update.columnName, kMaxColumnName, out);
        // The type is sent for an empty cell too, and ReadRequest keeps it.
        out.Write(static_cast<uint8_t>(update.cell.type));
        out.WriteBit(!update.cell.isEmpty);
        if (!update.cell.isEmpty)
            WriteCell(out, update.cell);
    }
    return m_Peer->Send(out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

// This request carries no version bytes, and ReadRequest skips them for this id.
bool LightweightDatabaseClient::RemoveRow(const std::string& table, const std::string& password,
                                          uint32_t rowId, const SystemAddress& server)
{
    if (!m_Peer)
        return false;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_DATABASE_REMOVE_ROW));
    StringCompressor::EncodeString(table, kDatabaseNameLimit, out);
    StringCompressor::EncodeString(password, kDatabaseNameLimit, out);
    out.Write(rowId);
    return m_Peer->Send(out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

bool LightweightDatabaseClient::ReadRequest(const uint8_t* data, size_t length, Request& request)
{
    // A fresh start, so nothing of an earlier request survives. After a false return the fields
    // read so far are still set.
    request = Request();
    BitStream in(data, length);
    if (!in.Read(request.id))
        return false;
    const bool versioned = request.id == ID_DATABASE_QUERY_REQUEST || request.id == ID_DATABASE_UPDATE_ROW;
    if (versioned && !in.ReadBytes(request.version, 3))
        return false;
    if (!StringCompressor::DecodeString(request.table, kDatabaseNameLimit, in) ||
        !StringCompressor::DecodeString(request.password, kDatabaseNameLimit, in))
        return false;
    switch (request.id)
    {
    case ID_DATABASE_QUERY_REQUEST:
    {
        // The counts have to be present, but their values are not kept.
        uint8_t counts[3] = {};
        return in.ReadBytes(counts, 3);
    }
    case ID_DATABASE_REMOVE_ROW:
        // A removal names its row every time, so the flag is set here although the message has no
        // bit for it.
        request.hasRowId = true;
        return in.Read(request.rowId);
    case ID_DATABASE_UPDATE_ROW:
    {
        uint16_t count = 0;
        // The row identifier is in the stream only when its flag is set; reading it regardless
        // would shift every later field by 32 bits.
        if (!in.Read(request.updateMode) || !in.ReadBit(request.hasRowId) ||
            (request.hasRowId && !in.Read(request.rowId)) || !in.Read(count) || count > kMaxColumns)
            return false;
        request.cells.resize(count);
        for (DatabaseCellUpdate& update : request.cells)
        {
            uint8_t type = 0;
            bool present = false;
            if (!StringCompressor::DecodeString(update.columnName, kMaxColumnName, in) || !in.Read(type) ||
                type > static_cast<uint8_t>(CellType::kBinary) || !in.ReadBit(present))
                return false;
            // An absent cell keeps this type and stays empty. For a present one, ReadCell clears
            // the cell and sets the type again.
            update.cell.type = static_cast<CellType>(type);
            if (present && !ReadCell(in, update.cell.type, update.cell))
                return false;
        }
        return true;
    }
    default:
        // Any other id is refused, even when a table and a password could be read from it.
        return false;
    }
}

} // namespace netkit
