#pragma once
// Destroying the engine objects the UI library makes itself (stencil
// materials and the like), at once or at the end of the frame depending on
// whether the game is running or being edited, so the same code serves both.
namespace TavroEngine
{
class Object;
}

namespace TavroEngine::UI
{

class UIObjectUtility
{
public:
    // While playing: a game object is taken from its parent at once, then
    // destroyed at the end of the frame. Otherwise destroyed at once.
    // Null or destroyed: nothing.
    static void SafeDestroy(Object* target);
    // In the editor at once, in a player at the end of the frame.
    static void SafeDestroyImmediate(Object* target);
};

} // namespace TavroEngine::UI
