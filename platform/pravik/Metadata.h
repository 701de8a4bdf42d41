#pragma once
// Metadata records of the managed-object runtime: images, classes, fields,
// methods and type descriptors. Records for declared classes live in static
// data and are constant-initialised from their declaration
// (Registration.h); array classes and generic instances are made on first use
// and live for the process lifetime. No record is ever freed.
#include <atomic>
#include <cstdint>
#include <span>

namespace pravik
{

class Object;
struct ClassInfo;
struct MethodInfo;
struct ImageInfo;

// ECMA-335 element types (the numbers the engine compares against).
enum ElementType : uint8_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypePtr = 0x0f,
    kTypeByRef = 0x10,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeVar = 0x13,
    kTypeArray = 0x14,
    kTypeGenericInst = 0x15,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeObject = 0x1c,
    kTypeSzArray = 0x1d,
};

// ECMA-335 TypeAttributes.
enum TypeAttributes : uint32_t
{
    kTypeNotPublic = 0x0,
    kTypePublic = 0x1,
    kTypeNestedPublic = 0x2,
    kTypeNestedPrivate = 0x3,
    kTypeNestedFamily = 0x4,
    kTypeNestedAssembly = 0x5,
    kTypeVisibilityMask = 0x7,
    kTypeSequentialLayout = 0x8,
    kTypeInterface = 0x20,
    kTypeAbstract = 0x80,
    kTypeSealed = 0x100,
    kTypeSpecialName = 0x400,
    kTypeSerializable = 0x2000,
    kTypeBeforeFieldInit = 0x100000,
};

// ECMA-335 FieldAttributes.
enum FieldAttributes : uint16_t
{
    kFieldPrivate = 0x1,
    kFieldAssembly = 0x3,
    kFieldFamily = 0x4,
    kFieldPublic = 0x6,
    kFieldAccessMask = 0x7,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
    kFieldSpecialName = 0x200,
};

// ECMA-335 MethodAttributes.
enum MethodAttributes : uint16_t
{
    kMethodPrivate = 0x1,
    kMethodAssembly = 0x3,
    kMethodFamily = 0x4,
    kMethodPublic = 0x6,
    kMethodAccessMask = 0x7,
    kMethodStatic = 0x10,
    kMethodFinal = 0x20,
    kMethodVirtual = 0x40,
    kMethodHideBySig = 0x80,
    kMethodNewSlot = 0x100,
    kMethodAbstract = 0x400,
    kMethodSpecialName = 0x800,
    kMethodRTSpecialName = 0x1000,
};

enum class ClassKind : uint8_t
{
    Class,
    Interface,
    ValueType,
    Enum,
    Array,
    GenericParameter
};

using ClassGetter = ClassInfo* (*)();

// Type descriptor: a class seen as a value (byval) or by reference.
struct TypeInfo
{
    ClassInfo* klass;
    bool byRef;
};
using TypeGetter = const TypeInfo* (*)();

// Native invoker of a method: `target` is the receiver (a managed object,
// boxed for value-type methods; ignored for static methods); `args` holds one
// pointer per parameter (the value's address for value types and by-reference
// parameters, the reference itself for reference types). Returns the result,
// boxed for value results, null for void. Managed exceptions propagate.
using Invoker = Object* (*)(const MethodInfo* method, void* target, void** args);
// The same call without boxing: the result goes to `result` (the raw value for
// a value result, the reference for a reference result, nothing for void).
using ValueInvoker = void (*)(const MethodInfo* method, void* target, void** args, void* result);

// A custom attribute attached to a class, field or method: its class and,
// for an attribute built with constructor arguments or field values, the
// function that builds one instance (PRAVIK_ATTRIBUTE, Reflection.h). Without
// it an instance is made by the class's parameterless constructor.
struct AttributeDecl
{
    ClassGetter klass;
    Object* (*create)() = nullptr;
};

struct EnumValue
{
    const char* name;
    int64_t value;
};

struct FieldInfo
{
    const char* name;
    TypeGetter type;
    uint32_t offset;     // from the object start, header included; 0 for static fields
    uint16_t flags;      // FieldAttributes
    void* staticAddress; // static fields: address of the C++ static; else null
    std::span<const AttributeDecl> attributes = {};
    ClassInfo* parent = nullptr; // set when the class links
};

struct MethodInfo
{
    const char* name;
    TypeGetter returnType;
    const TypeGetter* params;
    int32_t paramCount;
    uint16_t flags; // MethodAttributes
    Invoker invoker;
    std::span<const AttributeDecl> attributes = {};
    bool isGeneric = false;              // open generic method definition
    bool isInflated = false;             // generic method instance
    ClassInfo* klass = nullptr;          // declaring class, set when the class links
    ValueInvoker valueInvoker = nullptr; // may be null: the boxed result is then unboxed
};

