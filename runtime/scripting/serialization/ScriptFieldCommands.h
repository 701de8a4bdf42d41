#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scripting/ScriptingTypes.h"

// The fields of a script class are compiled once per transfer variant into a
// flat list of fixed-size commands; a transfer runs that list against the
// instance. Nested classes and arrays of nested classes are flattened into the
// same list behind their head command, so running never recurses over classes.

struct EngineScriptingClassTable;
class PravikScriptCache;
class TransferBase;

// Low byte: the variant; bit 8: only fields that can hold engine references.
using ScriptTransferKind = uint16_t;
constexpr ScriptTransferKind kScriptTransferNativeRead = 1;
constexpr ScriptTransferKind kScriptTransferSwappedRead = 2;
constexpr ScriptTransferKind kScriptTransferWrite = 3;
constexpr ScriptTransferKind kScriptTransferTolerantRead = 5;
constexpr ScriptTransferKind kScriptTransferTypeTree = 6;
constexpr ScriptTransferKind kScriptTransferRemap = 263;
constexpr ScriptTransferKind kScriptTransferReferencesOnly = 0x100;

// ECMA-335 element types the field commands tell apart.
enum ScriptTypeCode : int32_t
{
    kScriptTypeBoolean = 2,
    kScriptTypeChar = 3,
    kScriptTypeSByte = 4,
    kScriptTypeByte = 5,
    kScriptTypeInt16 = 6,
    kScriptTypeUInt16 = 7,
    kScriptTypeInt32 = 8,
    kScriptTypeUInt32 = 9,
    kScriptTypeInt64 = 10,
    kScriptTypeUInt64 = 11,
    kScriptTypeSingle = 12,
    kScriptTypeDouble = 13,
    kScriptTypeString = 14,
    kScriptTypeValueType = 17,
    kScriptTypeClass = 18,
    kScriptTypeGenericInstance = 21,
    kScriptTypeArray = 29,
};

// Type-tree meta flags the builders give fields.
constexpr uint32_t kScriptFieldMetaFlags = 0x800;
constexpr uint32_t kScriptBoolMetaFlag = 0x100;
constexpr uint32_t kScriptCharMetaFlag = 0x2000000;

// Nesting deeper than this stops at class, array and list fields.
constexpr int32_t kScriptSerializationDepthLimit = 8;

// The one classification of a field's (or element's) value that every
// variant's selector follows, in the order the rows are tested.
enum class ScriptValueKind : uint8_t
{
    None,
    Boolean,
    Char,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    String,
    Vector3,
    Vector2,
    Vector4,
    Rect,
    Quaternion,
    Matrix4x4,
    Bounds,
    Color,
    Color32,
    LayerMask,
    Enum32,
    Enum8,
    AnimationCurve,
    Gradient,
    RectOffset,
    GUIStyle,
    Reference,
    Count,
};

struct ScriptClassWalk
{
    ScriptingClassPtr classWalked = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    const EngineScriptingClassTable* classTable = nullptr;
    int32_t depth = 0;
    ScriptTransferKind kind = 0;
};

struct ScriptFieldDescriptor
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr fieldType = nullptr;
    int32_t typeCode = 0;
    uint32_t attributes = 0;
    const char* name = nullptr;
    ScriptTransferKind kind = 0;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const EngineScriptingClassTable* classTable = nullptr;
    // Only in the array builder's copy.
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementTypeCode = 0;
};

struct ScriptFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;
    const char* typeName = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    int32_t typeCode = 0;
    uint32_t offset = 0;
    uint32_t metaFlags = 0;
    ScriptingClassPtr transferClass = nullptr;
    int32_t transferTypeCode = 0;
    // Array commands over a list: where the list keeps its item array. Found
    // once as the command is built: finding it by the list class's name and
    // fields cost more than the rest of an empty list's transfer.
    uint32_t listItemsOffset = 0;
};

struct ScriptFieldCommand;
struct ScriptTransferContext;
using ScriptFieldOperation = void (*)(const ScriptFieldCommand& command, ScriptTransferContext& context);

