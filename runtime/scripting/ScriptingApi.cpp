#include "runtime/scripting/ScriptingApi.h"

#include <cstdio>
#include <cstring>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/UTF16String.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
char* FieldAddress(ScriptingObjectPtr object, int32_t offset)
{
    return reinterpret_cast<char*>(object) + offset;
}
} // namespace

// ---- managed engine objects ---------------------------------------------------

void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, void* pointer)
{
    std::memcpy(FieldAddress(object, kScriptingObjectCachedPtrOffset), &pointer, sizeof(pointer));
}

int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return 0;
    int32_t instanceID;
    std::memcpy(&instanceID, FieldAddress(object, kScriptingObjectInstanceIDOffset), sizeof(instanceID));
    return instanceID;
}

void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    std::memcpy(FieldAddress(object, kScriptingObjectInstanceIDOffset), &instanceID, sizeof(instanceID));
}

ScriptingObjectPtr ScriptingNewWrapperForClassID(int32_t classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const ObjectRegistry& registry = GetObjectRegistry();
    while (classID != 0)
    {
        if (ScriptingClassPtr klass = manager->ClassIDToScriptingClass(classID))
            return ScriptingNewObject(klass);
        classID = registry.BaseClassIDOf(classID);
    }
    return nullptr;
}

// ---- arrays -------------------------------------------------------------------

ScriptingArrayPtr ScriptingNewArray(ScriptingClassPtr elementClass, int32_t, uint32_t length)
{
    return pravik_array_new(ToPravik(elementClass), length);
}

ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, uint32_t rank)
{
    return FromPravik(pravik_array_class_get(ToPravik(elementClass), rank));
}

int32_t ScriptingArrayClassGetElementSize(ScriptingClassPtr arrayClass)
{
    return pravik_array_element_size(ToPravik(arrayClass));
}

// ---- strings ------------------------------------------------------------------

ScriptingStringPtr ScriptingNewString(const char* utf8)
{
    return pravik_string_new(utf8 != nullptr ? utf8 : "");
}

ScriptingStringPtr ScriptingNewStringFromBytes(const char* utf8, uint32_t byteLength)
{
    return pravik_string_new_len(utf8, byteLength);
}

EngineString ScriptingStringToStdString(ScriptingStringPtr string, bool replaceUnpaired)
{
    if (string == nullptr)
        return EngineString();
    int32_t length = pravik_string_length(string);
    if (length <= 0)
        return EngineString();
    const char16_t* chars = pravik_string_chars(string);
    // Names of messages, methods and objects are mostly ASCII, asked for
    // every send: a unit below 0x80 is its own byte.
    int32_t ascii = 0;
    while (ascii < length && chars[ascii] < 0x80)
        ++ascii;
    if (ascii == length)
    {
        EngineString result(size_t(length), '\0');
        for (int32_t i = 0; i < length; ++i)
            result[size_t(i)] = char(chars[i]);
        return result;
    }
    // Four bytes per unit cover every sequence a unit (or a pair) can need.
    uint64_t capacity = uint64_t(length) * 4;
    char* buffer = static_cast<char*>(TAVRO_MALLOC(kMemTempAlloc, capacity));
    int32_t byteLength = 0;
    ConvertUTF16toUTF8(chars, length, buffer, &byteLength, replaceUnpaired);
    EngineString result(buffer, size_t(byteLength));
    TAVRO_FREE(kMemTempAlloc, buffer);
    return result;
}

EngineString ScriptingStringToUTF8(ScriptingStringPtr const* reference)
{
    return ScriptingStringToStdString(*reference);
}

// ---- classes and types --------------------------------------------------------

ScriptingClassPtr ScriptingFindClass(const char*, const char* nameSpace, const char* name)
{
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        return manager->FindClass(nameSpace, name);
    return FromPravik(pravik_class_from_name(pravik_get_corlib(), nameSpace, name));
}

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return FromPravik(pravik_class_from_name(image, nameSpace, name));
}

ScriptingImagePtr ScriptingGetCorlib()
{
    return pravik_get_corlib();
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return pravik_class_get_image(ToPravik(klass));
}

const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass)
{
    return pravik_class_get_assemblyname(ToPravik(klass));
}

const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return pravik_class_get_name(ToPravik(klass));
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return pravik_class_get_namespace(ToPravik(klass));
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return FromPravik(pravik_class_get_parent(ToPravik(klass)));
}

ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass)
{
    return FromPravik(pravik_class_get_declaring_type(ToPravik(klass)));
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return pravik_class_get_type(ToPravik(klass));
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    return FromPravik(pravik_class_from_type(type));
}

ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return FromPravik(pravik_type_get_object(pravik_domain_get(), pravik_class_get_type(ToPravik(klass))));
}

