#include "managed/engine/imgui/GUIUtility.h"

#include <cstring>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUILayoutUtility.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
Binding<int32_t(int32_t, FocusType)>
    s_GetControlID("TavroEngine.GUIUtility::GetControlID(System.Int32,TavroEngine.FocusType)");
Binding<int32_t(int32_t, FocusType, Rect&)> s_GetNextControlID2(
    "TavroEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,TavroEngine.FocusType,"
    "TavroEngine.Rect&)");
Binding<int32_t()> s_GetHotControl("TavroEngine.GUIUtility::Internal_GetHotControl()");
Binding<void(int32_t)> s_SetHotControl("TavroEngine.GUIUtility::Internal_SetHotControl(System.Int32)");
Binding<int32_t()> s_GetKeyboardControl("TavroEngine.GUIUtility::get_keyboardControl()");
Binding<void(int32_t)> s_SetKeyboardControl("TavroEngine.GUIUtility::set_keyboardControl(System.Int32)");
Binding<bool()> s_GetMouseUsed("TavroEngine.GUIUtility::get_mouseUsed()");
Binding<void(bool)> s_SetMouseUsed("TavroEngine.GUIUtility::set_mouseUsed(System.Boolean)");
Binding<void(bool)> s_SetTextFieldInput("TavroEngine.GUIUtility::set_textFieldInput(System.Boolean)");
Binding<System::String*()> s_GetCopyBuffer("TavroEngine.GUIUtility::get_systemCopyBuffer()");
Binding<void(System::String*)> s_SetCopyBuffer("TavroEngine.GUIUtility::set_systemCopyBuffer(System.String)");
Binding<float()> s_GetPixelsPerPoint("TavroEngine.GUIUtility::Internal_GetPixelsPerPoint()");
Binding<int32_t()> s_GetGUIDepth("TavroEngine.GUIUtility::Internal_GetGUIDepth()");
Binding<GUISkin*(int32_t)> s_GetDefaultSkin("TavroEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
Binding<void()> s_ExitGUI("TavroEngine.GUIUtility::Internal_ExitGUI()");

void ConstructGUIUtility()
{
    GUIUtility::s_SkinMode = 0;
    GUIUtility::s_PassInstanceID = 0;
    GUIUtility::s_ScreenPointOffset = Vector2(0.0f, 0.0f);
    GUIUtility::s_KeyboardFocusFlag = false;
}

void EnsureConstructed()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GUIUtility>());
}

constexpr auto kInstanceMethods = static_cast<System::Reflection::BindingFlags>(52);

pravik::FieldInfo kGUIUtilityFields[] = {
    PRAVIK_STATIC_FIELD(GUIUtility, s_SkinMode, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUIUtility, s_PassInstanceID, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUIUtility, s_ScreenPointOffset, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUIUtility, s_KeyboardFocusFlag, pravik::kFieldAssembly),
};
pravik::MethodInfo kGUIUtilityMethods[] = {
    PRAVIK_METHOD_AS("GetControlID", static_cast<int32_t (*)(FocusType)>(&GUIUtility::GetControlID),
                     kStaticMethod),
    PRAVIK_METHOD_AS("GetControlID", static_cast<int32_t (*)(int32_t, FocusType)>(&GUIUtility::GetControlID),
                     kStaticMethod),
    PRAVIK_METHOD_AS("GetControlID",
                     static_cast<int32_t (*)(int32_t, FocusType, Rect)>(&GUIUtility::GetControlID),
                     kStaticMethod),
    PRAVIK_METHOD(GUIUtility, INTERNAL_CALL_Internal_GetNextControlID2, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, get_hotControl, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, set_hotControl, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, Internal_GetHotControl, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, Internal_SetHotControl, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, get_keyboardControl, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, set_keyboardControl, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, get_mouseUsed, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, set_mouseUsed, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, set_textFieldInput, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, get_systemCopyBuffer, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, set_systemCopyBuffer, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, get_pixelsPerPoint, kStaticAccessor),
    PRAVIK_METHOD(GUIUtility, Internal_GetPixelsPerPoint, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, Internal_GetGUIDepth, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, RequireGUICallback, kStaticMethod),
    PRAVIK_METHOD(GUIUtility, BeginGUI, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, EndGUI, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, EndGUIFromException, kPrivateStatic),
    PRAVIK_METHOD(GUIUtility, Internal_ExitGUI, kPrivateStatic),
};
pravik::FieldInfo kGUITargetAttributeFields[] = {
    PRAVIK_FIELD(GUITargetAttribute, m_DisplayMask, pravik::kFieldAssembly),
};
pravik::MethodInfo kGUITargetAttributeMethods[] = {
    PRAVIK_CTOR(GUITargetAttribute, pravik::kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (GUITargetAttribute::*)(int32_t)>(&GUITargetAttribute::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(GUITargetAttribute, GetGUITargetAttrValue, kPrivateStatic),
};
pravik::MethodInfo kGUIExitExceptionMethods[] = {
    PRAVIK_CTOR(GUIExitException, pravik::kMethodPublic),
};
const pravik::EnumValue kFocusTypeNames[] = {{"Automatic", 0}, {"Keyboard", 1}, {"Passive", 2}};
} // namespace

PRAVIK_DEFINE_ENUM(FocusType, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "FocusType",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kFocusTypeNames});
PRAVIK_DEFINE_CLASS(GUIExitException, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "GUIExitException",
                                       .parent = &pravik::ClassOf<System::Exception>,
                                       .methods = kGUIExitExceptionMethods});
