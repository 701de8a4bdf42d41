#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"

// A process-wide singleton built on the static initialization table: created at
// registration, during the initialization pass, or on first use, and destroyed
// by the cleanup pass, always in memory of its own label.
enum RuntimeStaticMode
{
    kRuntimeStaticCreateNow = 0,
    kRuntimeStaticCreateOnInit = 1,
    kRuntimeStaticCreateOnUse = 2,
};

struct RuntimeStaticRecord
{
    void* object;
    uint32_t label;
    uint32_t alignment;
    char name[32];
    char areaName[32];
};

template <class T> class RuntimeStatic
{
public:
    // table: where the callbacks go (the process's table when null).
    RuntimeStatic(const char* name, const char* areaName, MemLabelId label, RuntimeStaticMode mode,
                  int order = 0, StaticInitializationTable* table = nullptr)
        : m_Mode(mode)
    {
        m_Record.object = nullptr;
        m_Record.label = uint32_t(label);
        m_Record.alignment = alignof(T) < 16 ? 16 : uint32_t(alignof(T));
        CopyName(m_Record.name, name);
        CopyName(m_Record.areaName, areaName);
        if (mode == kRuntimeStaticCreateNow)
            Create();
        (table != nullptr ? *table : GetStaticInitializationTable())
            .Register(mode == kRuntimeStaticCreateOnInit ? &InitCallback : nullptr, &CleanupCallback, order,
                      this);
    }
    RuntimeStatic(const RuntimeStatic&) = delete;
    RuntimeStatic& operator=(const RuntimeStatic&) = delete;

    // Null for a static that does not exist yet (or any more), except that a
    // create-on-use static is made here.
    T* Get()
    {
        if (m_Record.object == nullptr && m_Mode == kRuntimeStaticCreateOnUse)
            Create();
        return static_cast<T*>(m_Record.object);
    }
    T* operator->() { return Get(); }
    bool Exists() const { return m_Record.object != nullptr; }

    void Create()
    {
        if (m_Record.object != nullptr)
            return;
        void* memory = LabelledAllocNoOptions(MemLabelId(m_Record.label), sizeof(T),
                                              MemAlignment(int32_t(m_Record.alignment)), "", __LINE__);
        m_Record.object = new (memory) T();
    }
    void Destroy()
    {
        if (m_Record.object == nullptr)
            return;
        T* object = static_cast<T*>(m_Record.object);
        m_Record.object = nullptr;
        object->~T();
        LabelledFree(MemLabelId(m_Record.label), object);
    }
    const RuntimeStaticRecord& GetRecord() const { return m_Record; }

private:
    static void CopyName(char (&target)[32], const char* source)
    {
        size_t length = source != nullptr ? std::strlen(source) : 0;
        if (length > sizeof(target) - 1)
            length = sizeof(target) - 1; // at most 31 characters are kept
        std::memcpy(target, source, length);
        target[length] = '\0';
    }
    static void InitCallback(void* self) { static_cast<RuntimeStatic*>(self)->Create(); }
    static void CleanupCallback(void* self) { static_cast<RuntimeStatic*>(self)->Destroy(); }

    RuntimeStaticRecord m_Record;
    RuntimeStaticMode m_Mode;
};