ScriptingClassPtr ScriptingClassFromTypeObject(ScriptingObjectPtr typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    return FromPravik(pravik_class_from_system_type(ToPravik(typeObject)));
}

uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return pravik_class_get_flags(ToPravik(klass));
}

int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return pravik_class_instance_size(ToPravik(klass));
}

int32_t ScriptingClassArrayElementSize(ScriptingClassPtr klass)
{
    return pravik_class_array_element_size(ToPravik(klass));
}

ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass)
{
    return pravik_class_enum_basetype(ToPravik(klass));
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return pravik_class_is_valuetype(ToPravik(klass));
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return pravik_class_is_enum(ToPravik(klass));
}

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return pravik_class_is_abstract(ToPravik(klass));
}

bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return pravik_class_is_interface(ToPravik(klass));
}

bool ScriptingClassIsGeneric(ScriptingClassPtr klass)
{
    return pravik_class_is_generic(ToPravik(klass));
}

bool ScriptingClassIsInflated(ScriptingClassPtr klass)
{
    return pravik_class_is_inflated(ToPravik(klass));
}

bool ScriptingClassIsRuntimeGenerated(ScriptingClassPtr klass)
{
    return pravik_class_is_runtime_generated(ToPravik(klass));
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return pravik_class_is_subclass_of(ToPravik(klass), ToPravik(parent), true);
}

bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return pravik_class_has_parent(ToPravik(klass), ToPravik(parent));
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return pravik_class_has_attribute(ToPravik(klass), ToPravik(attributeClass));
}

void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out)
{
    void* iterator = nullptr;
    while (ScriptingFieldPtr field = pravik_class_get_fields(ToPravik(klass), &iterator))
        out.push_back(field);
}

ScriptingFieldPtr ScriptingClassGetFieldFromName(ScriptingClassPtr klass, const char* name)
{
    return pravik_class_get_field_from_name(ToPravik(klass), name);
}

void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out)
{
    void* iterator = nullptr;
    while (ScriptingMethodPtr method = pravik_class_get_methods(ToPravik(klass), &iterator))
        out.push_back(method);
}

bool ScriptingClassIsGenericList(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    return std::strcmp(ScriptingClassGetName(klass), "List`1") == 0 &&
           ScriptingClassGetImage(klass) == ScriptingGetCorlib();
}

ScriptingFieldPtr ScriptingListItemsField(ScriptingClassPtr klass)
{
    if (!ScriptingClassIsGenericList(klass))
        return nullptr;
    void* iterator = nullptr;
    pravik_class_get_fields(ToPravik(klass), &iterator);
    return pravik_class_get_fields(ToPravik(klass), &iterator);
}

int ScriptingTypeGetTypeCode(ScriptingTypePtr type)
{
    return pravik_type_get_type(type);
}

ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    return FromPravik(pravik_type_get_class_or_element_class(type));
}

char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    return pravik_type_get_name(type);
}

// ---- fields -------------------------------------------------------------------

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return pravik_field_get_name(field);
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return pravik_field_get_type(field);
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return FromPravik(pravik_field_get_parent(field));
}

uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    return pravik_field_get_flags(field);
}

uint32_t ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return pravik_field_get_offset(field);
}

bool ScriptingFieldHasAttribute(ScriptingClassPtr, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return pravik_field_has_attribute(field, ToPravik(attributeClass));
}

ScriptingObjectPtr ScriptingFieldGetAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return FromPravik(pravik_field_get_attribute(field, ToPravik(attributeClass)));
}

EngineString ScriptingUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    char* typeName = pravik_type_get_name(pravik_field_get_type(field));
    char text[1024];
    std::snprintf(text, sizeof(text), "Unsupported enum type '%s' used for field '%s' in class '%s'",
                  typeName != nullptr ? typeName : "", pravik_field_get_name(field),
                  pravik_class_get_name(pravik_field_get_parent(field)));
    pravik_free(typeName);
    return EngineString(text);
}

// ---- methods ------------------------------------------------------------------

namespace
{
bool PassesLookupFilter(ScriptingMethodPtr method, int flags)
{
    bool instance = pravik_method_is_instance(method);
    if ((flags & kScriptingMethodInstanceOnly) != 0 && !instance)
        return false;
    if ((flags & kScriptingMethodStaticOnly) != 0 && instance)
        return false;
    if ((flags & kScriptingMethodNoParameters) != 0 && pravik_method_get_param_count_api(method) != 0)
        return false;
    return true;
}
} // namespace

