/*
 * Turns JSON text into managed objects of a class chosen at run time. Deserialize parses the whole
 * text into a tree, then a Reader walks it, and Read picks a method for each node by the class
 * metadata and writes the result into a slot the caller supplies. Containers and members call Read
 * again for their parts, pushing a step on m_Path before and popping it after, so Fail can tell
 * where a value stands. Member tables are kept for the process behind a lock, and each Reader
 * remembers the ones it has used.
 */
#include "platform/pravik/json/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pravik/Array.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/SortedDictionary.h"

namespace pravik
{

namespace
{
using Json = nlohmann::ordered_json;
using System::String;

// One mapped member of a class or struct: a public instance field (read in
// place) or a public setter (read into a scratch value, then called).
struct Member
{
    std::string name;
    ClassInfo* type;
    uint32_t offset;    // fields: from the object's start, header included
    // Null for a field. ReadFields goes by this to choose between writing in place at offset and
    // calling the setter, for which offset is just 0.
    MethodInfo* setter; // properties
};

// Compares byte by byte, so a letter that takes several bytes in UTF-8 is not folded as a whole.
// The casts to unsigned char are needed because tolower is undefined for negative values.
bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// The members of each class read so far. Metadata records live for the
// process, so the tables never go stale.
class MemberTables
{
public:
    // The reference outlives the lock: an unordered_map doesn't move its elements when it grows,
    // and no table is erased or changed once built. Dropping entries would break the pointers that
    // readers keep.
    const std::vector<Member>& Of(ClassInfo* klass)
    {
        std::lock_guard lock(m_Mutex);
        auto found = m_Tables.find(klass);
        if (found != m_Tables.end())
            return found->second;
        return m_Tables.emplace(klass, Build(klass)).first->second;
    }

private:
    // Compares exactly, so two members that differ only in letter case both enter the table.
    static bool Named(const std::vector<Member>& members, std::string_view name)
    {
        for (const Member& m : members)
            if (m.name == name)
                return true;
        return false;
    }
    // The class's own members before its bases', so that a derived member
    // hides a base member of the same name.
    static std::vector<Member> Build(ClassInfo* klass)
    {
        std::vector<Member> members;
        // Linked is called on each class before its parent is followed. Since the first entry of a
        // name wins, the walk from derived to base is what makes hiding work.
        for (ClassInfo* c = klass; c != nullptr; c = Linked(c)->parent)
        {
            for (FieldInfo& field : c->decl.fields)
            {
                // Constants and statics have no place in an instance, and fields marked as not
                // serialized are left alone even when the JSON names them.
                constexpr uint16_t kSkipped = kFieldStatic | kFieldLiteral | kFieldNotSerialized;
                if ((field.flags & kFieldAccessMask) != kFieldPublic || (field.flags & kSkipped) != 0 ||
                    Named(members, field.name))
                    continue;
                members.push_back(Member{field.name, field.type()->klass, field.offset, nullptr});
            }
            // A struct's setters would need a boxed receiver; only its fields are read.
            for (MethodInfo& method : IsValueType(klass) ? std::span<MethodInfo>() : c->decl.methods)
            {
                // One parameter means a plain property; an indexer's setter takes the index too
                // and is passed over. Within one class the fields were added first, so a field
                // wins over a property of the same name.
                if (method.paramCount != 1 || (method.flags & kMethodAccessMask) != kMethodPublic ||
                    (method.flags & kMethodStatic) != 0 || std::strncmp(method.name, "set_", 4) != 0 ||
                    Named(members, method.name + 4))
                    continue;
                members.push_back(Member{method.name + 4, method.params[0]()->klass, 0, &method});
            }
        }
        return members;
    }