// One record for every kind of command; each kind uses its part.
struct ScriptFieldCommand
{
    ScriptFieldOperation operation = nullptr;
    ScriptFieldInfo info;
    // Array commands: the per-element operation.
    ScriptFieldOperation elementOperation = nullptr;
    // Arrays of nested classes: the element class's name.
    const char* elementClassName = nullptr;
    // Nested heads and arrays of nested classes: the commands that follow and belong to them.
    int32_t ownedCount = 0;
    // Serialization callbacks.
    ScriptingMethodPtr method = nullptr;
    bool before = false;
    bool after = false;
};

struct ScriptFieldCommandList
{
    dynamic_array<ScriptFieldCommand> commands{kMemDynamicArray};
    bool depthReported = false;

    // A new slot at the end (capacity doubles from 1).
    ScriptFieldCommand& Append();
    // Exactly the commands [first, end).
    void Assign(const ScriptFieldCommand* first, const ScriptFieldCommand* end)
    {
        commands.assign(first, end);
    }
    void Reserve(uint64_t count) { commands.reserve(count); }
    int32_t Size() const { return int32_t(commands.size()); }
};

struct ScriptFieldCommandCursor
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* next = nullptr;
    const ScriptFieldCommand* end = nullptr;
    int32_t remaining = 0;
    int32_t total = 0;
};

// A managed array and its used count; -1 when there is no array.
struct ScriptArraySlot
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;

    // Keeps the array when it already holds count elements, else a new array
    // of exactly count elements of elementClass.
    void Resize(ScriptingClassPtr elementClass, int32_t newCount);
};

struct ScriptTransferContext
{
    // False when base is the raw data of a value inside something else.
    bool hasObjectHeader = true;
    void* base = nullptr;
    ScriptingClassPtr klass = nullptr;
    ScriptFieldCommandCursor* cursor = nullptr;
    TransferBase* transfer = nullptr;
    ScriptArraySlot slot;
};

// The field's address: offsets count the 16-byte object header, raw value data does not.
inline void* ScriptFieldAddress(const ScriptTransferContext& context, uint32_t offset)
{
    return static_cast<char*>(context.base) + offset - (context.hasObjectHeader ? 0 : 16);
}

// What distinguishes one variant's command set from another's.
struct ScriptFieldVariant
{
    ScriptTransferKind kind;
    // The operation of a plain (non-array) value kind; null: the variant has none.
    const ScriptFieldOperation* plainOperations;   // indexed by ScriptValueKind
    const ScriptFieldOperation* elementOperations; // indexed by ScriptValueKind
    ScriptFieldOperation arrayOperation;
    ScriptFieldOperation nestedOperation;
    ScriptFieldOperation nestedArrayOperation;
    ScriptFieldOperation callbackOperation;
};

// The command sets of the variants.
extern const ScriptFieldVariant kScriptFieldWriteVariant;
extern const ScriptFieldVariant kScriptFieldReadVariant;
extern const ScriptFieldVariant kScriptFieldTypeTreeVariant;
extern const ScriptFieldVariant kScriptFieldTolerantVariant;
extern const ScriptFieldVariant kScriptFieldSwappedVariant;
extern const ScriptFieldVariant kScriptFieldRemapVariant;

// The entry every variant shares: the class's cached list when its script
// cache has one for the variant, else a list built for this call, run
// against the instance.
void TransferScriptFieldsOfVariant(const ScriptFieldVariant& variant, TransferBase& transfer,
                                   ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                                   PravikScriptCache* cache);

// Appends the commands of the walked class (base-most class first) to the list.
void BuildScriptFieldCommands(const ScriptFieldVariant& variant, const ScriptClassWalk& walk,
                              ScriptFieldCommandList& list, bool isBaseClass);
bool InitScriptFieldDescriptor(ScriptFieldDescriptor& descriptor, ScriptingFieldPtr field,
                               ScriptingClassPtr classWalked, const ScriptClassWalk& walk,
                               ScriptFieldCommandList& list);
