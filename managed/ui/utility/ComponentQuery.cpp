#include "managed/ui/utility/ComponentQuery.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "managed/ui/utility/SharedListPool.h"

namespace TavroEngine::UI
{

namespace
{
uint32_t SlotOf(Component* owner, uint32_t capacity)
{
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(owner));
    bits ^= bits >> 29;
    bits *= 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(bits >> 32) & (capacity - 1);
}

template <typename T> T* AllocateZeroed(uint32_t count)
{
    auto* memory = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
} // namespace

void ComponentSnapshot::Begin()
{
    if (s_Kept == nullptr)
        s_Kept = pravik::Array<Component*>::New(1024);
}

void ComponentSnapshot::End()
{
    // Nothing is kept alive past the snapshot. Only what this one used is
    // cleared: a rebuild of a few objects costs a few stores here.
    std::memset(static_cast<void*>(s_Kept->Data()), 0, sizeof(Component*) * static_cast<size_t>(s_KeptCount));
    s_KeptCount = 0;
    if (s_Read != nullptr)
        s_Read->Clear();
    for (uint32_t i = 0; i < s_Used; ++i)
        s_Slots[s_Entries[i].slot] = 0;
    s_Used = 0;
    s_Last = 0;
}

uint32_t* ComponentSnapshot::Find(Component* owner)
{
    for (uint32_t slot = SlotOf(owner, s_Capacity);; slot = (slot + 1) & (s_Capacity - 1))
    {
        const uint32_t index = s_Slots[slot];
        if (index == 0 || s_Entries[index - 1].owner == owner)
            return &s_Slots[slot];
    }
}

void ComponentSnapshot::Grow()
{
    const uint32_t capacity = s_Capacity == 0 ? 1024 : s_Capacity * 2;
    auto* entries = AllocateZeroed<Entry>(capacity / 2);
    auto* slots = AllocateZeroed<uint32_t>(capacity);
    for (uint32_t i = 0; i < s_Used; ++i)
        entries[i] = s_Entries[i];
    std::free(s_Entries);
    std::free(s_Slots);
    s_Entries = entries;
    s_Slots = slots;
    s_Capacity = capacity;
    for (uint32_t i = 0; i < s_Used; ++i)
    {
        uint32_t* slot = Find(s_Entries[i].owner);
        *slot = i + 1;
        s_Entries[i].slot = static_cast<uint32_t>(slot - s_Slots);
    }
}

ComponentSnapshot::Entry& ComponentSnapshot::EntryOf(Component* owner)
{
    if (s_Last + 1 < s_Used && s_Entries[s_Last + 1].owner == owner)
        return s_Entries[++s_Last];
    if (s_Last < s_Used && s_Entries[s_Last].owner == owner)
        return s_Entries[s_Last];
    if ((s_Used + 1) * 2 > s_Capacity)
        Grow();
    uint32_t* slot = Find(owner);
    if (*slot == 0)
    {
        const int32_t start = s_KeptCount;
        if (s_Read == nullptr)
            s_Read = pravik::New<ComponentList>();
        owner->GetComponents<Component>(s_Read);
        const int32_t count = s_Read->get_Count();
        for (int32_t i = 0; i < count; ++i)
            Keep(s_Read->get_Item(i));
        s_Entries[s_Used] = {owner, start, count, 0, -1, static_cast<uint32_t>(slot - s_Slots)};
        *slot = ++s_Used;
    }
    s_Last = *slot - 1;
    return s_Entries[s_Last];
}

uint16_t ComponentSnapshot::TypeIndexOf(Component* component)
{
    pravik::Object* object = pravik::ToObject(component);
    const std::type_info* type = object != nullptr ? &typeid(*object) : nullptr;
    if (s_LastType < s_Types.size() && s_Types[s_LastType].type == type)
        return s_LastType;
    uint16_t found = 0;
    if (s_OtherType < s_Types.size() && s_Types[s_OtherType].type == type)
        found = s_OtherType;
    else
    {
        size_t i = 0;
        while (i < s_Types.size() && s_Types[i].type != type)
            ++i;
        if (i == s_Types.size())
        {
            if (s_Types.size() > UINT16_MAX)
                throw std::length_error("more component types than a layout snapshot tells apart");
            s_Types.push_back(TypeParts{type, 0, {}});
        }
        found = static_cast<uint16_t>(i);
    }
    s_OtherType = s_LastType;
    return s_LastType = found;
}

void ComponentSnapshot::Keep(Component* component)
{
    const auto capacity = static_cast<int32_t>(s_Kept->Length());
    if (s_KeptCount == capacity)
    {
        auto* grown = pravik::Array<Component*>::New(static_cast<uint32_t>(capacity) * 2);
        std::memcpy(static_cast<void*>(grown->Data()), s_Kept->Data(),
                    sizeof(Component*) * static_cast<size_t>(capacity));
        s_Kept = grown;
    }
    if (s_KeptTypes.size() <= static_cast<size_t>(s_KeptCount))
        s_KeptTypes.resize(static_cast<size_t>(s_Kept->Length()));
    s_KeptTypes[static_cast<size_t>(s_KeptCount)] = TypeIndexOf(component);
    s_Kept->Data()[s_KeptCount++] = component;
}

ComponentSnapshot::Range ComponentSnapshot::ReadChildren(Transform* owner)
{
    Entry& entry = EntryOf(owner);
    if (entry.childCount < 0)
    {
        const int32_t start = s_KeptCount;
        const int32_t count = owner->get_childCount();
        for (int32_t i = 0; i < count; ++i)
            Keep(owner->GetChild(i));
        entry.childStart = start;
        entry.childCount = count;
    }
    return {entry.childStart, entry.childCount};
}

void ComponentSnapshot::Read(Component* owner, ComponentList* results)
{
    if (s_Depth == 0)
    {
        owner->GetComponents<Component>(results);
        return;
    }
    const Range range = Of(owner);
    results->Clear();
    for (int32_t i = 0; i < range.count; ++i)
    {
        Component* component = At(range.start + i);
        if (TavroEngine::Object::op_Implicit(component))
            results->Add(component);
    }
}

} // namespace TavroEngine::UI