    // Guards m_Tables, which readers on several threads share. It is held while a table is built,
    // so a class is built once.
    std::mutex m_Mutex;
    std::unordered_map<ClassInfo*, std::vector<Member>> m_Tables;
};

MemberTables& Tables()
{
    // Made on first use; the language guarantees that threads arriving together construct it once.
    static MemberTables tables;
    return tables;
}

const Member* FindMember(const std::vector<Member>& members, std::string_view name)
{
    // The exact pass covers the whole list before letter case is ignored. With members hp and HP
    // in that order, the key HP finds HP, while Hp has no exact match and takes hp.
    for (const Member& m : members)
        if (m.name == name)
            return &m;
    for (const Member& m : members)
        if (SameLetters(m.name, name))
            return &m;
    return nullptr;
}

std::string TypeName(ClassInfo* klass)
{
    char name[256] = "";
    AppendTypeName(&klass->byval, name, sizeof(name), '+');
    return name;
}

// Scratch room for one value of the class, in collector memory so that the
// references it comes to hold are seen.
void* Scratch(ClassInfo* klass)
{
    // Never less than a reference: a bool of size 1 gets 8 bytes where pointers take 8.
    uint32_t size = IsValueType(klass) ? klass->shape.unboxedSize : sizeof(Object*);
    return gc::Alloc(size < sizeof(Object*) ? sizeof(Object*) : size);
}

// How a value is handed to an invoker: value types by address, references as
// they are.
void* Argument(ClassInfo* klass, void* slot)
{
    return IsValueType(klass) ? slot : *static_cast<Object**>(slot);
}

// Thrown by the parse callback in Deserialize. It doesn't derive from the library's exception, so
// excess depth gets its own catch and message.
struct TooDeep
{
};

// Reads one document. The path and the two caches have no lock, so a reader belongs to one call on
// one thread.
class Reader
{
public:
    // Keeps the pointer, not a copy, so the document name has to outlive the reader.
    explicit Reader(const char* document) : m_Document(document) {}

    // The slot holds a bare value for a struct, number or enum, which must be boxed to be returned
    // as an object; for a reference it already holds the object.
    Object* ReadRoot(const Json& node, ClassInfo* klass)
    {
        void* slot = Scratch(klass);
        Read(node, klass, slot);
        return IsValueType(klass) ? pravik_value_box(klass, slot) : *static_cast<Object**>(slot);
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        // The path is taken as it stands at the failure, since the steps are popped only after a
        // value was read. A message comes out like save.json: text. Path 'items[2].hp'. With a
        // null or empty document name the prefix is left out.
        std::string path = PathText();
        std::string message = m_Document && *m_Document ? std::string(m_Document) + ": " + what : what;
        message += ". Path '" + path + "'.";
        auto* exception = NewException<JsonTextException>(message.c_str());
        exception->m_Path = String::New(path);
        exception->m_Document = m_Document ? String::New(m_Document) : nullptr;
        Throw(exception);
    }

private:
    struct Step
    {
        // Views the key inside the parsed tree, so the tree must stay alive and unchanged while
        // the step is on the path.
        std::string_view name; // a member, or empty for an element
        size_t index;
    };

    std::string PathText() const
    {
        std::string text;
        for (const Step& step : m_Path)
        {
            // An element is told by a null data pointer, not by length. Step{{}, i} has one, while
            // the JSON key of no letters doesn't and is written as [''].
            if (step.name.data() == nullptr)
            {
                text += "[" + std::to_string(step.index) + "]";
                continue;
            }
            // Names of ASCII letters, digits, _ and $ are joined with dots and others are
            // bracketed: items, 2, hp gives items[2].hp, and a last key of max hp gives
            // items[2]['max hp'].
            bool plain = !step.name.empty();
            for (char c : step.name)
                plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
            if (!plain)
                text += "['" + std::string(step.name) + "']";
            else
                text += (text.empty() ? "" : ".") + std::string(step.name);
        }
        return text;
    }

    [[noreturn]] void FailConvert(const Json& node, ClassInfo* klass) const
    {
        Fail("Error converting value " + node.dump() + " to type '" + TypeName(klass) + "'");
    }
    // Names only the kind of the node, where FailConvert quotes the value, so a large object or
    // array doesn't end up in the message.
    [[noreturn]] void FailShape(const Json& node, ClassInfo* klass, const char* wanted) const
    {
        Fail(std::string("Cannot read the JSON ") + node.type_name() + " into type '" + TypeName(klass) +
             "', which needs a JSON " + wanted);
    }

