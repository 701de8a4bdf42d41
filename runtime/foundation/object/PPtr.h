#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"

// A persistent pointer to an engine object: in memory only the instance ID,
// resolved through the instance-ID map on every dereference (loading a
// persistent object on demand). Files store it as {m_FileID, m_PathID}; the
// transfer variants do that conversion through TransferPPtr.
template <class T> class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The object, or null when it is missing or is not a T.
    T* Get() const { return dynamic_object_cast<T>(InstanceIDToObject(m_InstanceID)); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
        return *this;
    }
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    // "PPtr<" + class name + ">".
    static const char* GetTypeString() { return kTypeString.data(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }

private:
    static constexpr auto MakeTypeString()
    {
        constexpr const char* name = T::GetClassStringStatic();
        constexpr size_t length = std::char_traits<char>::length(name);
        std::array<char, length + 7> text{};
        const char prefix[] = "PPtr<";
        for (size_t i = 0; i < 5; ++i)
            text[i] = prefix[i];
        for (size_t i = 0; i < length; ++i)
            text[5 + i] = name[i];
        text[5 + length] = '>';
        text[6 + length] = 0;
        return text;
    }
    static constexpr auto kTypeString = MakeTypeString();

    int32_t m_InstanceID = 0;
};
