/*
 * Converts managed values to native C records and back, driven by a layout derived from each
 * class's field metadata. BuildLayout works out the layout and LayoutOf caches it; ToNative,
 * FromNative and CleanupFields then walk the same field list, so the three agree on where
 * everything lies. The exported functions at the end check the class first and then hand over to
 * these walkers. A layout can be partial: its failure text is set at the first field that cannot
 * be converted, and the conversions raise it only after handling the fields before it.
 */
#include "platform/pravik/Interop.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace System::Runtime::InteropServices
{
PRAVIK_DEFINE_CLASS(MarshalDirectiveException, {.nameSpace = "System.Runtime.InteropServices",
                                                .name = "MarshalDirectiveException",
                                                .flags = pravik::kTypePublic | pravik::kTypeSerializable});
} // namespace System::Runtime::InteropServices

namespace pravik
{

namespace
{

// BuildLayout picks the kind and the walkers branch on it. A new kind needs a case in ToNative and
// FromNative, and one in CleanupFields if its native form owns memory.
enum class FieldKind : uint8_t
{
    Copy,    // the same bytes on both sides
    Bool,    // one managed byte, four native bytes
    String,  // a managed string, a UTF-8 copy natively
    Strings, // a managed string array, a null-terminated array of UTF-8 copies
    Struct,  // a nested value type through its own routines
};

struct NativeField
{
    FieldKind kind;
    uint32_t managedOffset; // from the object start (boxed start for value types)
    uint32_t nativeOffset;
    uint32_t size; // bytes of a Copy field
    // Set only for Struct fields, null for the others.
    ClassInfo* nested;
};

// The routines of one class: the fields up to the first one without a native
// form, and the failure text when there is one.
struct NativeLayout
{
    std::vector<NativeField> fields;
    // Stays 0 when failure is set, because BuildLayout returns before computing it; check failure
    // before using it.
    uint32_t size = 0;
    uint32_t alignment = 1;
    // Empty means the whole class converts, so this text doubles as the success flag.
    std::string failure;
};

// Declared early because BuildLayout and LayoutOf call each other for nested value types.
const NativeLayout& LayoutOf(ClassInfo* klass);

// Rounds up to a multiple of alignment, which must not be 0: with alignment 4, 5 becomes 8 and 8
// stays 8.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

void CheckMarshalable(ClassInfo* klass)
{
    Linked(klass);
    bool valueType = klass->shape.kind == ClassKind::ValueType || klass->shape.kind == ClassKind::Enum;
    bool sequentialClass =
        klass->shape.kind == ClassKind::Class && (klass->decl.flags & kTypeSequentialLayout) != 0;
    if (!valueType && !sequentialClass)
        ThrowArgument("The specified structure must be blittable or have layout information.", "structure");
}

std::unique_ptr<NativeLayout> BuildLayout(ClassInfo* klass)
{
    auto layout = std::make_unique<NativeLayout>();
    std::vector<ClassInfo*> chain; // base classes first
    if (klass->shape.kind == ClassKind::Class)
    {
        // Inserting at the front puts the root class first, so inherited fields precede the
        // class's own.
        for (ClassInfo* k = klass; k; k = Linked(k)->parent)
            chain.insert(chain.begin(), k);
    }
    else
    {
        chain.push_back(klass);
    }
    uint32_t offset = 0;
    for (ClassInfo* k : chain)
    {
        for (FieldInfo& f : k->decl.fields)
        {
            // Statics and literals are not part of an instance, so they take no room in the
            // record.
            if (f.flags & (kFieldStatic | kFieldLiteral))
                continue;
            ClassInfo* type = Linked(f.type()->klass);
            NativeField field{FieldKind::Copy, f.offset, 0, 0, nullptr};
            uint32_t size = 0, alignment = 1;
            uint8_t element = ElementTypeOf(type);
            // A non-zero element type separates primitives from structs; structs fall to the next
            // branch and are laid out field by field.
            if (type->shape.kind == ClassKind::Enum || (IsValueType(type) && type->shape.elementType != 0))
            {
                if (element == kTypeBoolean)
                {
                    field.kind = FieldKind::Bool;
                    // The native bool is wider than the managed one, so this size drives offset
                    // and alignment, while field.size below keeps the managed size.
                    size = 4;
                }
                else
                {
                    size = type->shape.unboxedSize;
                }
                field.size = type->shape.unboxedSize;
                alignment = size;
            }
            else if (IsValueType(type))
            {
                const NativeLayout& nested = LayoutOf(type);
                if (!nested.failure.empty())
                {
                    // The message names the class being laid out, even when the field was declared
                    // by one of its bases.
                    layout->failure = std::string("Cannot marshal field '") + f.name + "' of type '" +
                                      klass->decl.name + "'.";
                    return layout;
                }
                field.kind = FieldKind::Struct;
                field.nested = type;
                size = nested.size;
                alignment = nested.alignment;
            }
            else if (element == kTypeString)
            {
                field.kind = FieldKind::String;
                size = alignment = sizeof(char*);
            }
            else if (type->shape.kind == ClassKind::Array && type->elementClass != nullptr &&
                     ElementTypeOf(Linked(type->elementClass)) == kTypeString)
            {
                field.kind = FieldKind::Strings;
                size = alignment = sizeof(char**);
            }
            else
            {
                // Fields already collected stay in the layout, so the conversions still process
                // them before raising this text.
                layout->failure = std::string("Cannot marshal field '") + f.name + "' of type '" +
                                  klass->decl.name + "': Reference type field marshaling is not supported.";
                return layout;
            }
            // Natural alignment may leave a gap. For a bool, a one-byte field and an eight-byte
            // field, the bool takes 0 to 3, the byte sits at 4, and the offset of 5 is rounded up
            // to 8 for the last, giving a size of 16.
            offset = AlignUp(offset, alignment);
            field.nativeOffset = offset;
            offset += size;
            if (alignment > layout->alignment)
                layout->alignment = alignment;
            layout->fields.push_back(field);
        }
    }
    // Pads the end so that records placed back to back stay aligned: an eight-byte field followed
    // by a single byte ends at 9 and gives a size of 16.
    layout->size = AlignUp(offset, layout->alignment);
    return layout;
}

// Layouts are held by pointer, so references handed out by LayoutOf survive a rehash of the map.
// Entries must not be removed while such references are in use.
struct LayoutCache
{
    std::mutex mutex;
    std::unordered_map<ClassInfo*, std::unique_ptr<NativeLayout>> byClass;
};
LayoutCache& Cache()
{
    static LayoutCache* cache = new LayoutCache(); // lives until exit, never destroyed
    return *cache;
}

const NativeLayout& LayoutOf(ClassInfo* klass)
{
    LayoutCache& cache = Cache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byClass.find(klass); it != cache.byClass.end())
            return *it->second;
    }
    // Built outside the lock: nested value types look themselves up in turn.
    std::unique_ptr<NativeLayout> built = BuildLayout(klass);
    std::lock_guard lock(cache.mutex);
    // Two threads may build the same layout at once. emplace keeps the first one stored and the
    // other is discarded, so both callers get the same object.
    auto [it, added] = cache.byClass.emplace(klass, std::move(built));
    return *it->second;
}