    // The slot must have room for a value of the class, or for a pointer if it is a reference
    // type. The order of the tests matters: enums, numbers and structs are taken before the null
    // test, so null is refused for them and stored only for references.
    void Read(const Json& node, ClassInfo* klass, void* slot)
    {
        Linked(klass);
        // The path has one step per level below the root, so its size is the current depth.
        if (m_Path.size() > size_t(JsonText::kMaxDepth))
            Fail("The value nests deeper than " + std::to_string(JsonText::kMaxDepth) + " levels");
        if (klass->shape.kind == ClassKind::Enum)
            return ReadEnum(node, klass, slot);
        uint8_t element = ElementTypeOf(klass);
        // Relies on the codes from boolean to R8 being one unbroken run; char and the integers lie
        // between.
        if (element >= kTypeBoolean && element <= kTypeR8)
            return ReadNumber(node, klass, element, slot);
        // Member offsets count from the start of a boxed object, header included, but the slot
        // holds the bare value. Stepping back 16 makes a field at offset 16 land on the slot's
        // first byte. A struct's table has no setters, so nothing uses the header itself.
        if (klass->shape.kind == ClassKind::ValueType)
            return ReadFields(node, klass, static_cast<char*>(slot) - 16);
        if (node.is_null())
        {
            *static_cast<Object**>(slot) = nullptr;
            return;
        }
        if (element == kTypeString)
        {
            if (!node.is_string())
                FailConvert(node, klass);
            *static_cast<Object**>(slot) = String::New(node.get_ref<const std::string&>());
            return;
        }
        if (element == kTypeObject)
        {
            *static_cast<Object**>(slot) = ReadAny(node);
            return;
        }
        if (klass->shape.kind == ClassKind::Array)
            return ReadArray(node, klass, slot);
        // Collections are known by their generic definition, whatever their arguments. Other
        // generic classes are refused just below.
        ClassGetter definition = klass->shape.genericDefinition;
        if (definition == &System::Collections::Generic::ListDefinition)
            return ReadList(node, klass, slot);
        if (definition == &System::Collections::Generic::DictionaryDefinition ||
            definition == &System::Collections::Generic::SortedDictionaryDefinition)
            return ReadMap(node, klass, slot);
        if (klass->shape.kind != ClassKind::Class || (klass->decl.flags & kTypeAbstract) != 0 ||
            klass->shape.construct == nullptr || definition != nullptr)
            Fail("Could not create an instance of type '" + TypeName(klass) + "'");
        // Checked before the object is made, so JSON of the wrong kind runs no constructor.
        if (!node.is_object())
            FailShape(node, klass, "object");
        Object* object = pravik_object_new(klass);
        if (object == nullptr)
            Fail("Could not create an instance of type '" + TypeName(klass) + "'");
        *static_cast<Object**>(slot) = object;
        // The object is already in its slot, and so can be reached, while the constructor and the
        // members allocate. The constructor runs first, so members missing from the JSON keep the
        // values it gave.
        pravik_runtime_object_init_direct(object);
        ReadFields(node, klass, reinterpret_cast<char*>(object));
    }

    // The members of an object or struct whose boxed start is `base`.
    void ReadFields(const Json& node, ClassInfo* klass, char* base)
    {
        if (!node.is_object())
            FailShape(node, klass, "object");
        const std::vector<Member>& members = MembersOf(klass);
        // Goes in the order of the text, which ordered_json keeps, so setters also run in that
        // order. A key that matches no member is skipped without an error.
        for (const auto& [name, value] : node.items())
        {
            const Member* member = FindMember(members, name);
            if (member == nullptr)
                continue;
            m_Path.push_back(Step{name, 0});
            if (member->setter == nullptr)
            {
                // Written straight into the object. A class, array or collection read here is a
                // new one that replaces what the constructor put in the field; it isn't merged
                // with it.
                Read(value, member->type, base + member->offset);
            }
            else
            {
                void* scratch = Scratch(Linked(member->type));
                Read(value, member->type, scratch);
                // Built after Read, because for a reference type Argument loads the pointer out of
                // the scratch room at this moment.
                void* arguments[] = {Argument(member->type, scratch)};
                member->setter->invoker(member->setter, base, arguments);
            }
            m_Path.pop_back();
        }
    }

