/*
 * Compiles the serializable fields of a script class into a flat command list and runs such a list
 * over an instance. BuildScriptFieldCommands walks the base classes first, filters each field
 * through ShouldSerializeScriptField, picks an operation by ClassifyScriptValue and calls itself
 * again for nested classes and array elements. Running is driven by a cursor that the context
 * carries: a head command must move it past the commands it owns, or they would run against the
 * wrong object. Builder and runner therefore share one contract, ownedCount, which must equal the
 * number of commands placed right behind the head.
 */
#include "runtime/scripting/serialization/ScriptFieldCommands.h"

#include <cstring>
#include <set>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/serialization/ManagedFieldHelpers.h"
#include "runtime/scripting/serialization/ScriptSerializationCache.h"

namespace
{
// The generic list's element count, behind its item array.
constexpr uint32_t kListSizeOffset = 24;

// The bit lies above the variant's low byte, so it is tested by mask and not by comparing kinds.
// For kScriptTransferRemap, 263 is 0x107 and the test holds; for kScriptTransferTolerantRead, 5 &
// 0x100 is 0.
bool HasReferencesOnlyBit(ScriptTransferKind kind)
{
    return (kind & kScriptTransferReferencesOnly) != 0;
}

ScriptingClassPtr MulticastDelegateClass()
{
    // A function-local static is initialized once, even with several threads, so the lookup by
    // name is not repeated for each class field. A null result is kept as well, which is why the
    // caller tests for it.
    static ScriptingClassPtr klass =
        ScriptingClassFromName(ScriptingGetCorlib(), "System", "MulticastDelegate");
    return klass;
}

// The class named is the one whose field was refused, not the type of that field. With a namespace
// it reads like "Game::Node", without one just "Node".
void ReportDepthLimit(ScriptingClassPtr classWalked)
{
    const char* nameSpace = ScriptingClassGetNamespace(classWalked);
    EngineString name;
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        name = EngineString(nameSpace) + "::" + ScriptingClassGetName(classWalked);
    else
        name = ScriptingClassGetName(classWalked);
    int32_t instanceID = 0;
    // Scripts are looked up on the main thread only. On other threads, or when no script belongs
    // to the class, the message goes out with instance ID 0.
    if (CurrentThreadIsMainThread())
    {
        if (ScriptingManager* manager = GetScriptingManagerPtr())
        {
            if (PravikScript* script = manager->FindScriptByClass(classWalked))
                instanceID = script->GetInstanceID();
        }
    }
    EngineString message = "Serialization depth limit exceeded at '" + name +
                           "'. There may be an object composition cycle in one or more of your serialized "
                           "classes.";
    ErrorStringObject(message.c_str(), instanceID);
}

// The tolerant reader finds a field renamed with FormerlySerializedAs under
// its old name too, below the node of the class whose walk holds it. The
// old names are kept here, as the rename table keeps the texts it is given.
void RegisterFormerFieldName(const ScriptFieldDescriptor& descriptor, const ScriptClassWalk& walk)
{
    // The attribute is looked for on the walked class, which may be a base class, while the rename
    // is registered under the script class, because fields of base classes are transferred as part
    // of the derived class.
    ScriptingClassPtr attributeClass = walk.classTable->formerlySerializedAsAttribute;
    if (attributeClass == nullptr ||
        !ScriptingFieldHasAttribute(walk.classWalked, descriptor.field, attributeClass))
        return;
    ScriptingObjectPtr attribute = ScriptingFieldGetAttribute(descriptor.field, attributeClass);
    ScriptingFieldPtr nameField =
        attribute != nullptr ? ScriptingClassGetFieldFromName(ScriptingObjectGetClass(attribute), "m_oldName")
                             : nullptr;
    if (nameField == nullptr)
        return;
    // The string is read straight from the attribute object's memory. The field offset counts from
    // the start of the object, header included, so it is added to the object pointer without
    // adjustment.
    auto oldName = *reinterpret_cast<ScriptingStringPtr*>(reinterpret_cast<char*>(attribute) +
                                                          ScriptingFieldGetOffset(nameField));
    EngineString text = ScriptingStringToStdString(oldName);
    if (text.empty())
        return;
    static Mutex mutex;
    static std::set<EngineString, std::less<EngineString>, LabelAllocator<EngineString, kMemSerialization>>
        names;
    // The lock is held to the end of the function, so it covers the set as well as the call to
    // RegisterRenamedField.
    AutoLock lock(mutex);
    const char* typeName = ScriptingClassGetName(walk.scriptClass);
    // The key joins type, field and old name with newlines, for example "Enemy\nhealth\nhp", so
    // different triples do not run together. If it is already in the set, this rename was
    // registered by an earlier build and nothing more is done.
    EngineString key = EngineString(typeName) + '\n' + descriptor.name + '\n' + text;
    if (!names.insert(key).second)
        return;
    // The old name goes into the same set as an entry of its own. Set nodes do not move on later
    // inserts and nothing is erased here, so the pointer from c_str stays valid for the rename
    // table. An old name shared by two fields reuses one entry.
    const EngineString& stored = *names.insert(text).first;
    RegisterRenamedField(typeName, stored.c_str(), descriptor.name);
}

// Adds one callback command if the walked class implements the receiver interface and the variant
// has a callback operation; otherwise the list is left as it was. The two flags are only stored in
// the command, so that its operation can tell which side of the transfer it stands on.
void AddSerializationCallbackCommand(const ScriptFieldVariant& variant, ScriptingMethodHandle interfaceMethod,
                                     const ScriptClassWalk& walk, ScriptFieldCommandList& list, bool after,
                                     bool before)
{
    ScriptingClassPtr receiver = walk.classTable->serializationCallbackReceiver;
    if (receiver == nullptr || !interfaceMethod || variant.callbackOperation == nullptr)
        return;
    if (!ScriptingClassIsSubclassOf(walk.classWalked, receiver))
        return;
    // The probe exists only to resolve the interface method to the class's own implementation. Its
    // constructor is not run here, and it is not kept after the lookup.
    ScriptingObjectPtr probe = ScriptingNewObject(walk.classWalked);
    ScriptingMethodPtr method =
        probe != nullptr ? ScriptingObjectGetVirtualMethod(probe, interfaceMethod.method) : nullptr;
    if (method == nullptr)
        return;
    ScriptFieldCommand& command = list.Append();
    command.operation = variant.callbackOperation;
    command.method = method;
    command.before = before;
    command.after = after;
}

// Builds the nested class into a list of its own first, because the head needs the number of
// commands it owns. That number includes deeper levels: a class with an int and a nested class
// holding one int gives three commands (int, inner head, inner int), so the outer head owns 3 and
// the inner one 1.
void AddNestedClassCommands(const ScriptFieldVariant& variant, const ScriptFieldDescriptor& descriptor,
                            const ScriptFieldInfo& info, ScriptFieldCommandList& list)
{
    ScriptFieldCommandList nested;
    // The flag is handed down and back up, so that a cycle reached through several class fields of
    // one list is reported once and not at each branch.
    nested.depthReported = list.depthReported;
    ScriptClassWalk walk{descriptor.fieldClass, descriptor.fieldClass, descriptor.classTable,
                         descriptor.depth + 1, descriptor.kind};
    BuildScriptFieldCommands(variant, walk, nested, false);
    if (nested.depthReported)
        list.depthReported = true;
    // For a references-only variant a nested class without commands is dropped along with its
    // head. Other variants keep the head with ownedCount 0, so the field itself still takes part
    // in the transfer. A callback command counts as content here.
    if (HasReferencesOnlyBit(descriptor.kind) && nested.Size() == 0)
        return;
    list.Reserve(list.commands.size() + 1 + nested.commands.size());
    ScriptFieldCommand& head = list.Append();
    head.operation = variant.nestedOperation;
    head.info = info;
    head.ownedCount = nested.Size();
    for (const ScriptFieldCommand& command : nested.commands)
        list.Append() = command;
}

void AddArrayFieldCommand(const ScriptFieldVariant& variant, const ScriptFieldDescriptor& descriptor,
                          ScriptFieldCommandList& list)
{
    // The copy carries the element's class and type code beside the field's own data. Elements
    // count as one level deeper than the field, as a nested class does.
    ScriptFieldDescriptor element = descriptor;
    element.depth = descriptor.depth + 1;
    ScriptingTypePtr arrayType = descriptor.fieldType;
    uint32_t listItemsOffset = 0;
    // A field that is not an array is a list here, as the caller checked with IsScriptArrayOrList.
    // Its element type is taken from the type of its item array, so both cases continue alike from
    // an array type.
    if (descriptor.typeCode != kScriptTypeArray)
    {
        ScriptingFieldPtr items = ScriptingListItemsField(descriptor.fieldClass);
        if (items == nullptr)
            return;
        arrayType = ScriptingFieldGetType(items);
        listItemsOffset = ScriptingFieldGetOffset(items);
    }
    element.elementClass = ScriptingTypeGetClassOrElementClass(arrayType);
    if (element.elementClass == nullptr)
        return;
    element.elementTypeCode = ScriptingTypeGetTypeCode(ScriptingClassGetType(element.elementClass));

    // The command is filled as a local value and appended only once its element type has proved
    // usable, so the early returns below leave the list untouched.
    ScriptFieldCommand command;
    command.operation = variant.arrayOperation;
    InitScriptFieldInfo(command.info, descriptor.field);
    command.info.metaFlags = descriptor.metaFlags;
    command.info.transferClass = element.elementClass;
    command.info.transferTypeCode = element.elementTypeCode;
    command.info.listItemsOffset = listItemsOffset;

    bool references = false;
    // The element's meta flags are added to the command's own, so a bool array ends with 0x800 |
    // 0x100 = 0x900, the same as a bool field.
    ScriptValueKind kind = ClassifyScriptValue(element.elementTypeCode, element.elementClass, element,
                                               references, command.info.metaFlags);
    ScriptFieldOperation operation =
        kind != ScriptValueKind::None ? variant.elementOperations[int(kind)] : nullptr;
    // An element kind with an operation needs just this one command; nothing follows it and
    // ownedCount stays 0. A kind the variant has no operation for goes on to the nested-class test
    // below.
    if (operation != nullptr)
    {
        command.elementOperation = operation;
        if (!HasReferencesOnlyBit(descriptor.kind) || references)
            list.Append() = command;
        return;
    }
    if (element.elementTypeCode != kScriptTypeValueType && element.elementTypeCode != kScriptTypeClass)
        return; // arrays of arrays, lists of lists, interfaces, object
    if (!IsSerializableNestedClass(element.elementClass))
        return;
    // The element walk keeps a depth flag of its own.
    ScriptFieldCommandList elements;
    ScriptClassWalk walk{element.elementClass, element.elementClass, descriptor.classTable, element.depth,
                         descriptor.kind};
    // The commands are built once for the element class and run again for each element, so the
    // list does not grow with the length of the array.
    BuildScriptFieldCommands(variant, walk, elements, false);
    if (HasReferencesOnlyBit(descriptor.kind) && elements.Size() == 0)
        return;
    command.elementOperation = variant.nestedArrayOperation;
    command.elementClassName = ScriptingClassGetName(element.elementClass);
    command.ownedCount = elements.Size();
    list.Reserve(list.commands.size() + 1 + elements.commands.size());
    list.Append() = command;
    for (const ScriptFieldCommand& owned : elements.commands)
        list.Append() = owned;
}

// Chooses one of three shapes for a field that passed the filter: an array command, a single plain
// command, or a nested-class head with its owned commands. A field that fits none of them adds
// nothing and is left out of the transfer without a message from here.
void AddScriptFieldCommand(const ScriptFieldVariant& variant, const ScriptFieldDescriptor& descriptor,
                           ScriptFieldCommandList& list)
{
    if (IsScriptArrayOrList(descriptor.fieldClass))
    {
        AddArrayFieldCommand(variant, descriptor, list);
        return;
    }
    ScriptFieldInfo info;
    InitScriptFieldInfo(info, descriptor.field);
    info.metaFlags = descriptor.metaFlags;
    info.transferClass = descriptor.fieldClass;
    info.transferTypeCode = descriptor.typeCode;
    bool references = false;
    ScriptValueKind kind = ClassifyScriptValue(descriptor.typeCode, descriptor.fieldClass, descriptor,
                                               references, info.metaFlags);
    ScriptFieldOperation operation =
        kind != ScriptValueKind::None ? variant.plainOperations[int(kind)] : nullptr;
    if (operation != nullptr)
    {
        if (HasReferencesOnlyBit(descriptor.kind) && !references)
            return;
        ScriptFieldCommand& command = list.Append();
        command.operation = operation;
        command.info = info;
        return;
    }
    // Only the type codes for structs and plain classes can nest. A generic instance other than
    // the list has a type code of its own and ends here without a command.
    if ((descriptor.typeCode == kScriptTypeValueType || descriptor.typeCode == kScriptTypeClass) &&
        IsSerializableNestedClass(descriptor.fieldClass))
        AddNestedClassCommands(variant, descriptor, info, list);
}
} // namespace