ScriptingMethodPtr ScriptingFindMethodWithFlags(ScriptingClassPtr klass, const char* name, int argCount,
                                                int flags)
{
    for (PravikClass* current = ToPravik(klass); current != nullptr;
         current = pravik_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (ScriptingMethodPtr method = pravik_class_get_methods(current, &iterator))
        {
            if (std::strcmp(pravik_method_get_name(method), name) != 0)
                continue;
            if (argCount != -1 && pravik_method_get_param_count_api(method) != argCount)
                continue;
            if (pravik_method_is_generic(method) && !pravik_method_is_inflated(method))
                continue;
            if (PassesLookupFilter(method, flags))
                return method;
        }
        if ((flags & kScriptingMethodNoBaseClasses) != 0)
            break;
    }
    return nullptr;
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return pravik_method_get_name(method);
}

ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method)
{
    return FromPravik(pravik_method_get_class(method));
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return pravik_method_get_return_type(method);
}

int ScriptingMethodGetParamCount(ScriptingMethodPtr method)
{
    return pravik_method_get_param_count_api(method);
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index)
{
    if (index < 0 || index >= pravik_method_get_param_count_api(method))
        return nullptr;
    return pravik_method_get_param(method, index);
}

bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return pravik_method_is_instance(method);
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return pravik_method_has_attribute(method, ToPravik(attributeClass));
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return pravik_object_get_virtual_method(ToPravik(object), method);
}

// ---- objects and calls --------------------------------------------------------

ScriptingObjectPtr ScriptingNewObject(ScriptingClassPtr klass)
{
    return FromPravik(pravik_object_new(ToPravik(klass)));
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return FromPravik(pravik_object_get_class(ToPravik(object)));
}

void ScriptingRunConstructor(ScriptingObjectPtr object)
{
    pravik_runtime_object_init_direct(ToPravik(object));
}

void ScriptingRunConstructorCatch(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    PravikObject* thrown = nullptr;
    pravik_runtime_object_init(ToPravik(object), &thrown);
    *exception = FromPravik(thrown);
}

void ScriptingRunDefaultConstructor(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingRunConstructorCatch(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

ScriptingObjectPtr ScriptingBoxValue(ScriptingClassPtr klass, const void* value)
{
    return FromPravik(pravik_value_box(ToPravik(klass), value));
}

void* ScriptingUnboxValue(ScriptingObjectPtr object)
{
    return pravik_object_unbox(ToPravik(object));
}

ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         void** arguments, ScriptingExceptionPtr* exception)
{
    PravikObject* thrown = nullptr;
    PravikObject* result = pravik_runtime_invoke(method, target, arguments, &thrown);
    *exception = FromPravik(thrown);
    return FromPravik(result);
}

// ---- GC handles and collection -------------------------------------------------

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object)
{
    return pravik_gchandle_new(ToPravik(object), true);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return handle != 0 ? FromPravik(pravik_gchandle_get_target(handle)) : nullptr;
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    if (handle != 0)
        pravik_gchandle_free(handle);
}

ScriptingObjectPtr ScriptingGetOrCreateHandleObject(ScriptingGCHandle* slot, ScriptingClassPtr klass)
{
    if (slot == nullptr)
        return nullptr;
    if (*slot != 0)
    {
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(*slot))
            return target;
        ScriptingGCHandleFree(*slot);
        *slot = 0;
    }
    ScriptingObjectPtr object = ScriptingNewObject(klass);
    if (object == nullptr)
        return nullptr;
    *slot = ScriptingGCHandleNew(object);
    ScriptingGCHandle* address = slot;
    std::memcpy(FieldAddress(object, 16), &address, sizeof(address));
    return object;
}

void ScriptingGCCollect()
{
    pravik_gc_collect();
}

PravikLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filterClass, int maxObjects,
                                            ScriptingLivenessReport report, void* userData,
                                            ScriptingLivenessHook endHook, ScriptingLivenessHook beginHook)
{
    return pravik_liveness_calculation_begin(ToPravik(filterClass), maxObjects, report, userData, endHook,
                                             beginHook);
}

void ScriptingLivenessFromStatics(PravikLivenessState* state)
{
    pravik_liveness_calculation_from_statics(state);
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, PravikLivenessState* state)
{
    pravik_liveness_calculation_from_root(ToPravik(root), state);
}

void ScriptingLivenessEnd(PravikLivenessState* state)
{
    pravik_liveness_calculation_end(state);
}

// ---- domain and threads -------------------------------------------------------

ScriptingDomainPtr ScriptingGetDomain()
{
    return pravik_domain_get();
}

ScriptingThreadPtr ScriptingCurrentThread()
{
    return pravik_thread_current();
}

ScriptingThreadPtr ScriptingAttachCurrentThread(ScriptingDomainPtr domain)
{
    return pravik_thread_attach(domain);
}

void ScriptingDetachThread(ScriptingThreadPtr thread)
{
    pravik_thread_detach(thread);
}