    // Converts nothing between JSON kinds: a quoted number isn't taken as a number, nor 1 as a
    // boolean. The numeric cases do accept a whole number for a float or double.
    void ReadNumber(const Json& node, ClassInfo* klass, uint8_t element, void* slot)
    {
        switch (element)
        {
        case kTypeBoolean:
            if (!node.is_boolean())
                FailConvert(node, klass);
            *static_cast<bool*>(slot) = node.get<bool>();
            return;
        case kTypeChar:
        {
            if (!node.is_string())
                FailConvert(node, klass);
            String* text = String::New(node.get_ref<const std::string&>());
            // Counts UTF-16 units, so an accented letter held in one unit passes, while a
            // character outside the basic plane takes two and is refused, as is an empty string.
            if (text->Length() != 1)
                FailConvert(node, klass);
            *static_cast<char16_t*>(slot) = text->Chars()[0];
            return;
        }
        case kTypeR4:
            if (!node.is_number())
                FailConvert(node, klass);
            *static_cast<float*>(slot) = static_cast<float>(node.get<double>());
            return;
        case kTypeR8:
            if (!node.is_number())
                FailConvert(node, klass);
            *static_cast<double*>(slot) = node.get<double>();
            return;
        default:
            WriteInteger(IntegerOf(node, klass), element, klass, slot, node);
            return;
        }
    }

    // A JSON integer, or a number without a fraction, as 128 bits of room.
    struct Integer
    {
        // The sign is kept apart from the size because no 64-bit type holds both
        // -9223372036854775808 and 18446744073709551615.
        bool negative;
        uint64_t magnitude;
    };
    Integer IntegerOf(const Json& node, ClassInfo* klass) const
    {
        // Must come before the next test, which is true for unsigned numbers too; a value above
        // the int64 maximum would then be read as int64.
        if (node.is_number_unsigned())
            return Integer{false, node.get<uint64_t>()};
        if (node.is_number_integer())
        {
            int64_t v = node.get<int64_t>();
            // Negated as unsigned, since the smallest int64 has no positive counterpart: -5 gives
            // a magnitude of 5, and the minimum gives 9223372036854775808.
            return Integer{v < 0, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v)};
        }
        if (node.is_number_float())
        {
            double d = node.get<double>();
            // Accepts 3.0 and 1e3 but not 2.5. The bound is 2 to the power 64, beyond which the
            // cast to uint64_t would be undefined.
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 18446744073709551616.0)
                FailConvert(node, klass);
            return Integer{d < 0, static_cast<uint64_t>(std::fabs(d))};
        }
        FailConvert(node, klass);
    }

    void WriteInteger(Integer value, uint8_t element, ClassInfo* klass, void* slot, const Json& node) const
    {
        // Compares magnitudes, so signed and unsigned targets share one test. For int8_t the low
        // bound -128 becomes 128: -128 fits and -129 doesn't. For an unsigned type the low bound
        // is 0, so negative values other than zero fail.
        auto fits = [&](int64_t low, uint64_t high) {
            return value.negative ? value.magnitude <= 0 - static_cast<uint64_t>(low)
                                  : value.magnitude <= high;
        };
        auto store = [&]<typename T>(T*)
        {
            if (!fits(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()))
                Fail("Value " + node.dump() + " is too large or too small for type '" + TypeName(klass) +
                     "'");
            T v = value.negative ? static_cast<T>(0 - value.magnitude) : static_cast<T>(value.magnitude);
            // Copies exactly the size of the target type, so the fields next to the slot aren't
            // touched.
            std::memcpy(slot, &v, sizeof(T));
        };
        switch (element)
        {
        case kTypeI1:
            // The null pointers here and below only carry the type to the lambda and are never
            // read through.
            return store(static_cast<int8_t*>(nullptr));
        case kTypeU1:
            return store(static_cast<uint8_t*>(nullptr));
        case kTypeI2:
            return store(static_cast<int16_t*>(nullptr));
        case kTypeU2:
            return store(static_cast<uint16_t*>(nullptr));
        case kTypeI4:
            return store(static_cast<int32_t*>(nullptr));
        case kTypeU4:
            return store(static_cast<uint32_t*>(nullptr));
        case kTypeI8:
            return store(static_cast<int64_t*>(nullptr));
        default:
            return store(static_cast<uint64_t*>(nullptr));
        }
    }

    // An enum that declares no underlying type counts as int32_t.
    ClassInfo* EnumBase(ClassInfo* klass) const
    {
        return klass->decl.enumBase ? Linked(klass->decl.enumBase()) : ClassOf<int32_t>();
    }

    void ReadEnum(const Json& node, ClassInfo* klass, void* slot)
    {
        ClassInfo* base = EnumBase(klass);
        // A number is checked against the range of the underlying type only, not against the
        // declared members, so a value without a name is stored as it is.
        if (node.is_number())
            return WriteInteger(IntegerOf(node, klass), ElementTypeOf(base), klass, slot, node);
        if (!node.is_string())
            FailConvert(node, klass);
        if (!ParseEnum(node.get_ref<const std::string&>(), klass, slot))
            Fail("Requested value '" + node.get<std::string>() + "' was not found in type '" +
                 TypeName(klass) + "'");
    }