// The returned reference is good only until the next Append, which may move the whole storage.
// Growth by doubling means that five appends to an empty list give capacities 1, 2, 4, 4 and 8.
ScriptFieldCommand& ScriptFieldCommandList::Append()
{
    if (commands.size() == commands.capacity())
        commands.reserve(commands.capacity() == 0 ? 1 : commands.capacity() * 2);
    commands.emplace_back();
    return commands.back();
}

bool IsScriptArrayOrList(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    return ScriptingTypeGetTypeCode(ScriptingClassGetType(klass)) == kScriptTypeArray ||
           ScriptingClassIsGenericList(klass);
}

bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    // 0x2000 is the Serializable bit of the ECMA-335 type attributes; structs need it as much as
    // classes do. Abstract classes and interfaces are refused because a null field or element may
    // have to be filled with a new object of exactly this class.
    if ((ScriptingClassGetFlags(klass) & 0x2000u) == 0 || ScriptingClassIsAbstract(klass) ||
        ScriptingClassIsInterface(klass))
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    if (image == ScriptingGetCorlib())
        return false;
    // Besides the core library, which is ruled out above, an image the manager has no index for is
    // refused too. Without a manager no class nests.
    PravikManager* manager = GetPravikManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexOfImage(image) != -1;
}

// Fills only what follows from the field itself. The meta flags, the transfer class and type code
// and the list's item offset are left for the caller to set.
void InitScriptFieldInfo(ScriptFieldInfo& info, ScriptingFieldPtr field)
{
    ScriptingTypePtr type = ScriptingFieldGetType(field);
    info.field = field;
    info.name = ScriptingFieldGetName(field);
    info.fieldClass = ScriptingClassFromType(type);
    info.typeName = info.fieldClass != nullptr ? ScriptingClassGetName(info.fieldClass) : "";
    info.typeCode = ScriptingTypeGetTypeCode(type);
    info.offset = ScriptingFieldGetOffset(field);
}

