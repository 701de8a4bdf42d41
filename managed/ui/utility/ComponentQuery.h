#pragma once
// The components of a game object that implement an interface, gathered
// into a pooled component list. The list holds the components themselves;
// callers cast each to the interface they asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "managed/engine/core/Component.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/List.h"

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
        Scope()
        {
            if (s_Depth++ == 0)
                Begin();
        }
        ~Scope()
        {
            if (--s_Depth == 0)
                End();
        }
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
    static Range Of(Component* owner)
    {
        // The passes walk the tree in the order it was first read.
        if (s_Last + 1 < s_Used && s_Entries[s_Last + 1].owner == owner)
        {
            const Entry& next = s_Entries[++s_Last];
            return {next.start, next.count};
        }
        const Entry& entry = EntryOf(owner);
        return {entry.start, entry.count};
    }
    // The child transforms of owner's transform, in sibling order; the same.
    static Range ChildrenOf(Transform* owner)
    {
        // Most often asked right after the object's components.
        if (s_Last < s_Used && s_Entries[s_Last].owner == owner && s_Entries[s_Last].childCount >= 0)
            return {s_Entries[s_Last].childStart, s_Entries[s_Last].childCount};
        return ReadChildren(owner);
    }
    // A kept component or child: valid until the outermost scope closes
    // (the kept list may grow under a range, never change what it holds).
    static Component* At(int32_t index) { return s_Kept->Data()[index]; }
    // A kept component's part I, or null when it has none. Where a part lies
    // is worked out once per dynamic type and kind, and kept for good: a
    // type's layout never changes.
    template <typename I> static I* PartAt(int32_t index)
    {
        const uint32_t kind = kKindOf<I>;
        pravik::Object* object = pravik::ToObject(At(index));
        if (kind >= kKinds || object == nullptr)
            return InterfaceOf<I>(object);
        TypeParts& parts = *s_KeptTypes[static_cast<size_t>(index)];
        int32_t offset = parts.offsets[kind];
        if (offset == kNotWorkedOut)
            offset = parts.offsets[kind] = OffsetOf<I>(object);
        return offset == kNoPart ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(object) + offset);
    }

    // Whether any component in range (an object's, from Of) has part I,
    // live or not: most objects of a UI hold no driver, and each pass asks
    // every one of them.
    template <typename I> static bool AnyPartIn(Range range)
    {
        for (int32_t index = range.start; index < range.start + range.count; ++index)
            if (PartAt<I>(index) != nullptr)
                return true;
        return false;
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
        uint32_t slot;      // where the table points at it
    };
    static Entry& EntryOf(Component* owner);
    static Range ReadChildren(Transform* owner);
    static void Keep(Component* component);
    static uint32_t* Find(Component* owner);
    static void Grow();

    static constexpr uint32_t kKinds = 16;
    static constexpr int32_t kNoPart = INT32_MIN;
    static constexpr int32_t kNotWorkedOut = INT32_MIN + 1; // no part lies that far before its object
    template <typename I> static int32_t OffsetOf(pravik::Object* object)
    {
        I* found = InterfaceOf<I>(object);
        return found != nullptr
                   ? static_cast<int32_t>(reinterpret_cast<char*>(found) - reinterpret_cast<char*>(object))
                   : kNoPart;
    }
    static uint32_t NextKind() { return s_NextKind++; }
    // Numbered at start-up, before any snapshot is taken.
    template <typename I> static inline const uint32_t kKindOf = NextKind();
    struct TypeParts
    {
        const std::type_info* type;
        int32_t offsets[kKinds]; // kNotWorkedOut until first asked
    };
    static TypeParts* TypePartsOf(const std::type_info* type); // found or added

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

    // The dynamic types of kept components met so far, each where it was
    // first put, and per kept component its own: a part is found with two
    // loads. A UI has a few dozen types at most, and its objects come in
    // runs of the same few.
    static inline std::vector<std::unique_ptr<TypeParts>> s_Types;
    static inline TypeParts* s_LastType = nullptr;
    static inline TypeParts* s_OtherType = nullptr; // the one before, as objects alternate their few types
    static inline std::vector<TypeParts*> s_KeptTypes;
    static inline uint32_t s_NextKind = 0; // constant-initialised, so set before any kind is numbered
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
                m_Spill = new std::vector<int32_t>(m_Inline, m_Inline + kInline);
            if (m_Count >= kInline)
                m_Spill->push_back(index);
            else
                m_Inline[m_Count] = index;
            ++m_Count;
        }
    }
    ~ActiveParts() { delete m_Spill; }
    ActiveParts(const ActiveParts&) = delete;
    ActiveParts& operator=(const ActiveParts&) = delete;

    int32_t Count() const { return m_Count; }
    // Where the part's component lies in the snapshot.
    int32_t IndexAt(int32_t at) const
    {
        return m_Spill != nullptr ? (*m_Spill)[static_cast<size_t>(at)] : m_Inline[at];
    }
    I* operator[](int32_t at) const { return ComponentSnapshot::PartAt<I>(IndexAt(at)); }

private:
    // Indices into the snapshot, which holds the components for the
    // collector.
    static constexpr int32_t kInline = 8;
    int32_t m_Inline[kInline];
    std::vector<int32_t>* m_Spill = nullptr; // past kInline parts, which is rare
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