    // A member's name (exact, then in any letter case) or a decimal value.
    bool ParseEnum(const std::string& text, ClassInfo* klass, void* slot) const
    {
        ClassInfo* base = EnumBase(klass);
        const EnumValue* found = nullptr;
        // The test for null keeps the first match. As in FindMember, all names are tried exactly
        // before letter case is ignored.
        for (const EnumValue& v : klass->decl.enumValues)
            if (found == nullptr && text == v.name)
                found = &v;
        for (const EnumValue& v : klass->decl.enumValues)
            if (found == nullptr && SameLetters(text, v.name))
                found = &v;
        if (found != nullptr)
        {
            Integer value{found->value < 0, found->value < 0 ? 0 - static_cast<uint64_t>(found->value)
                                                             : static_cast<uint64_t>(found->value)};
            // The text is wrapped as a JSON value just so that WriteInteger can quote it in an
            // error.
            WriteInteger(value, ElementTypeOf(base), klass, slot, Json(text));
            return true;
        }
        // Names come first, and only text that matches none is tried as a number. False means it
        // was neither; a number outside the range of the enum's type throws from WriteInteger
        // instead.
        Integer value{};
        if (!ParseDecimal(text, value))
            return false;
        WriteInteger(value, ElementTypeOf(base), klass, slot, Json(text));
        return true;
    }