// The return value tells whether the field is to be serialized; the descriptor is filled either
// way. Its meta flags are set by ShouldSerializeScriptField, which reads the other members and so
// has to come last.
bool InitScriptFieldDescriptor(ScriptFieldDescriptor& descriptor, ScriptingFieldPtr field,
                               ScriptingClassPtr classWalked, const ScriptClassWalk& walk,
                               ScriptFieldCommandList& list)
{
    descriptor = ScriptFieldDescriptor();
    descriptor.field = field;
    descriptor.fieldType = ScriptingFieldGetType(field);
    descriptor.fieldClass = ScriptingClassFromType(descriptor.fieldType);
    descriptor.typeCode = ScriptingTypeGetTypeCode(descriptor.fieldType);
    descriptor.attributes = ScriptingFieldGetFlags(field);
    descriptor.name = ScriptingFieldGetName(field);
    descriptor.kind = walk.kind;
    descriptor.depth = walk.depth;
    descriptor.classTable = walk.classTable;
    return ShouldSerializeScriptField(list, classWalked, walk.depth, descriptor, *walk.classTable);
}

// The tests run from exclusion to permission: attribute bits, delegates, direct self-nesting,
// depth and name can each refuse a field before its visibility is looked at. A public field then
// passes, and any other needs an attribute on its class or on itself.
bool ShouldSerializeScriptField(ScriptFieldCommandList& list, ScriptingClassPtr classWalked, int32_t depth,
                                ScriptFieldDescriptor& descriptor, const EngineScriptingClassTable& table)
{
    descriptor.metaFlags = kScriptFieldMetaFlags;
    // Static (constants too), read-only or not serialized.
    if ((descriptor.attributes & 0xb0u) != 0)
        return false;
    if (descriptor.typeCode == kScriptTypeClass)
    {
        ScriptingClassPtr delegates = MulticastDelegateClass();
        if (delegates != nullptr && ScriptingClassHasParent(descriptor.fieldClass, delegates))
            return false;
        // A class holding a field of its own type, such as a node with a next node, would nest
        // without end, so the field is left out silently. Types derived from the engine object are
        // exempt. Longer cycles, like A holding B holding A, and arrays of the own type are not
        // caught here and run into the depth limit.
        if (descriptor.fieldClass == ScriptingFieldGetParent(descriptor.field) &&
            !ScriptingClassHasParent(descriptor.fieldClass, table.object))
            return false;
    }
    // The script class is walked at depth 0, so class, array and list fields are refused from the
    // fields at depth 8 on. Numbers, strings and structs still pass there. The test uses >=
    // because a struct field at depth 8 leads to a walk at depth 9, which must stop as well.
    if (depth >= kScriptSerializationDepthLimit &&
        (descriptor.typeCode == kScriptTypeClass || IsScriptArrayOrList(descriptor.fieldClass)))
    {
        if (!list.depthReported)
        {
            ReportDepthLimit(classWalked);
            list.depthReported = true;
        }
        return false;
    }
    if (std::strchr(descriptor.name, '.') != nullptr)
        return false;
    if (ScriptingFieldIsPublic(descriptor.attributes))
        return true;
    // The attribute is asked of the class being walked, so while a base class is walked it is that
    // class which decides about its private fields.
    if (table.serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(classWalked, table.serializePrivateVariables))
        return true;
    return table.serializeField != nullptr &&
           ScriptingFieldHasAttribute(classWalked, descriptor.field, table.serializeField);
}