PRAVIK_DEFINE_CLASS(GUITargetAttribute, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "GUITargetAttribute",
                                         .parent = &pravik::ClassOf<System::Attribute>,
                                         .fields = kGUITargetAttributeFields,
                                         .methods = kGUITargetAttributeMethods});
PRAVIK_DEFINE_CLASS(GUIUtility, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "GUIUtility",
                                 .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                 .fields = kGUIUtilityFields,
                                 .methods = kGUIUtilityMethods,
                                 .staticConstructor = &ConstructGUIUtility});

int32_t GUIUtility::s_SkinMode = 0;
int32_t GUIUtility::s_PassInstanceID = 0;
Vector2 GUIUtility::s_ScreenPointOffset{};
bool GUIUtility::s_KeyboardFocusFlag = false;

int32_t GUITargetAttribute::GetGUITargetAttrValue(System::Type* klass, System::String* methodName)
{
    pravik::NotNull(klass);
    auto* methods = klass->GetMethods(kInstanceMethods);
    for (int32_t i = 0; i < methods->get_Length(); ++i)
    {
        System::Reflection::MethodBase* method = methods->Data()[i];
        if (!System::String::Equals(method->get_Name(), methodName))
            continue;
        for (const pravik::AttributeDecl& attribute : method->Method()->attributes)
        {
            if (attribute.klass() != pravik::ClassOf<GUITargetAttribute>())
                continue;
            return static_cast<GUITargetAttribute*>(attribute.create())->m_DisplayMask;
        }
        return -1;
    }
    return -1;
}

int32_t GUIUtility::GetControlID(FocusType focus)
{
    return GetControlID(0, focus);
}
int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    return s_GetControlID(hint, focus);
}
int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, position);
}
int32_t GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect& position)
{
    return s_GetNextControlID2(hint, focus, position);
}
int32_t GUIUtility::get_hotControl()
{
    return Internal_GetHotControl();
}
void GUIUtility::set_hotControl(int32_t value)
{
    Internal_SetHotControl(value);
}
int32_t GUIUtility::Internal_GetHotControl()
{
    return s_GetHotControl();
}
void GUIUtility::Internal_SetHotControl(int32_t value)
{
    s_SetHotControl(value);
}
int32_t GUIUtility::get_keyboardControl()
{
    return s_GetKeyboardControl();
}
void GUIUtility::set_keyboardControl(int32_t value)
{
    s_SetKeyboardControl(value);
}
bool GUIUtility::get_mouseUsed()
{
    return s_GetMouseUsed();
}
void GUIUtility::set_mouseUsed(bool value)
{
    s_SetMouseUsed(value);
}
void GUIUtility::set_textFieldInput(bool value)
{
    s_SetTextFieldInput(value);
}
System::String* GUIUtility::get_systemCopyBuffer()
{
    return s_GetCopyBuffer();
}
void GUIUtility::set_systemCopyBuffer(System::String* value)
{
    s_SetCopyBuffer(value);
}
float GUIUtility::get_pixelsPerPoint()
{
    return Internal_GetPixelsPerPoint();
}
float GUIUtility::Internal_GetPixelsPerPoint()
{
    return s_GetPixelsPerPoint();
}
int32_t GUIUtility::Internal_GetGUIDepth()
{
    return s_GetGUIDepth();
}
GUISkin* GUIUtility::GetDefaultSkin()
{
    EnsureConstructed();
    return Internal_GetDefaultSkin(s_SkinMode);
}
GUISkin* GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
{
    return s_GetDefaultSkin(skinMode);
}
void GUIUtility::Internal_ExitGUI()
{
    s_ExitGUI();
}

void GUIUtility::RequireGUICallback()
{
    if (Internal_GetGUIDepth() <= 0)
        pravik::ThrowArgument("You can only call GUI functions from inside OnGUI.");
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    EnsureConstructed();
    s_SkinMode = skinMode;
    s_PassInstanceID = instanceID;
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectLayoutState(instanceID, false);
        GUILayoutUtility::BeginLayout(instanceID);
    }
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    EnsureConstructed();
    pravik::TryFinally(
        [layoutType]
        {
            Event* current = Event::get_current();
            if (current != nullptr && current->get_type() == EventType::Layout)
            {
                if (layoutType == 1)
                    GUILayoutUtility::PerformLayout();
                else if (layoutType == 2)
                    GUILayoutUtility::PerformFullScreenLayout();
            }
            GUILayoutUtility::SelectLayoutState(s_PassInstanceID, false);
            GUIContent::ClearStaticCache();
        },
        [] { Internal_ExitGUI(); });
}

bool GUIUtility::EndGUIFromException(System::Exception* exception)
{
    if (exception == nullptr)
        return false;
    pravik::ClassInfo* exitClass = pravik::ClassOf<GUIExitException>();
    if (exception->GetClass() != exitClass)
    {
        exception = exception->get_InnerException();
        if (exception == nullptr || exception->GetClass() != exitClass)
            return false;
    }
    Internal_ExitGUI();
    return true;
}

} // namespace TavroEngine
