/*
 * Reads or writes message values through a bit stream, either plainly or as differences from an
 * earlier state. In delta mode a Serialize call takes the previous value from the old state, puts
 * a flag bit and perhaps the value through the stream, and records the outcome in the new state.
 * Neither state carries field tags: two cursors advance by each value's size, so both ends have to
 * make the same calls in the same order, and so does the next message that compares against this
 * one.
 */
#include "runtime/network/multiplayer/StatePacker.h"

#include <cmath>
#include <cstring>

#include "platform/netkit/BitStream.h"

// m_NewState stays null here, and that alone selects plain mode.
StatePacker::StatePacker(netkit::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading) {}

// The previous state is used in place, not copied. It has to outlive the packer and must not point
// into the vector newState names, since Record overwrites that vector and may reallocate it.
StatePacker::StatePacker(netkit::BitStream& stream, std::vector<uint8_t>* newState,
                         const uint8_t* previousState, int32_t previousSize, bool reading)
    : m_Stream(stream), m_Previous(previousState),
      m_PreviousSize(previousState != nullptr ? previousSize : 0), m_NewState(newState), m_Reading(reading)
{
}

void StatePacker::TakePrevious(void* out, int32_t size)
{
    if (m_Previous != nullptr && m_PreviousPosition >= 0 && m_PreviousSize - m_PreviousPosition >= size)
        std::memcpy(out, m_Previous + m_PreviousPosition, size_t(size));
    else
        std::memset(out, 0, size_t(size));
    // The cursor moves even when zeros were handed out, so the fields after it keep their offsets.
    // With 6 bytes of state, a second 4-byte value finds only 2 left, reads as 0 and leaves the
    // cursor at 8.
    m_PreviousPosition += size;
}

void StatePacker::Record(const void* bytes, int32_t size)
{
    // Bytes are written over whatever the vector held, from its front; it grows only when too
    // short.
    if (m_NewState->size() < size_t(m_NewPosition + size))
        m_NewState->resize(size_t(m_NewPosition + size));
    std::memcpy(m_NewState->data() + m_NewPosition, bytes, size_t(size));
    m_NewPosition += size;
}

template <typename T> void StatePacker::SerializeNumber(T& value)
{
    if (!IsDelta())
    {
        // The read stands before m_Ok in the condition so that it runs even after an earlier
        // failure; m_Ok, once false, stays false.
        if (m_Reading)
            m_Ok = m_Stream.Read(value) && m_Ok;
        else
        {
            m_Stream.Write(value);
            // Plain mode has nothing to compare with, so writing a value counts as a change.
            m_Changed = true;
        }
        return;
    }
    T previous{};
    TakePrevious(&previous, sizeof(T));
    if (m_Reading)
    {
        bool changed = false;
        if (!m_Stream.ReadBit(changed))
        {
            m_Ok = false;
            value = previous;
        }
        else if (changed)
            m_Ok = m_Stream.Read(value) && m_Ok;
        else
            value = previous;
        // The reader records what it ended up with, changed or not, so that its state can serve as
        // the previous one for the next message.
        Record(&value, sizeof(T));
        return;
    }
    if (value == previous)
    {
        m_Stream.WriteBit(false);
        Record(&previous, sizeof(T));
        return;
    }
    m_Stream.WriteBit(true);
    m_Stream.Write(value);
    Record(&value, sizeof(T));
    m_Changed = true;
}

void StatePacker::Serialize(bool& value)
{
    if (!IsDelta())
    {
        if (m_Reading)
        {
            bool bit = false;
            if (m_Stream.ReadBit(bit))
                value = bit;
            else
                m_Ok = false;
        }
        else
        {
            m_Stream.WriteBit(value);
            m_Changed = true;
        }
        return;
    }
    // A bool travels as its own bit without a changed flag, which would cost as much as the value.
    // The previous byte only decides m_Changed.
    uint8_t previous = 0;
    TakePrevious(&previous, 1);
    if (m_Reading)
    {
        bool bit = false;
        if (m_Stream.ReadBit(bit))
            value = bit;
        else
            m_Ok = false;
    }
    else
    {
        m_Stream.WriteBit(value);
        if (uint8_t(value ? 1 : 0) != previous)
            m_Changed = true;
    }
    const uint8_t recorded = value ? 1 : 0;
    Record(&recorded, 1);
}

void StatePacker::Serialize(char& value)
{
    // Whether char is signed depends on the platform; int8_t gives SerializeNumber one fixed
    // one-byte type.
    auto bits = static_cast<int8_t>(value);
    SerializeNumber(bits);
    value = static_cast<char>(bits);
}

void StatePacker::Serialize(int16_t& value)
{
    SerializeNumber(value);
}

void StatePacker::Serialize(int32_t& value)
{
    SerializeNumber(value);
}