// Sorts by type code first and by class identity after that, so primitives and strings need no
// class. The meta flags are only added to, while references is reset and becomes true just for GUI
// styles and engine objects.
ScriptValueKind ClassifyScriptValue(int32_t typeCode, ScriptingClassPtr klass,
                                    const ScriptFieldDescriptor& field, bool& references, uint32_t& metaFlags)
{
    references = false;
    switch (typeCode)
    {
    case kScriptTypeBoolean:
        metaFlags |= kScriptBoolMetaFlag;
        return ScriptValueKind::Boolean;
    case kScriptTypeChar:
        metaFlags |= kScriptCharMetaFlag;
        return ScriptValueKind::Char;
    case kScriptTypeSByte:
        return ScriptValueKind::SByte;
    case kScriptTypeByte:
        return ScriptValueKind::Byte;
    case kScriptTypeInt16:
        return ScriptValueKind::Int16;
    case kScriptTypeUInt16:
        return ScriptValueKind::UInt16;
    case kScriptTypeInt32:
        return ScriptValueKind::Int32;
    case kScriptTypeUInt32:
        return ScriptValueKind::UInt32;
    case kScriptTypeInt64:
        return ScriptValueKind::Int64;
    case kScriptTypeUInt64:
        return ScriptValueKind::UInt64;
    case kScriptTypeSingle:
        return ScriptValueKind::Single;
    case kScriptTypeDouble:
        return ScriptValueKind::Double;
    case kScriptTypeString:
        return ScriptValueKind::String;
    default:
        break;
    }
    if (klass == nullptr)
        return ScriptValueKind::None;
    const EngineScriptingClassTable& table = *field.classTable;
    const struct
    {
        ScriptingClassPtr klass;
        ScriptValueKind kind;
    } kValueClasses[] = {
        {table.vector3, ScriptValueKind::Vector3},       {table.vector2, ScriptValueKind::Vector2},
        {table.vector4, ScriptValueKind::Vector4},       {table.rect, ScriptValueKind::Rect},
        {table.quaternion, ScriptValueKind::Quaternion}, {table.matrix4x4, ScriptValueKind::Matrix4x4},
        {table.bounds, ScriptValueKind::Bounds},         {table.color, ScriptValueKind::Color},
        {table.color32, ScriptValueKind::Color32},       {table.layerMask, ScriptValueKind::LayerMask},
    };
    for (const auto& row : kValueClasses)
    {
        if (row.klass != nullptr && row.klass == klass)
            return row.kind;
    }
    if (ScriptingClassIsEnum(klass))
    {
        // An enumeration is transferred as its underlying integer, so the width picks the kind:
        // int gives Enum32 and byte gives Enum8. One based on short, for example, is logged and
        // gets no kind.
        int32_t baseCode = ScriptingTypeGetTypeCode(ScriptingClassGetEnumBaseType(klass));
        if (baseCode == kScriptTypeInt32)
            return ScriptValueKind::Enum32;
        if (baseCode == kScriptTypeByte)
            return ScriptValueKind::Enum8;
        ErrorString(ScriptingUnsupportedEnumMessage(field.field).c_str());
        return ScriptValueKind::None;
    }
    if (table.animationCurve != nullptr && klass == table.animationCurve)
        return ScriptValueKind::AnimationCurve;
    if (table.gradient != nullptr && klass == table.gradient)
        return ScriptValueKind::Gradient;
    if (table.rectOffset != nullptr && klass == table.rectOffset)
        return ScriptValueKind::RectOffset;
    if (ScriptingClassPtr style = GetIMGUIModule().GetGUIStyleClass(); style != nullptr && klass == style)
    {
        references = true;
        return ScriptValueKind::GUIStyle;
    }
    // This row comes last, as it matches a whole hierarchy and not one class. The type code test
    // keeps it to class values.
    if (typeCode == kScriptTypeClass && table.object != nullptr &&
        ScriptingClassHasParent(klass, table.object))
    {
        references = true;
        return ScriptValueKind::Reference;
    }
    return ScriptValueKind::None;
}