bool ShouldSerializeScriptField(ScriptFieldCommandList& list, ScriptingClassPtr classWalked, int32_t depth,
                                ScriptFieldDescriptor& descriptor, const EngineScriptingClassTable& table);
void InitScriptFieldInfo(ScriptFieldInfo& info, ScriptingFieldPtr field);
bool IsSerializableNestedClass(ScriptingClassPtr klass);
// An array class or the core library's generic list.
bool IsScriptArrayOrList(ScriptingClassPtr klass);

// The selector table shared by every variant: the kind of a value of the type
// code and class, whether it can hold an engine reference, and the meta flags
// it adds. An enumeration of another underlying type logs its message (the
// field is named for it) and gives None.
ScriptValueKind ClassifyScriptValue(int32_t typeCode, ScriptingClassPtr klass,
                                    const ScriptFieldDescriptor& field, bool& references,
                                    uint32_t& metaFlags);

void RunScriptFieldCommands(const ScriptFieldCommandList& list, TransferBase& transfer,
                            const ScriptTransferContext& base);
void RunScriptFieldCommandRange(ScriptFieldCommandCursor& cursor, ScriptTransferContext& context);
// The nested context's commands: moves the running cursor past them and runs them.
void RunOwnedScriptFieldCommands(const ScriptFieldCommand& head, ScriptTransferContext& outer,
                                 ScriptTransferContext nested);

// The object a class field holds; when null, a new one (constructor run),
// stored into the field when store is set.
ScriptingObjectPtr GetOrCreateScriptFieldObject(ScriptingClassPtr klass, void* fieldAddress, bool store);
// A new object of the class with its parameterless constructor run (a managed exception is logged).
ScriptingObjectPtr NewConstructedScriptObject(ScriptingClassPtr klass);
// Calls the style class's "InternalOnAfterDeserialize" on a filled style;
// nothing when the class has no such method.
void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style);
// Calls the command's method on the context's base; a managed exception is logged.
void InvokeScriptFieldCallback(const ScriptFieldCommand& command, const ScriptTransferContext& context);

// The array or list behind a field, for one run of its command.
class ScriptArrayFieldAccessor
{
public:
    ScriptArrayFieldAccessor(const ScriptTransferContext& context, const ScriptFieldInfo& info);

    ScriptArraySlot Get() const;
    void Set(const ScriptArraySlot& slot);
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }

private:
    ScriptTransferContext m_Container;
    uint32_t m_ArrayOffset = 0;
    ScriptingClassPtr m_ElementClass = nullptr;
    bool m_PlainArray = true;
    // Lists: where the list object goes.
    void* m_ListFieldAddress = nullptr;
};

// Walks the elements of an array of nested classes, giving each its context.
class ScriptArrayElementIterator
{
public:
    ScriptArrayElementIterator(const ScriptArraySlot& slot, ScriptingClassPtr elementClass,
                               const ScriptTransferContext& outer);
    // The context of element index; a null class element becomes a new object first.
    ScriptTransferContext& PrepareElement(uint32_t index);

private:
    ScriptArraySlot m_Slot;
    ScriptingClassPtr m_ElementClass;
    bool m_IsValueType;
    int32_t m_ElementSize;
    ScriptTransferContext m_Element;
};

// Runs the element commands that follow an array command once per element.
void RunNestedArrayElements(const ScriptFieldCommand& command, ScriptTransferContext& context,
                            const ScriptArraySlot& slot, ScriptingClassPtr elementClass);

// The context a nested-class head's commands run over: a struct field in
// place, a class field's object (made and stored when null) as itself.
ScriptTransferContext GetNestedTransferContext(const ScriptFieldCommand& command,
                                               const ScriptTransferContext& context);
// The nested-class head of the write and read variants: its commands over that context.
void NestedClassCommandInPlace(const ScriptFieldCommand& command, ScriptTransferContext& context);
// The array command of the read variants: the element operation over the
// field's slot, which is set back unless the operation left no array.
void ReadArrayFieldCommand(const ScriptFieldCommand& command, ScriptTransferContext& context);
