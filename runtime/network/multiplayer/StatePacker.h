#pragma once
// StatePacker: the values of one network message read or written through a
// bit stream on one code path for both directions: each Serialize takes the
// caller's variable and writes it, or overwrites it with what the stream
// holds. In delta mode each value is compared with the previously sent state
// and an unchanged one costs a single bit, and every value is recorded in a
// new state for the next comparison (numbers in the device's byte order).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netkit/BitStream.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/network/multiplayer/NetworkViewID.h"

class StatePacker
{
public:
    // Plain mode: values as they are, no state kept.
    StatePacker(netkit::BitStream& stream, bool reading);
    // Delta mode against the previous state (none: every previous value 0).
    StatePacker(netkit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previousState,
                int32_t previousSize, bool reading);

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta);
    // Every synchronised transform passes here on each send: the plain
    // write goes straight to the stream, in line.
    void Serialize(Vector3f& value, float maxDelta)
    {
        if (IsDelta() || m_Reading)
        {
            SerializeEach(value, maxDelta);
            return;
        }
        const float values[3] = {value.x, value.y, value.z};
        m_Stream.Write(values);
        m_Changed = true;
    }
    void Serialize(Quaternionf& value, float maxDelta)
    {
        if (IsDelta() || m_Reading)
        {
            SerializeEach(value, maxDelta);
            return;
        }
        const float values[4] = {value.x, value.y, value.z, value.w};
        m_Stream.Write(values);
        m_Changed = true;
    }
    // A transform's three values in a row, as the three calls above make
    // them; a plain write puts the ten floats in with one room check.
    void Serialize(Vector3f& position, float positionDelta, Quaternionf& rotation, float rotationDelta,
                   Vector3f& scale, float scaleDelta)
    {
        if (IsDelta() || m_Reading)
        {
            SerializeEach(position, positionDelta);
            SerializeEach(rotation, rotationDelta);
            SerializeEach(scale, scaleDelta);
            return;
        }
        const float values[10] = {position.x, position.y, position.z, rotation.x, rotation.y,
                                  rotation.z, rotation.w, scale.x,    scale.y,    scale.z};
        m_Stream.Write(values);
        m_Changed = true;
    }
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // Plain mode only.
    void Serialize(uint8_t* bytes, int32_t length);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    // Writing put at least one changed value into the stream.
    bool HasChanged() const { return m_Changed; }
    // Reading found every bit it needed.
    bool IsOk() const { return m_Ok; }

    // The strings' limit in the stream.
    static constexpr uint32_t kMaxStringCharacters = 4096;

private:
    bool IsDelta() const { return m_NewState != nullptr; }
    // The previous value's bytes (zeros past the previous state's end).
    void TakePrevious(void* out, int32_t size);
    void Record(const void* bytes, int32_t size);
    template <typename T> void SerializeNumber(T& value);
    bool WritePlain(const NetworkViewID& value);
    // Component by component, as floats; kept out of line so that the plain
    // write above stays small enough to go in line.
    [[gnu::noinline]] void SerializeEach(Vector3f& value, float maxDelta);
    [[gnu::noinline]] void SerializeEach(Quaternionf& value, float maxDelta);

    netkit::BitStream& m_Stream;
    int32_t m_PreviousPosition = 0;
    const uint8_t* m_Previous = nullptr;
    int32_t m_PreviousSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    int32_t m_NewPosition = 0;
    bool m_Changed = false;
    bool m_Reading = false;
    bool m_Ok = true;
};