void BuildScriptFieldCommands(const ScriptFieldVariant& variant, const ScriptClassWalk& walk,
                              ScriptFieldCommandList& list, bool isBaseClass)
{
    const EngineScriptingClassTable& table = *walk.classTable;
    // Callbacks are added only for the most derived class of a walk, since the method found there
    // is already the virtual override. The before command thus precedes all fields, inherited ones
    // included, and the after command follows them. Nested classes start a walk of their own and
    // get their own pair.
    if (!isBaseClass)
        AddSerializationCallbackCommand(variant, table.serializationCallbackReceiverOnBeforeSerialize, walk,
                                        list, false, true);
    ScriptingClassPtr parent = ScriptingClassGetParent(walk.classWalked);
    // The climb stops below the engine's own base classes, whose fields are not script fields. For
    // a plain class it goes on until there is no parent left.
    if (parent != nullptr && parent != table.pravikBehaviour && parent != table.scriptableObject &&
        parent != table.object)
    {
        // Only the walked class changes in the copy. The script class, depth and kind stay, as
        // inheritance is not nesting and adds no level.
        ScriptClassWalk baseWalk = walk;
        baseWalk.classWalked = parent;
        BuildScriptFieldCommands(variant, baseWalk, list, true);
    }
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(walk.classWalked, fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptFieldDescriptor descriptor;
        if (!InitScriptFieldDescriptor(descriptor, field, walk.classWalked, walk, list))
            continue;
        if (variant.kind == kScriptTransferTolerantRead)
            RegisterFormerFieldName(descriptor, walk);
        AddScriptFieldCommand(variant, descriptor, list);
    }
    if (!isBaseClass)
        AddSerializationCallbackCommand(variant, table.serializationCallbackReceiverOnAfterDeserialize, walk,
                                        list, true, false);
}

