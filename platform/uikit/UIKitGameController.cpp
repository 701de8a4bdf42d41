/*
 * Keeps one process-wide list of heap-allocated controllers and one flag that decides whether the
 * framework can be found. A caller loads the bundle, looks up the class by name and reads its
 * list, while the other side connects controllers and moves their elements. The list owns the
 * controllers, so a pointer taken from it ends with a disconnect or a reset.
 */
#include "platform/uikit/UIKitGameController.h"

#include <algorithm>
#include <cstring>

const char* const kUIKitGameControllerFrameworkPath = "/System/Library/Frameworks/GameController.framework";

struct UIKitControllerClass
{
    std::vector<UIKitGameController*> controllers;
};

namespace
{
bool g_FrameworkInstalled = true;

UIKitControllerClass& ControllerClass()
{
    static UIKitControllerClass controllerClass;
    return controllerClass;
}
} // namespace

bool UIKitLoadBundle(const char* path)
{
    return path != nullptr && std::strcmp(path, kUIKitGameControllerFrameworkPath) == 0 &&
           g_FrameworkInstalled;
}

void UIKitSetGameControllerFrameworkInstalled(bool installed)
{
    g_FrameworkInstalled = installed;
}

void UIKitGameController::SetElement(Element element, float value)
{
    const int index = int(element);
    // kPause is 16, equal to kElementCount, so it has no slot and is dropped here; PressPause
    // carries it instead.
    if (index < 0 || index >= kElementCount)
        return;
    m_Elements[index].value = value;
    // A stick at -0.5 counts as pressed too.
    m_Elements[index].pressed = value != 0.0f;
}

void UIKitGameController::PressPause()
{
    if (m_PauseHandler)
        m_PauseHandler(this);
}

UIKitControllerClass* UIKitLookUpControllerClass(const char* name)
{
    if (!g_FrameworkInstalled || name == nullptr || std::strcmp(name, "GCController") != 0)
        return nullptr;
    return &ControllerClass();
}

const std::vector<UIKitGameController*>&
UIKitControllerClassControllers(UIKitControllerClass* controllerClass)
{
    // The result is a reference, so the empty list has to outlive the call.
    static const std::vector<UIKitGameController*> none;
    return controllerClass != nullptr ? controllerClass->controllers : none;
}

UIKitGameController* UIKitConnectGameController()
{
    UIKitGameController* controller = new UIKitGameController();
    ControllerClass().controllers.push_back(controller);
    return controller;
}

void UIKitDisconnectGameController(UIKitGameController* controller)
{
    std::vector<UIKitGameController*>& controllers = ControllerClass().controllers;
    auto found = std::find(controllers.begin(), controllers.end(), controller);
    // A pointer that is not listed, null included, is left alone.
    if (found == controllers.end())
        return;
    controllers.erase(found);
    delete controller;
}

void UIKitResetGameControllers()
{
    for (UIKitGameController* controller : ControllerClass().controllers)
        delete controller;
    ControllerClass().controllers.clear();
    g_FrameworkInstalled = true;
}
