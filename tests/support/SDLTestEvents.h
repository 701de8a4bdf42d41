#pragma once

#include <SDL.h>

// SDL events as a host window would take them, for the tests of what the
// window makes of them (include only where SDL is linked).
namespace sdltest
{
// A left-button press, release or drag (with the button held) at window pixels.
inline SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON(button);
    }
    else
    {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

inline SDL_Event Text(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    return e;
}

inline SDL_Event Key(SDL_Keycode key, Uint16 mod = 0, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
inline SDL_Event KeyUp(SDL_Keycode key)
{
    SDL_Event e = Key(key);
    e.type = SDL_KEYUP;
    return e;
}
} // namespace sdltest