void TransferScriptFieldsOfVariant(const ScriptFieldVariant& variant, TransferBase& transfer,
                                   ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                                   PravikScriptCache* cache)
{
    if (instance == nullptr || scriptClass == nullptr)
        return;
    bool depthReported = false;
    // A record describes its own class only.
    if (cache != nullptr && cache->GetClass() != scriptClass)
        cache = nullptr;
    const ScriptFieldCommandList* list =
        ScriptSerializationCache::GetCommandList(cache, variant.kind, &depthReported);
    // Declared outside the branch because list may point to it until the run at the end.
    ScriptFieldCommandList temporary;
    if (list == nullptr)
    {
        ScriptClassWalk walk{scriptClass, scriptClass, &GetEngineScriptingClassTable(), 0, variant.kind};
        BuildScriptFieldCommands(variant, walk, temporary, false);
        list = &temporary;
    }
    ScriptTransferContext context;
    context.base = instance;
    context.klass = scriptClass;
    RunScriptFieldCommands(*list, transfer, context);
}

// Runs commands until the cursor reaches its end. An operation may itself move the cursor, so the
// loop reads next afresh at each turn and keeps no index. For a, head owning 2, b, c, d, this loop
// runs a, the head and d; b and c are run by the head.
void RunScriptFieldCommandRange(ScriptFieldCommandCursor& cursor, ScriptTransferContext& context)
{
    while (cursor.next != cursor.end)
    {
        const ScriptFieldCommand* command = cursor.next;
        // The cursor must move before the call: a head's operation takes next as the first command
        // it owns.
        ++cursor.next;
        cursor.remaining = int32_t(cursor.end - cursor.next);
        context.cursor = &cursor;
        command->operation(*command, context);
    }
}

void RunScriptFieldCommands(const ScriptFieldCommandList& list, TransferBase& transfer,
                            const ScriptTransferContext& base)
{
    const ScriptFieldCommand* first = list.commands.data();
    ScriptFieldCommandCursor cursor{first, first, first + list.commands.size(), list.Size(), list.Size()};
    ScriptTransferContext context = base;
    context.transfer = &transfer;
    RunScriptFieldCommandRange(cursor, context);
}

// The nested context is a copy, so pointing it at the inner cursor leaves the outer one intact.
// The outer cursor is moved first, past the owned commands of all deeper levels too.
void RunOwnedScriptFieldCommands(const ScriptFieldCommand& head, ScriptTransferContext& outer,
                                 ScriptTransferContext nested)
{
    const ScriptFieldCommand* first = outer.cursor->next;
    outer.cursor->next += head.ownedCount;
    ScriptFieldCommandCursor cursor{first, first, first + head.ownedCount, head.ownedCount, head.ownedCount};
    nested.transfer = outer.transfer;
    RunScriptFieldCommandRange(cursor, nested);
}