    static bool ParseDecimal(std::string_view text, Integer& value)
    {
        value.negative = !text.empty() && text[0] == '-';
        std::string_view digits = value.negative ? text.substr(1) : text;
        if (digits.empty() || digits[0] == '+')
            return false;
        // The sign was taken off above, and from_chars accepts none for an unsigned type, so --5
        // fails. The end test refuses 12a, and a number over 64 bits comes back as an error. For
        // -5 the result is negative with magnitude 5.
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value.magnitude);
        return error == std::errc() && end == digits.data() + digits.size();
    }

    // A member name as a key of the class.
    void ReadKey(const std::string& name, ClassInfo* klass, void* slot)
    {
        // JSON keys are always text, so number and enum keys are parsed from it: the key 10 in
        // quotes becomes the integer 10. Only strings, enums and integers can be keys; bool, char
        // and floating types end in the failure at the bottom.
        Linked(klass);
        uint8_t element = ElementTypeOf(klass);
        if (element == kTypeString)
        {
            *static_cast<Object**>(slot) = String::New(name);
            return;
        }
        if (klass->shape.kind == ClassKind::Enum)
        {
            if (!ParseEnum(name, klass, slot))
                Fail("Could not convert the key '" + name + "' to type '" + TypeName(klass) + "'");
            return;
        }
        if (element >= kTypeI1 && element <= kTypeU8)
        {
            Integer value{};
            if (!ParseDecimal(name, value))
                Fail("Could not convert the key '" + name + "' to type '" + TypeName(klass) + "'");
            WriteInteger(value, element, klass, slot, Json(name));
            return;
        }
        Fail("Keys of type '" + TypeName(klass) + "' cannot be read");
    }

    void ReadArray(const Json& node, ClassInfo* klass, void* slot)
    {
        if (!node.is_array())
            FailShape(node, klass, "array");
        ClassInfo* element = Linked(klass->elementClass);
        auto* array = pravik_array_new(element, node.size());
        *static_cast<Object**>(slot) = reinterpret_cast<Object*>(array);
        // Elements are read in place, each at its own address in the array, so the step between
        // them has to be the element class's size there: the whole value for a struct, a pointer
        // for a reference.
        int32_t size = pravik_class_array_element_size(element);
        for (size_t i = 0; i < node.size(); ++i)
        {
            m_Path.push_back(Step{{}, i});
            Read(node[i], element, pravik_array_addr_with_size(array, size, i));
            m_Path.pop_back();
        }
    }

    // A new collection instance with its constructor run.
    Object* NewCollection(ClassInfo* klass) const
    {
        Object* collection = pravik_object_new(klass);
        if (collection == nullptr)
            Fail("Could not create an instance of type '" + TypeName(klass) + "'");
        pravik_runtime_object_init_direct(collection);
        return collection;
    }

    MethodInfo* Method(ClassInfo* klass, const char* name, int params)
    {
        for (const FoundMethod& found : m_Methods)
            if (found.klass == klass && found.name == name)
                return found.method;
        MethodInfo* method = pravik_class_get_method_from_name(klass, name, params);
        if (method == nullptr)
            Fail("Type '" + TypeName(klass) + "' has no method " + name);
        m_Methods.push_back(FoundMethod{klass, name, method});
        return method;
    }

    // The shared tables behind a lock, remembered per reader: a document
    // reads many objects of few classes.
    const std::vector<Member>& MembersOf(ClassInfo* klass)
    {
        for (const auto& [known, members] : m_Members)
            if (known == klass)
                return *members;
        const std::vector<Member>& members = Tables().Of(klass);
        // Stores a pointer into the shared tables, which stays good for the reason given at
        // MemberTables::Of. The next use of the class by this reader needs no lock.
        m_Members.emplace_back(klass, &members);
        return members;
    }

    void ReadList(const Json& node, ClassInfo* klass, void* slot)
    {
        if (!node.is_array())
            FailShape(node, klass, "array");
        ClassInfo* element = Linked(klass->shape.genericArguments[0]());
        // The list's element type is known only at run time, so Add is found by name and called
        // through its invoker. It is looked up before the list is created, and a missing method
        // fails early.
        MethodInfo* add = Method(klass, "Add", 1);
        Object* list = NewCollection(klass);
        *static_cast<Object**>(slot) = list;
        void* scratch = Scratch(element);
        for (size_t i = 0; i < node.size(); ++i)
        {
            m_Path.push_back(Step{{}, i});
            Read(node[i], element, scratch);
            void* arguments[] = {Argument(element, scratch)};
            add->invoker(add, list, arguments);
            m_Path.pop_back();
        }
    }

    void ReadMap(const Json& node, ClassInfo* klass, void* slot)
    {
        if (!node.is_object())
            FailShape(node, klass, "object");
        ClassInfo* keyClass = Linked(klass->shape.genericArguments[0]());
        ClassInfo* valueClass = Linked(klass->shape.genericArguments[1]());
        // Uses the indexer, not Add, since names that differ as text can become one key: 1 and 01
        // are the same integer key. Both are then assigned in the order of the text.
        MethodInfo* setItem = Method(klass, "set_Item", 2);
        Object* map = NewCollection(klass);
        *static_cast<Object**>(slot) = map;
        void* key = Scratch(keyClass);
        void* value = Scratch(valueClass);
        for (const auto& [name, member] : node.items())
        {
            // Pushed before the key is converted, so that an error about the key itself also shows
            // it in the path.
            m_Path.push_back(Step{name, 0});
            ReadKey(name, keyClass, key);
            Read(member, valueClass, value);
            void* arguments[] = {Argument(keyClass, key), Argument(valueClass, value)};
            setItem->invoker(setItem, map, arguments);
            m_Path.pop_back();
        }
    }

    // Chooses the type from the JSON alone, for members declared as plain object. Arrays become
    // lists of objects and objects become dictionaries with string keys, both filled by calling
    // this again.
    Object* ReadAny(const Json& node)
    {
        using namespace System::Collections::Generic;
        // Repeated here because nested values call ReadAny directly and don't pass through Read's
        // check.
        if (m_Path.size() > size_t(JsonText::kMaxDepth))
            Fail("The value nests deeper than " + std::to_string(JsonText::kMaxDepth) + " levels");
        switch (node.type())
        {
        case Json::value_t::null:
            return nullptr;
        case Json::value_t::boolean:
            return Box(node.get<bool>());
        case Json::value_t::number_integer:
            return Box(node.get<int64_t>());
        case Json::value_t::number_unsigned:
            // The parser stores whole numbers without a minus sign as unsigned, so 5 arrives here.
            // Boxing it as int64_t gives it the same type as -5; only values above the int64
            // maximum are boxed as uint64_t.
            return node.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())
                       ? Box(node.get<int64_t>())
                       : Box(node.get<uint64_t>());
        case Json::value_t::number_float:
            return Box(node.get<double>());
        case Json::value_t::string:
            return String::New(node.get_ref<const std::string&>());
        case Json::value_t::array:
        {
            auto* list = New<List<Object*>>();
            for (size_t i = 0; i < node.size(); ++i)
            {
                m_Path.push_back(Step{{}, i});
                list->Add(ReadAny(node[i]));
                m_Path.pop_back();
            }
            return list;
        }
        case Json::value_t::object:
        {
            auto* map = New<Dictionary<String*, Object*>>();
            for (const auto& [name, member] : node.items())
            {
                m_Path.push_back(Step{name, 0});
                map->set_Item(String::New(name), ReadAny(member));
                m_Path.pop_back();
            }
            return map;
        }
        // Covers kinds of the library that JSON text has no form for, such as binary.
        default:
            Fail("The JSON value cannot be read");
        }
    }

    struct FoundMethod
    {
        ClassInfo* klass;
        // Method compares this by address, so it must point to text that outlives the reader.
        const char* name; // one of the literals the reader asks for
        MethodInfo* method;
    };

    const char* m_Document;
    std::vector<Step> m_Path;
    std::vector<std::pair<ClassInfo*, const std::vector<Member>*>> m_Members;
    std::vector<FoundMethod> m_Methods;
};

