#pragma once
// Reaches fields and methods by name, public or not, searching the type
// first and then each base type in turn; the game-services feature calls
// the platform objects' hidden methods with one typed argument through it.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/MemberReflection.h"

namespace game
{

class ReflectionUtility final : public pravik::Object
{
    PRAVIK_OBJECT(ReflectionUtility, pravik::Object)
public:
    using BindingFlags = System::Reflection::BindingFlags;
    static constexpr BindingFlags kInstanceField = static_cast<BindingFlags>(52);
    static constexpr BindingFlags kStaticField = static_cast<BindingFlags>(56);
    static constexpr BindingFlags kInstanceMethod = static_cast<BindingFlags>(262196);
    static constexpr BindingFlags kStaticMethod = static_cast<BindingFlags>(262200);
    static constexpr BindingFlags kPublicInstanceField = static_cast<BindingFlags>(20);
    static constexpr BindingFlags kNonPublicInstanceField = static_cast<BindingFlags>(36);
    static constexpr const char* kMissingFieldFormat = "No field named {0} was found.";
    static constexpr const char* kNullTargetMessage = "A method cannot be invoked on no target.";

    static void SetFieldValue(pravik::Object* target, System::String* name, pravik::Object* value);
    static void SetFieldValue(pravik::Object* target, System::Type* type, System::String* name,
                              pravik::Object* value);
    static pravik::Object* GetStaticFieldValue(System::Type* type, System::String* name);
    // Quietly nothing when no type in the chain has the field.
    static void SetStaticFieldValue(System::Type* type, System::String* name, pravik::Object* value);
    // One argument of its own run-time type, or, for none, no argument.
    static pravik::Object* InvokeMethod(pravik::Object* target, System::String* name,
                                        pravik::Object* argument);
    static pravik::Object* InvokeMethod(pravik::Object* target, System::String* name,
                                        pravik::Array<pravik::Object*>* arguments,
                                        pravik::Array<System::Type*>* parameterTypes);
    // By name and parameter types, or by name alone when arguments is none.
    static pravik::Object* InvokeMethod(pravik::Object* target, System::Type* type, System::String* name,
                                        pravik::Array<pravik::Object*>* arguments,
                                        pravik::Array<System::Type*>* parameterTypes);
    static pravik::Object* InvokeStaticMethod(System::Type* type, System::String* name,
                                              pravik::Array<pravik::Object*>* arguments,
                                              pravik::Array<System::Type*>* parameterTypes);
    static System::Reflection::FieldInfo* FindField(System::Type* type, System::String* name, bool isPublic);
};

} // namespace game