ScriptingObjectPtr NewConstructedScriptObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingNewObject(klass);
    ScriptingRunDefaultConstructor(object);
    return object;
}

// Without store, a new object is returned while the field stays null, so the caller decides
// whether the instance changes. ScriptArrayFieldAccessor relies on this for lists.
ScriptingObjectPtr GetOrCreateScriptFieldObject(ScriptingClassPtr klass, void* fieldAddress, bool store)
{
    auto* slot = static_cast<ScriptingObjectPtr*>(fieldAddress);
    ScriptingObjectPtr object = *slot;
    if (object == nullptr)
    {
        object = NewConstructedScriptObject(klass);
        if (store)
            *slot = object;
    }
    return object;
}

void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    ScriptingClassPtr klass = GetIMGUIModule().GetGUIStyleClass();
    if (style == nullptr || klass == nullptr)
        return;
    ScriptingMethodPtr method = ScriptingFindMethodInHierarchy(klass, "InternalOnAfterDeserialize", 1);
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.SetTarget(style);
    InvokeIgnoringException(invocation);
}

void InvokeScriptFieldCallback(const ScriptFieldCommand& command, const ScriptTransferContext& context)
{
    ScriptingInvocationNoArgs invocation(command.method);
    if (context.hasObjectHeader)
    {
        invocation.SetTarget(static_cast<ScriptingObjectPtr>(context.base));
        InvokeIgnoringException(invocation);
        return;
    }
    // A struct is called on a boxed copy whose changes go back in place.
    ScriptingObjectPtr boxed = ScriptingBoxValue(context.klass, context.base);
    if (boxed == nullptr)
        return;
    invocation.SetTarget(boxed);
    InvokeIgnoringException(invocation);
    // Instance size counts the 16-byte object header, which raw struct data lacks. A struct of two
    // ints has instance size 24, so 8 bytes are copied back.
    std::memcpy(context.base, ScriptingUnboxValue(boxed),
                size_t(ScriptingClassGetInstanceSize(context.klass) - 16));
}

// ---- arrays and lists ------------------------------------------------------------

void ScriptArraySlot::Resize(ScriptingClassPtr elementClass, int32_t newCount)
{
    if (array != nullptr && count == newCount)
        return;
    array = ScriptingNewArray(elementClass, 0, uint32_t(newCount));
    count = newCount;
}

// For an array, the container is the object or struct that holds the field; for a list it is the
// list object, which always has a header. Get and Set can then address the item array in the same
// way.
ScriptArrayFieldAccessor::ScriptArrayFieldAccessor(const ScriptTransferContext& context,
                                                   const ScriptFieldInfo& info)
    : m_ElementClass(info.transferClass)
{
    if (info.typeCode == kScriptTypeArray)
    {
        m_Container = context;
        m_ArrayOffset = info.offset;
        m_PlainArray = true;
        return;
    }
    m_PlainArray = false;
    m_ArrayOffset = info.listItemsOffset;
    m_Container.hasObjectHeader = true;
    m_Container.klass = info.fieldClass;
    if (context.base != nullptr)
    {
        m_ListFieldAddress = ScriptFieldAddress(context, info.offset);
        // A null list field gets a new list object that is not stored yet. Only Set puts it into
        // the field, so a run that ends without Set leaves the field null.
        m_Container.base = GetOrCreateScriptFieldObject(info.fieldClass, m_ListFieldAddress, false);
    }
}

ScriptArraySlot ScriptArrayFieldAccessor::Get() const
{
    if (m_Container.base == nullptr)
        return {};
    auto array = *static_cast<ScriptingArrayPtr*>(ScriptFieldAddress(m_Container, m_ArrayOffset));
    if (array == nullptr)
        return {};
    // An array is in use over its whole length, whereas a list's item array may be longer than its
    // element count, so the list's own count is read.
    if (m_PlainArray)
        return {array, int32_t(ScriptingArrayLengthNonNull(array))};
    return {array, *static_cast<int32_t*>(ScriptFieldAddress(m_Container, kListSizeOffset))};
}