// What a declaration gives; the rest of ClassInfo is derived or runtime state.
struct ClassDecl
{
    const char* image = "mscorlib.dll";
    const char* nameSpace = "";
    const char* name = "";
    ClassGetter parent = nullptr;        // null only for System.Object and interfaces
    ClassGetter declaringType = nullptr; // enclosing class of a nested class
    uint32_t flags = kTypePublic;        // TypeAttributes
    std::span<const ClassGetter> interfaces = {};
    std::span<FieldInfo> fields = {};
    std::span<MethodInfo> methods = {};
    std::span<const AttributeDecl> attributes = {};
    ClassGetter enumBase = nullptr; // underlying primitive class of an enum
    std::span<const EnumValue> enumValues = {};
    void (*staticConstructor)() = nullptr;
    bool needsFinalizer = false; // run Finalize, then the C++ destructor, when collected
    // Made by the runtime around its parent (an adapter of a script's class)
    // and bringing no methods of its own: lookups of a script's methods pass
    // over it to the parent.
    bool runtimeGenerated = false;
};

// Parts the registration templates fill from the C++ type.
struct ClassShape
{
    ClassKind kind = ClassKind::Class;
    uint32_t instanceSize = 0;                    // header included (boxed size for value types)
    uint32_t unboxedSize = 0;                     // value types: size of the raw value
    uint8_t elementType = 0;                      // primitives and special classes; 0 = derive from kind
    bool pointerFree = false;                     // instances hold no managed references
    Object* (*construct)(void* memory) = nullptr; // sets the dispatch pointer only
    // Generic definitions and instances.
    ClassGetter genericDefinition = nullptr;
    std::span<const ClassGetter> genericArguments = {};
    bool isGenericDefinition = false;
};

struct ClassInfo
{
    constexpr ClassInfo(const ClassDecl& d, const ClassShape& s) : decl(d), shape(s) {}
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    ClassDecl decl;
    ClassShape shape;

    // Runtime state (set when linked).
    std::atomic<bool> linked{false};
    ClassInfo* parent = nullptr;
    ClassInfo* declaringType = nullptr;
    ImageInfo* image = nullptr;
    TypeInfo byval{this, false};
    TypeInfo byref{this, true};
    ClassInfo* nextInImage = nullptr;
    ClassInfo* nextRegistered = nullptr;
    std::atomic<ClassInfo*> arrayClass{nullptr}; // one-dimensional array of this class
    ClassInfo* elementClass = nullptr;           // array classes: their element class
    std::atomic<Object*> typeObject{nullptr};    // its System.Type, made on first use
    std::atomic<Object*> byrefTypeObject{nullptr};
    std::atomic<int> staticState{0}; // see StaticConstructor.cpp
};

// An assembly image: its classes in registration order.
struct ImageInfo
{
    const char* name; // file name, e.g. "TavroEngine.dll"
    ClassInfo* firstClass;
    ClassInfo* lastClass;
};

// Resolves a declaration's links (parent, image, fields' and methods'
// declaring class). Cheap after the first call; safe from any thread.
void EnsureLinked(ClassInfo* klass);
inline ClassInfo* Linked(ClassInfo* klass)
{
    if (!klass->linked.load(std::memory_order_acquire))
        EnsureLinked(klass);
    return klass;
}

// Adds a declared class to the runtime's registry (done by the static
// registration object next to each class; needs no allocation).
void RegisterClass(ClassInfo* klass);

// Lookups used by the class library and the pravik_* operations.
ImageInfo* FindImage(const char* name);
ImageInfo* CorlibImage();
ClassInfo* FindClass(ImageInfo* image, const char* nameSpace, const char* name);
ClassInfo* FindClassAnywhere(const char* nameSpace, const char* name); // corlib first
ClassInfo* ArrayClassOf(ClassInfo* element);
bool IsAssignableFrom(ClassInfo* target, ClassInfo* source); // interfaces included
bool HasParent(ClassInfo* klass, ClassInfo* parent);         // no interfaces
bool IsKnownClass(const void* maybeClass);                   // a class record of ours
// Copies every class record address into `out` (a std::unordered_set<const void*>).
void SnapshotKnownClasses(void* out);
uint8_t ElementTypeOf(ClassInfo* klass);
uint32_t ArrayElementSize(ClassInfo* klass);
bool IsValueType(ClassInfo* klass);
bool IsReferenceType(ClassInfo* klass);
bool HasAttribute(std::span<const AttributeDecl> attributes, ClassInfo* attributeClass);
// Appends the full type name ("System.Collections.Generic.List`1<System.Int32>",
// "Outer/Inner", "T[]") to out (NUL-terminated, truncated to capacity).
void AppendTypeName(const TypeInfo* type, char* out, size_t capacity, char nestedSeparator = '/');
// Visits every registered class.
void ForEachClass(void (*visit)(ClassInfo* klass, void* user), void* user);

} // namespace pravik
