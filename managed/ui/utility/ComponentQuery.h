#pragma once
// The components of a game object that implement an interface, gathered
// into a pooled component list. The list holds the components themselves;
// callers cast each to the interface they asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "managed/engine/core/Component.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Transform.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Collections/List.h"

namespace TavroEngine::UI
{

using ComponentList = System::Collections::Generic::List<Component*>;

// The interface part of an object, or null when it has none. The checked
// cast runs once per dynamic type; after that the part is found at the
// offset it had, which is the same in every object of that type. A layout
// rebuild asks a thousand objects the same few questions.
template <typename I> I* InterfaceOf(pravik::Object* object)
{
    if (object == nullptr)
        return nullptr;
    struct Slot
    {
        const std::type_info* type;
        std::ptrdiff_t offset;
        bool implements;
    };
    constexpr uint32_t kSlots = 8;
    thread_local Slot slots[kSlots] = {};
    thread_local uint32_t next = 0;
    const std::type_info* type = &typeid(*object);
    char* base = reinterpret_cast<char*>(object);
    for (const Slot& slot : slots)
        if (slot.type == type)
            return slot.implements ? reinterpret_cast<I*>(base + slot.offset) : nullptr;
    I* found = pravik::As<I>(object);
    slots[next++ % kSlots] = {type, found != nullptr ? reinterpret_cast<char*>(found) - base : 0,
                              found != nullptr};
    return found;
}

template <typename I> I* InterfaceOf(Component* component)
{
    return InterfaceOf<I>(pravik::ToObject(component));
}

// While a snapshot is taken (a layout rebuild), the components and the
// children of each object are read from the engine once and kept, and which
// of the kept components implement an interface is worked out once: the
// rebuild's passes ask every object of the tree for its sources, drivers,
// exclusions and children several times over. A component or child added
// while a snapshot is taken is seen from the next one on (adding either
// asks for a new rebuild); one destroyed meanwhile is left out by the
// readers. Whether a behaviour is active and enabled is always asked anew.
class ComponentSnapshot
{
public:
    // Snapshots nest: the outermost one ends the keeping.
    class Scope
    {
    public:
        Scope() { Begin(); }
        ~Scope() { End(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Where the components (or children) of one object lie among the kept
    // ones.
    struct Range
    {
        int32_t start;
        int32_t count;
    };

    // The components of owner's game object, in component order; read from
    // the engine the first time in a snapshot. A scope must be open.
    static Range Of(Component* owner);
    // The child transforms of owner's transform, in sibling order; the same.
    static Range ChildrenOf(Transform* owner);
    // A kept component or child: valid until the outermost scope closes
    // (the kept list may grow under a range, never change what it holds).
    static Component* At(int32_t index) { return s_Kept->Data()[index]; }
    // A kept component's part I, or null when it has none.
    template <typename I> static I* PartAt(int32_t index)
    {
        const uint32_t kind = KindOf<I>();
        if (kind >= kKinds)
            return InterfaceOf<I>(At(index));
        std::vector<void*>& parts = s_Parts[kind];
        if (parts.size() <= static_cast<size_t>(index))
            parts.resize(std::max<size_t>(static_cast<size_t>(s_KeptCount), parts.size() * 2), nullptr);
        void*& part = parts[static_cast<size_t>(index)];
        if (part == nullptr)
        {
            I* found = InterfaceOf<I>(At(index));
            part = found != nullptr ? static_cast<void*>(found) : NoPart();
        }
        return part == NoPart() ? nullptr : static_cast<I*>(part);
    }

    // The components of owner's game object into results, from the
    // snapshot while one is taken, else straight from the engine.
    static void Read(Component* owner, ComponentList* results);

private:
    static void Begin();
    static void End();

    struct Entry
    {
        Component* owner;
        int32_t start;
        int32_t count;
        int32_t childStart;
        int32_t childCount; // -1: not read yet
    };
    static Entry& EntryOf(Component* owner);
    static void Keep(Component* component);
    static uint32_t* Find(Component* owner);
    static void Grow();

    static constexpr uint32_t kKinds = 16;
    template <typename I> static uint32_t KindOf()
    {
        static const uint32_t kind = s_NextKind++;
        return kind;
    }
    static void* NoPart() { return &s_NoPart; }

    static inline int32_t s_Depth = 0;
    // The objects read, in the order they were first asked for: the passes
    // of a rebuild walk the tree in the same order again, so the next one
    // asked for is most often the one after the last.
    static inline Entry* s_Entries = nullptr;
    static inline uint32_t s_Used = 0;
    static inline uint32_t s_Last = 0;
    // Open addressing by owner, of entry index + 1 (0: free).
    static inline uint32_t* s_Slots = nullptr;
    static inline uint32_t s_Capacity = 0; // a power of two, twice the entries' room
    // Static data, which the collector scans: every kept component and
    // child (and so every owner, one of its own object's components) is
    // reachable from here while the snapshot lasts.
    static inline pravik::Array<Component*>* s_Kept = nullptr;
    static inline int32_t s_KeptCount = 0;
    static inline ComponentList* s_Read = nullptr; // the engine's answer, copied from

    // Per kind of part, per kept component: the part, NoPart, or null
    // (not worked out yet). The parts lie inside kept components.
    static inline std::vector<void*> s_Parts[kKinds];
    static inline uint32_t s_NextKind = 0;
    static inline char s_NoPart = 0;
};

// The components of one object, taken from the snapshot, that implement I
// and are active and enabled when they are behaviours (live at the time of
// picking), as their interfaces, in component order. A scope must be open.
template <typename I> class ActiveParts
{
public:
    explicit ActiveParts(Component* owner)
    {
        const ComponentSnapshot::Range range = ComponentSnapshot::Of(owner);
        for (int32_t index = range.start; index < range.start + range.count; ++index)
        {
            if (ComponentSnapshot::PartAt<I>(index) == nullptr ||
                !TavroEngine::Object::op_Implicit(ComponentSnapshot::At(index)))
                continue;
            auto* behaviour = ComponentSnapshot::PartAt<Behaviour>(index);
            if (behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
                continue;
            if (m_Count == kInline)
                m_Spill.assign(m_Inline, m_Inline + kInline);
            if (m_Count >= kInline)
                m_Spill.push_back(index);
            else
                m_Inline[m_Count] = index;
            ++m_Count;
        }
    }
    ActiveParts(const ActiveParts&) = delete;
    ActiveParts& operator=(const ActiveParts&) = delete;

    int32_t Count() const { return m_Count; }
    // Where the part's component lies in the snapshot.
    int32_t IndexAt(int32_t at) const
    {
        return m_Count > kInline ? m_Spill[static_cast<size_t>(at)] : m_Inline[at];
    }
    I* operator[](int32_t at) const { return ComponentSnapshot::PartAt<I>(IndexAt(at)); }

private:
    // Indices into the snapshot, which holds the components for the
    // collector.
    static constexpr int32_t kInline = 8;
    int32_t m_Inline[kInline];
    std::vector<int32_t> m_Spill;
    int32_t m_Count = 0;
};

// In component order; the list is emptied first.
template <typename I> void GetComponentsImplementing(Component* owner, ComponentList* results)
{
    ComponentSnapshot::Read(owner, results);
    int32_t kept = 0;
    const int32_t count = results->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Component* component = results->get_Item(i);
        if (InterfaceOf<I>(component) != nullptr)
            results->set_Item(kept++, component);
    }
    while (results->get_Count() > kept)
        results->RemoveAt(results->get_Count() - 1);
}

} // namespace TavroEngine::UI
