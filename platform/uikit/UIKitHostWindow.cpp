#include "platform/uikit/UIKitHostWindow.h"

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/uikit/UIKitHostInput.h"
#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitReport.h"
#include "platform/uikit/UIKitScreen.h"

namespace
{
SDL_Window* g_Window = nullptr;
bool g_Closed = false;
// The frame turned top row first, as the window surface wants it.
std::vector<uint8_t> g_Rows;
// The device's input from the window, and the controllers opened for it by
// their instance IDs.
UIKitHostInputState g_Input;
std::vector<UIKitScriptEvent> g_Queued;
std::map<SDL_JoystickID, SDL_GameController*> g_Controllers;
bool g_ControllersStarted = false;

void CloseControllers()
{
    for (auto& [id, controller] : g_Controllers)
        SDL_GameControllerClose(controller);
    g_Controllers.clear();
    if (g_ControllersStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_ControllersStarted = false;
}

// An added controller is opened so that its events come; its event then
// names it by instance ID, as the others do. False when it cannot be opened.
bool OpenAddedController(SDL_Event& event)
{
    SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
    if (controller == nullptr)
        return false;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (g_Controllers.count(id) != 0)
    {
        // SDL reports controllers present at start-up as added too.
        SDL_GameControllerClose(controller);
        return false;
    }
    g_Controllers[id] = controller;
    event.cdevice.which = id;
    return true;
}

void ForgetRemovedController(const SDL_Event& event)
{
    auto found = g_Controllers.find(event.cdevice.which);
    if (found == g_Controllers.end())
        return;
    SDL_GameControllerClose(found->second);
    g_Controllers.erase(found);
}
} // namespace

bool UIKitHostWindowOpen(int32_t width, int32_t height, const char* title)
{
    if (g_Window != nullptr)
        return true;
    if (width <= 0 || height <= 0)
    {
        UIKitReport("Host window: no window of %d x %d pixels", int(width), int(height));
        return false;
    }
    // The frames arrive as pixels and are copied into the window's surface.
    // SDL would otherwise back that surface with a GL context of its own,
    // which on X collides with the engine's context at the first frame shown
    // (BadAccess on glXMakeCurrent): the window asks for a plain surface,
    // over whatever the environment says.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        UIKitReport("Host window: no display (%s)", SDL_GetError());
        return false;
    }
    g_Window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_UNDEFINED,
                                SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN);
    if (g_Window == nullptr)
    {
        UIKitReport("Host window: the window could not be made (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    g_Closed = false;
    g_Input = UIKitHostInputState();
    g_Input.pointsPerPixel = UIKitMainScreen()->width / double(width);
    // Without the controller subsystem the window still takes the mouse and the keys.
    g_ControllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return true;
}

bool UIKitHostWindowIsOpen()
{
    return g_Window != nullptr;
}

void UIKitHostWindowClose()
{
    if (g_Window == nullptr)
        return;
    CloseControllers();
    g_Queued.clear();
    SDL_DestroyWindow(g_Window);
    g_Window = nullptr;
    g_Rows.clear();
    g_Rows.shrink_to_fit();
    g_Closed = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void UIKitHostWindowShow(const uint8_t* rgba, int32_t width, int32_t height)
{
    if (g_Window == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(g_Window);
    if (target == nullptr)
        return;
    const size_t stride = size_t(width) * 4;
    g_Rows.resize(stride * size_t(height));
    for (int32_t row = 0; row < height; ++row)
        SDL_memcpy(g_Rows.data() + size_t(row) * stride, rgba + size_t(height - 1 - row) * stride, stride);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(g_Rows.data(), width, height, 32, int(stride),
                                                            SDL_PIXELFORMAT_ABGR8888);
    if (frame == nullptr)
        return;
    // The window's own surface may differ in format and size: the blit converts and stretches.
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    if (frame->w == target->w && frame->h == target->h)
        SDL_BlitSurface(frame, nullptr, target, nullptr);
    else
        SDL_BlitScaled(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(g_Window);
}

bool UIKitHostWindowPump()
{
    if (g_Window == nullptr)
        return !g_Closed;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            g_Closed = true;
        if (event.type == SDL_CONTROLLERDEVICEADDED && !OpenAddedController(event))
            continue;
        UIKitScriptEvent input;
        g_Input.keyboardShown = UIKitKeyboardIsVisible();
        if (UIKitTranslateHostEvent(event, g_Input, input))
            g_Queued.push_back(std::move(input));
        if (event.type == SDL_CONTROLLERDEVICEREMOVED)
            ForgetRemovedController(event);
    }
    return !g_Closed;
}

void UIKitHostWindowTakeInput(std::vector<UIKitScriptEvent>& events)
{
    events.insert(events.end(), std::make_move_iterator(g_Queued.begin()),
                  std::make_move_iterator(g_Queued.end()));
    g_Queued.clear();
}

bool UIKitHostWindowPixel(int32_t x, int32_t y, uint32_t* rgba)
{
    if (g_Window == nullptr || rgba == nullptr)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(g_Window);
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return false;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
    uint32_t value = 0;
    SDL_memcpy(&value, row + size_t(x) * surface->format->BytesPerPixel,
               size_t(surface->format->BytesPerPixel) < sizeof(value) ? surface->format->BytesPerPixel
                                                                      : sizeof(value));
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    uint8_t r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    *rgba = (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
    return true;
}