// The deepest nesting of arrays and objects in the text, counting brackets
// outside strings and comments as the parser reads them. Up to the parser's
// first error the two read the same brackets, so a text found shallower than
// the limit never passes it before that error, whether it parses or not.
int Depth(std::string_view text)
{
    int depth = 0, deepest = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '"')
        {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                i += text[i] == '\\' ? 1 : 0;
        }
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
        }
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        }
        else if (c == '[' || c == '{')
        {
            // Raised before the comparison, so [[],[]] gives 2: the depth returns to 1 between the
            // inner pairs.
            deepest = std::max(deepest, ++depth);
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }
    return deepest;
}

// Empty text counts as blank. The four characters are the whitespace JSON allows; a text of
// comments alone isn't blank and goes to the parser.
bool IsBlank(std::string_view text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

} // namespace

Object* JsonText::Deserialize(std::string_view utf8, ClassInfo* type, const char* document)
{
    if (type == nullptr)
        ThrowArgumentNull("type");
    Linked(type);
    // Blank text is not an error: it gives null for a reference type. For a value type it boxes
    // scratch room that nothing has written to, which counts on gc::Alloc returning zeroed memory.
    if (IsBlank(utf8))
        return IsValueType(type) ? pravik_value_box(type, Scratch(type)) : nullptr;
    // Made before the parse so that syntax errors are reported through the same Fail, with an
    // empty path because no value has been entered yet.
    Reader reader(document);
    Json root;
    try
    {
        // Most texts are shallow: the plain parse reads them, damaged or not,
        // faster than one that checks each value's depth, and fails where that
        // one would. Only the rest take the checking parse.
        if (Depth(utf8) < kMaxDepth)
            root = Json::parse(utf8.begin(), utf8.end(), nullptr, true, true);
        else
        {
            auto depthLimit = [](int depth, Json::parse_event_t, Json&)
            {
                if (depth > kMaxDepth)
                    throw TooDeep{};
                // True keeps the value; the callback is there only to watch the depth and drops
                // nothing from the tree.
                return true;
            };
            root = Json::parse(utf8.begin(), utf8.end(), depthLimit, true, true);
        }
    }
    catch (const TooDeep&)
    {
        reader.Fail("The document nests deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    catch (const Json::exception& e)
    {
        // The library's text without its own "[json.exception.…] " tag.
        std::string what = e.what();
        size_t tag = what.find("] ");
        reader.Fail(what.substr(tag == std::string::npos ? 0 : tag + 2));
    }
    // Outside the try, so errors raised while reading values aren't caught and reworded by the
    // handlers above. The tree lives until the return, as the path's views into its keys need.
    return reader.ReadRoot(root, type);
}

Object* JsonText::Deserialize(System::String* text, ClassInfo* type, System::String* document)
{
    if (text == nullptr)
        ThrowArgumentNull("value");
    std::string name = String::ToUtf8(document);
    // A missing document is passed on as null, not as an empty name, so the exception's m_Document
    // stays null. The local name holds the bytes until the call is over, because the reader keeps
    // only the pointer.
    return Deserialize(text->ToUtf8(), type, document ? name.c_str() : nullptr);
}

} // namespace pravik

PRAVIK_DEFINE_CLASS(pravik::JsonTextException,
                    {.nameSpace = "", .name = "JsonTextException", .flags = pravik::kTypePublic});