// The managed fields of `managed` are at their object offsets from here.
const char* ManagedBase(ClassInfo* klass, const void* managed)
{
    // Field offsets count from the object start, but a raw value has no 16-byte header in front of
    // it. Stepping back 16 makes a field at offset 16 land on the value's first byte.
    const char* p = static_cast<const char*>(managed);
    return klass->shape.kind == ClassKind::Class ? p : p - 16;
}

[[noreturn]] void RaiseMarshalDirective(const std::string& message)
{
    Throw(NewException<System::Runtime::InteropServices::MarshalDirectiveException>(message.c_str()));
}

// Allocates with malloc to match the std::free in CleanupFields. Null stays null, which keeps it
// distinct from an empty string, whose copy is a single NUL.
char* Utf8Copy(const System::String* s)
{
    if (!s)
        return nullptr;
    std::string text = s->ToUtf8();
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Frees what the first count fields own, but not the record itself. The pointer slots must hold
// null or pointers written by ToNative. Each slot is nulled afterwards, so a second clean-up of
// the same record frees nothing.
void CleanupFields(const NativeLayout& layout, size_t count, char* native)
{
    for (size_t i = 0; i < count; ++i)
    {
        const NativeField& f = layout.fields[i];
        if (f.kind == FieldKind::String)
        {
            char** slot = reinterpret_cast<char**>(native + f.nativeOffset);
            std::free(*slot);
            *slot = nullptr;
        }
        else if (f.kind == FieldKind::Strings)
        {
            char*** slot = reinterpret_cast<char***>(native + f.nativeOffset);
            // Stops at the terminating null entry; the first test covers a record that holds no
            // list at all.
            for (char** entry = *slot; entry && *entry; ++entry)
                std::free(*entry);
            std::free(*slot);
            *slot = nullptr;
        }
        else if (f.kind == FieldKind::Struct)
        {
            const NativeLayout& nested = LayoutOf(f.nested);
            CleanupFields(nested, nested.fields.size(), native + f.nativeOffset);
        }
    }
}

// Pointers already in the record are overwritten without being freed, so a record that is reused
// has to be cleaned up first.
void ToNative(ClassInfo* klass, const void* managed, char* native)
{
    const NativeLayout& layout = LayoutOf(klass);
    const char* base = ManagedBase(klass, managed);
    for (const NativeField& f : layout.fields)
    {
        const char* from = base + f.managedOffset;
        char* to = native + f.nativeOffset;
        switch (f.kind)
        {
        case FieldKind::Copy:
            std::memcpy(to, from, f.size);
            break;
        case FieldKind::Bool:
        {
            // Any non-zero managed byte is written as exactly 1.
            int32_t value = *from != 0 ? 1 : 0;
            std::memcpy(to, &value, sizeof(value));
            break;
        }
        case FieldKind::String:
        {
            char* copy = Utf8Copy(*reinterpret_cast<System::String* const*>(from));
            std::memcpy(to, &copy, sizeof(copy));
            break;
        }
        case FieldKind::Strings:
        {
            // A null element would end the list early: it is written as an
            // empty text instead.
            const auto* strings = *reinterpret_cast<Array<System::String*>* const*>(from);
            char** list = nullptr;
            if (strings)
            {
                const uint32_t count = strings->Length();
                // The extra zeroed entry is the terminator: three strings take four slots. An
                // empty array still gets a list of one null entry, which tells it apart from a
                // null array.
                list = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
                for (uint32_t i = 0; i < count; ++i)
                {
                    const System::String* s = strings->Data()[i];
                    list[i] = Utf8Copy(s ? s : System::String::Empty());
                }
            }
            std::memcpy(to, &list, sizeof(list));
            break;
        }
        case FieldKind::Struct:
            // The nested value lies inline without a header, so it is passed as a raw value and
            // ManagedBase steps back 16 again. For a struct at offset 24 whose first field has
            // offset 16, that field is read from 24.
            ToNative(f.nested, from, to);
            break;
        }
    }
    if (!layout.failure.empty())
    {
        // The caller gets an exception instead of a filled record, so the copies made above are
        // released here first.
        CleanupFields(layout, layout.fields.size(), native);
        RaiseMarshalDirective(layout.failure);
    }
}

// Creates new managed strings and arrays and leaves the native memory untouched; releasing it
// remains the caller's job through StructureCleanup. On failure, the fields before the failing one
// have already been stored in the managed value.
void FromNative(ClassInfo* klass, const char* native, void* managed)
{
    const NativeLayout& layout = LayoutOf(klass);
    char* base = const_cast<char*>(ManagedBase(klass, managed));
    for (const NativeField& f : layout.fields)
    {
        const char* from = native + f.nativeOffset;
        char* to = base + f.managedOffset;
        switch (f.kind)
        {
        case FieldKind::Copy:
            std::memcpy(to, from, f.size);
            break;
        case FieldKind::Bool:
        {
            int32_t value;
            // All four bytes are read because a value such as 256 is true although its low byte is
            // 0.
            std::memcpy(&value, from, sizeof(value));
            *to = value != 0 ? 1 : 0;
            break;
        }
        case FieldKind::String:
        {
            const char* text;
            std::memcpy(&text, from, sizeof(text));
            *reinterpret_cast<System::String**>(to) = text ? System::String::New(text) : nullptr;
            break;
        }
        case FieldKind::Strings:
        {
            char** list;
            std::memcpy(&list, from, sizeof(list));
            Array<System::String*>* strings = nullptr;
            if (list)
            {
                uint32_t count = 0;
                // The list carries no length, so its entries are counted up to the null
                // terminator.
                while (list[count])
                    ++count;
                strings = Array<System::String*>::New(count);
                for (uint32_t i = 0; i < count; ++i)
                    strings->Data()[i] = System::String::New(list[i]);
            }
            *reinterpret_cast<Array<System::String*>**>(to) = strings;
            break;
        }
        case FieldKind::Struct:
            FromNative(f.nested, from, to);
            break;
        }
    }
    if (!layout.failure.empty())
        RaiseMarshalDirective(layout.failure);
}

} // namespace

// Raises for a class with a failing field, so no size is ever returned for a partial layout.
uint32_t NativeSizeOf(ClassInfo* klass)
{
    CheckMarshalable(klass);
    const NativeLayout& layout = LayoutOf(klass);
    if (!layout.failure.empty())
        RaiseMarshalDirective(layout.failure);
    return layout.size;
}

void StructureToNative(ClassInfo* klass, const void* managed, void* native)
{
    // An unsuitable class raises here, before anything is written to the native record.
    CheckMarshalable(klass);
    ToNative(klass, managed, static_cast<char*>(native));
}

void StructureFromNative(ClassInfo* klass, const void* native, void* managed)
{
    CheckMarshalable(klass);
    FromNative(klass, static_cast<const char*>(native), managed);
}

void StructureCleanup(ClassInfo* klass, void* native)
{
    CheckMarshalable(klass);
    const NativeLayout& layout = LayoutOf(klass);
    // A type without native form has nothing to release.
    if (layout.failure.empty())
        CleanupFields(layout, layout.fields.size(), static_cast<char*>(native));
}

} // namespace pravik
