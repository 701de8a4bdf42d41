#include "platform/uikit/UIKitScreen.h"

#include <algorithm>

#include "platform/uikit/UIKitNotificationCenter.h"

const char* const kUIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kUIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
struct Screens
{
    UIKitScreen main;
    std::vector<UIKitScreen*> all;

    Screens() { Reset(); }
    void Reset()
    {
        for (UIKitScreen* screen : all)
        {
            if (screen != &main)
                delete screen;
        }
        main = UIKitScreen();
        main.width = 320.0;
        main.height = 480.0;
        all.assign(1, &main);
    }
};

Screens& GetScreens()
{
    static Screens screens;
    return screens;
}
} // namespace

UIKitScreen* UIKitMainScreen()
{
    return &GetScreens().main;
}

const std::vector<UIKitScreen*>& UIKitScreens()
{
    return GetScreens().all;
}

void UIKitSetMainScreen(double width, double height, float scale)
{
    UIKitScreen& main = GetScreens().main;
    main.width = width;
    main.height = height;
    main.scale = scale;
    main.nativeScale = scale;
}

UIKitScreen* UIKitConnectScreen(double width, double height, float scale)
{
    UIKitScreen* screen = new UIKitScreen;
    screen->width = width;
    screen->height = height;
    screen->scale = screen->nativeScale = scale;
    GetScreens().all.push_back(screen);
    UIKitNotificationCenter::Default().Post(kUIScreenDidConnectNotification, screen);
    return screen;
}

void UIKitDisconnectScreen(UIKitScreen* screen)
{
    Screens& screens = GetScreens();
    if (screen == &screens.main)
        return;
    auto found = std::find(screens.all.begin(), screens.all.end(), screen);
    if (found == screens.all.end())
        return;
    screens.all.erase(found);
    UIKitNotificationCenter::Default().Post(kUIScreenDidDisconnectNotification, screen);
    delete screen;
}

void UIKitResetScreens()
{
    GetScreens().Reset();
}
