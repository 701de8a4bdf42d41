#pragma once
// What a control shows for each of its states: the tint colours (with their
// multiplier and fade time) and the animation trigger names.
#include "managed/engine/math/Color.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace TavroEngine::UI
{

// Copied whole into and out of a selectable.
struct TransitionColors
{
    Color get_normalColor() const { return normalColor; }
    void set_normalColor(Color value) { normalColor = value; }
    Color get_highlightedColor() const { return highlightedColor; }
    void set_highlightedColor(Color value) { highlightedColor = value; }
    Color get_pressedColor() const { return pressedColor; }
    void set_pressedColor(Color value) { pressedColor = value; }
    Color get_disabledColor() const { return disabledColor; }
    void set_disabledColor(Color value) { disabledColor = value; }
    float get_colourMultiplier() const { return colourMultiplier; }
    void set_colourMultiplier(float value) { colourMultiplier = value; }
    float get_fadeDuration() const { return fadeDuration; }
    void set_fadeDuration(float value) { fadeDuration = value; }

    // Each colour an exact multiple of 1/255.
    static TransitionColors StandardTransitionColors();

    // False for anything that is not a TransitionColors; the hash stays the
    // runtime's default one for value records.
    bool Equals(pravik::Object* other) const;
    bool Equals(const TransitionColors& other) const;
    static bool op_Equality(TransitionColors a, TransitionColors b) { return a.Equals(b); }
    static bool op_Inequality(TransitionColors a, TransitionColors b) { return !a.Equals(b); }

    Color normalColor;
    Color highlightedColor;
    Color pressedColor;
    Color disabledColor;
    float colourMultiplier; // 1 to 5
    float fadeDuration;     // seconds
};
PRAVIK_VALUE_TYPE(TransitionColors);

inline bool operator==(const TransitionColors& a, const TransitionColors& b)
{
    return a.Equals(b);
}

class TransitionTriggers final : public pravik::Object
{
    PRAVIK_OBJECT(TransitionTriggers, pravik::Object)
public:
    void Ctor();

    System::String* get_normalTrigger() { return normalTrigger; }
    void set_normalTrigger(System::String* value) { normalTrigger = value; }
    System::String* get_highlightedTrigger() { return highlightedTrigger; }
    void set_highlightedTrigger(System::String* value) { highlightedTrigger = value; }
    System::String* get_pressedTrigger() { return pressedTrigger; }
    void set_pressedTrigger(System::String* value) { pressedTrigger = value; }
    System::String* get_disabledTrigger() { return disabledTrigger; }
    void set_disabledTrigger(System::String* value) { disabledTrigger = value; }

    System::String* normalTrigger;
    System::String* highlightedTrigger;
    System::String* pressedTrigger;
    System::String* disabledTrigger;
};

} // namespace TavroEngine::UI