// For a list the item array and the count are written together, as either alone would leave them
// out of step. The list object goes into its field last, which changes nothing if it was there
// already.
void ScriptArrayFieldAccessor::Set(const ScriptArraySlot& slot)
{
    if (m_Container.base == nullptr)
        return;
    *static_cast<ScriptingArrayPtr*>(ScriptFieldAddress(m_Container, m_ArrayOffset)) = slot.array;
    if (m_PlainArray)
        return;
    *static_cast<int32_t*>(ScriptFieldAddress(m_Container, kListSizeOffset)) = slot.count;
    *static_cast<ScriptingObjectPtr*>(m_ListFieldAddress) = static_cast<ScriptingObjectPtr>(m_Container.base);
}

// The element context starts as a copy of the outer one to take over the transfer; base and header
// flag are filled by PrepareElement. The element size comes from the array's class and is 0
// without an array.
ScriptArrayElementIterator::ScriptArrayElementIterator(const ScriptArraySlot& slot,
                                                       ScriptingClassPtr elementClass,
                                                       const ScriptTransferContext& outer)
    : m_Slot(slot), m_ElementClass(elementClass), m_IsValueType(ScriptingClassIsValueType(elementClass)),
      m_ElementSize(slot.array != nullptr ? ScriptingArrayClassGetElementSize(ScriptingObjectGetClass(
                                                reinterpret_cast<ScriptingObjectPtr>(slot.array)))
                                          : 0),
      m_Element(outer)
{
    m_Element.klass = elementClass;
}

// Returns the same context object each time, so a reference from an earlier call then describes
// the newer element. Struct elements are used in place inside the array, without a header; class
// elements through the object the slot refers to.
ScriptTransferContext& ScriptArrayElementIterator::PrepareElement(uint32_t index)
{
    void* address = ScriptingArrayElementPtr(m_Slot.array, index, m_ElementSize);
    if (m_IsValueType)
    {
        m_Element.hasObjectHeader = false;
        m_Element.base = address;
        return m_Element;
    }
    ScriptingObjectPtr object = *static_cast<ScriptingObjectPtr*>(address);
    if (object == nullptr)
    {
        object = NewConstructedScriptObject(m_ElementClass);
        ScriptingArraySetPointer(m_Slot.array, index, object);
    }
    m_Element.hasObjectHeader = true;
    m_Element.base = object;
    return m_Element;
}

void RunNestedArrayElements(const ScriptFieldCommand& command, ScriptTransferContext& context,
                            const ScriptArraySlot& slot, ScriptingClassPtr elementClass)
{
    const ScriptFieldCommand* first = context.cursor->next;
    // The cursor skips the owned commands before the test for an empty array. Otherwise the
    // caller's loop would run the element commands on the object that holds the array.
    context.cursor->next += command.ownedCount;
    if (slot.array == nullptr || slot.count <= 0)
        return;
    ScriptArrayElementIterator elements(slot, elementClass, context);
    for (int32_t i = 0; i < slot.count; ++i)
    {
        ScriptTransferContext& element = elements.PrepareElement(uint32_t(i));
        // Each element needs a new cursor, because the run before it has used its cursor up.
        ScriptFieldCommandCursor cursor{first, first, first + command.ownedCount, command.ownedCount,
                                        command.ownedCount};
        RunScriptFieldCommandRange(cursor, element);
    }
}

// For a struct at offset 24 of an object, base becomes object + 24 without a header. Its int field
// at offset 20 then lies at object + 24 + 20 - 16 = object + 28.
ScriptTransferContext GetNestedTransferContext(const ScriptFieldCommand& command,
                                               const ScriptTransferContext& context)
{
    ScriptTransferContext nested = context;
    nested.klass = command.info.fieldClass;
    if (command.info.transferTypeCode == kScriptTypeValueType)
    {
        nested.hasObjectHeader = false;
        nested.base = ScriptFieldAddress(context, command.info.offset);
    }
    else
    {
        nested.hasObjectHeader = true;
        nested.base = GetOrCreateFieldObject(command.info, context, true).object;
    }
    return nested;
}

void NestedClassCommandInPlace(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    RunOwnedScriptFieldCommands(command, context, GetNestedTransferContext(command, context));
}

void ReadArrayFieldCommand(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ScriptArrayFieldAccessor accessor(context, command.info);
    // The operation works on a copy of the context, so the slot does not leak into later commands.
    // The cursor pointer is shared by both, so moving past owned commands still takes effect in
    // the caller's loop.
    ScriptTransferContext elements = context;
    elements.slot = context.base != nullptr ? accessor.Get() : ScriptArraySlot();
    command.elementOperation(command, elements);
    // A count of 0 is a real, empty array and is stored; only -1 leaves the field as it was.
    if (elements.slot.count != -1)
        accessor.Set(elements.slot);
}