void StatePacker::Serialize(float& value, float maxDelta)
{
    if (!IsDelta())
    {
        SerializeNumber(value);
        return;
    }
    float previous = 0.0f;
    TakePrevious(&previous, 4);
    if (m_Reading)
    {
        bool changed = false;
        if (!m_Stream.ReadBit(changed))
        {
            m_Ok = false;
            value = previous;
        }
        else if (changed)
            m_Ok = m_Stream.Read(value) && m_Ok;
        else
            value = previous;
        Record(&value, 4);
        return;
    }
    // Within the delta the last value sent stands, so slow drift adds up
    // against it until it shows.
    if (std::fabs(value - previous) <= maxDelta)
    {
        m_Stream.WriteBit(false);
        // Recording the previous value, not the current one, is what makes drift show. With a
        // delta of 0.1 and 1.0 last sent, 1.06 is held back and 1.0 recorded; 1.12 then differs by
        // 0.12 and is sent. Had 1.06 been recorded, the step of 0.06 would be held back again.
        Record(&previous, 4);
        return;
    }
    // A NaN also arrives here, because its comparison with the delta is false, so it is sent each
    // time.
    m_Stream.WriteBit(true);
    m_Stream.Write(value);
    Record(&value, 4);
    m_Changed = true;
}

void StatePacker::SerializeEach(Vector3f& value, float maxDelta)
{
    // Plain writes in the header put the components out as one array, while plain reads come
    // through here: the order x, y, z has to match that array.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void StatePacker::SerializeEach(Quaternionf& value, float maxDelta)
{
    // Same order as the header's array, with w last.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

bool StatePacker::WritePlain(const NetworkViewID& value)
{
    // An ID no packed form holds is a fault of the caller's: the message is
    // marked bad rather than sent with a part of an ID.
    if (!WriteViewID(value, m_Stream))
    {
        m_Ok = false;
        return false;
    }
    return true;
}

void StatePacker::Serialize(NetworkViewID& value)
{
    if (!IsDelta())
    {
        if (m_Reading)
        {
            NetworkViewID read;
            if (ReadViewID(read, m_Stream))
                value = read;
            else
                m_Ok = false;
        }
        else if (WritePlain(value))
            m_Changed = true;
        return;
    }
    NetworkViewID previous;
    uint32_t fields[3] = {0, 0, 0};
    TakePrevious(fields, 12);
    // Prefix, ID, type: the order in which the fields are recorded below. With no previous state
    // this is the unassigned ID, so writing an unassigned ID then costs one bit.
    previous = NetworkViewID{fields[0], fields[1], fields[2]};
    if (m_Reading)
    {
        bool changed = false;
        if (!m_Stream.ReadBit(changed))
        {
            m_Ok = false;
            value = previous;
        }
        else if (changed)
        {
            NetworkViewID read;
            if (ReadViewID(read, m_Stream))
                value = read;
            else
                m_Ok = false;
        }
        else
            value = previous;
    }
    else if (value == previous)
    {
        m_Stream.WriteBit(false);
    }
    else
    {
        m_Stream.WriteBit(true);
        if (WritePlain(value))
            m_Changed = true;
    }
    const uint32_t recorded[3] = {value.levelPrefix, value.m_ID, value.m_Type};
    Record(recorded, 12);
}

void StatePacker::Serialize(std::string& value)
{
    if (!IsDelta())
    {
        if (m_Reading)
        {
            // A text that does not decode reads as empty.
            netkit::StringCompressor::DecodeString(value, kMaxStringCharacters, m_Stream);
        }
        else
        {
            netkit::StringCompressor::EncodeString(value, kMaxStringCharacters, m_Stream);
            m_Changed = true;
        }
        return;
    }
    uint32_t previousLength = 0;
    TakePrevious(&previousLength, 4);
    std::string previous;
    // Recorded strings are a 4-byte length followed by the bytes. The length is compared in 64
    // bits because one such as 4000000000 would turn negative as an int32_t and pass. If the bytes
    // are not all there, the previous text counts as empty and the cursor stays behind the length.
    if (m_Previous != nullptr && m_PreviousPosition >= 0 &&
        int64_t(m_PreviousSize) - m_PreviousPosition >= int64_t(previousLength))
        previous.assign(reinterpret_cast<const char*>(m_Previous + m_PreviousPosition), previousLength);
    m_PreviousPosition += int32_t(previous.size());
    if (m_Reading)
    {
        bool changed = false;
        // Decoding goes into a local, so a text that fails to decode leaves the previous one
        // standing.
        std::string read;
        if (m_Stream.ReadBit(changed) && changed &&
            netkit::StringCompressor::DecodeString(read, kMaxStringCharacters, m_Stream))
            value = read;
        else
            value = previous;
    }
    else if (value == previous)
    {
        m_Stream.WriteBit(false);
    }
    else
    {
        m_Stream.WriteBit(true);
        netkit::StringCompressor::EncodeString(value, kMaxStringCharacters, m_Stream);
        m_Changed = true;
    }
    const auto length = static_cast<uint32_t>(value.size());
    Record(&length, 4);
    Record(value.data(), int32_t(value.size()));
}

void StatePacker::Serialize(uint8_t* bytes, int32_t length)
{
    // A negative length would become a huge size_t below. Raw bytes are neither compared nor
    // recorded, hence plain mode only.
    if (length <= 0)
        return;
    if (m_Reading)
        m_Ok = m_Stream.ReadBytes(bytes, size_t(length)) && m_Ok;
    else
    {
        m_Stream.WriteBytes(bytes, size_t(length));
        m_Changed = true;
    }
}
