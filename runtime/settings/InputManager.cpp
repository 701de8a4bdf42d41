/*
 * Turns key, mouse and joystick state into named axes. The setters record raw state,
 * UpdateInputAxes merges the joysticks and advances each axis by the frame's delta time, queries
 * by name read the results, and InputEndOfFrame drops what belongs to one frame. That order
 * matters: key edges cleared before the queries run would be missed. Several axes may share a
 * name; value queries take the one with the largest magnitude, and GetButtonDown accepts any key
 * axis among them.
 */
#include "runtime/settings/InputManager.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/settings/TimeManager.h"

namespace
{
void InitializeInputManagerClass()
{
    BuildKeyNameMap();
}

void CleanupInputManagerClass()
{
    FreeKeyNameMap();
}

// One row of the default axes; key names as stored.
struct DefaultAxis
{
    const char* name;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    int32_t type;
    int32_t axis;
};

// A name may fill several rows, each of which becomes its own axis. The rows must number
// kDefaultAxisCount: missing ones would be zero-filled, with a null name.
const DefaultAxis kDefaultAxes[InputManager::kDefaultAxisCount] = {
    {"Horizontal", "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0, 0},
    {"Vertical", "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0, 0},
    {"Fire1", "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire2", "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire3", "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Jump", "space", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Mouse X", "", "", "", "", 0, 0, 0.1f, false, false, 1, 0},
    {"Mouse Y", "", "", "", "", 0, 0, 0.1f, false, false, 1, 1},
    {"Mouse ScrollWheel", "", "", "", "", 0, 0, 0.1f, false, false, 1, 2},
    {"Horizontal", "", "", "", "", 0, 0.19f, 1, false, false, 2, 0},
    {"Vertical", "", "", "", "", 0, 0.19f, 1, false, true, 2, 1},
    {"Fire1", "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire2", "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire3", "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Jump", "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Submit", "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Submit", "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Cancel", "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
};

float CurrentDeltaTime()
{
    // Without a time manager the step is 0, so key axes stop ramping, while mouse and joystick
    // axes, which do not use it, work as usual.
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

bool NameMatches(const InputAxis& axis, uint32_t hash, const char* name)
{
    // The hash turns down other names cheaply and the compare settles a collision. An axis whose
    // m_Name changed without UpdateNameHash is not found.
    return axis.nameHash == hash && std::strcmp(axis.m_Name.c_str(), name) == 0;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(InputManager, &InitializeInputManagerClass, nullptr, &CleanupInputManagerClass)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputAxis::InputAxis(const char* name)
{
    SetName(name);
}

void InputAxis::SetName(const char* name)
{
    m_Name = name;
    UpdateNameHash();
}

void InputAxis::UpdateNameHash()
{
    nameHash = ComputeStringHash32(m_Name.c_str());
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // value is stored inverted, so it is turned back before the ramp and inverted again at the
    // end. With a positive key held and a step of 0.06, a stored -0.4 becomes 0.4, then 0.46, and
    // is stored as -0.46.
    if (invert)
        value = -value;
    switch (type)
    {
    case kJoystickAxis:
    {
        const float raw = input.GetJoystickAxis(joyNum, axis);
        // Sensitivity comes before the dead zone, so raising it also shrinks the stick travel that
        // reads as zero.
        const float v = sensitivity * raw;
        rawValue = raw;
        // Outside the dead zone the rest is stretched to start at 0 and still reach 1: with dead
        // 0.19, a v of 0.595 becomes 0.405 / 0.81 = 0.5.
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
        break;
    }
    case kMouseMovement:
    {
        const Vector4f& delta = input.GetMouseDelta();
        const float m = axis == 0 ? delta.x : axis == 1 ? delta.y : axis == 3 ? delta.z : delta.w;
        rawValue = m;
        // Neither clamped nor scaled by dt: a delta of 20 at sensitivity 0.1 gives 2.
        value = sensitivity * m;
        break;
    }
    case kKeyOrMouseButton:
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.0f;
        // With both directions held, value stays where it is and rawValue is 0; the break still
        // reaches the second inversion.
        if (positive && negative)
            break;
        if (positive)
        {
            // Snapping spends this update on getting to 0; the ramp starts with the next one.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                value += dt * sensitivity;
                // While value is still on the far side, gravity helps: from -0.5 with dt 0.02 and
                // both rates 3, it goes to -0.44 and then -0.38.
                if (value < 0.0f)
                    value += dt * gravity;
            }
            value = std::fmin(value, 1.0f);
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= dt * sensitivity;
                if (value > 0.0f)
                    value -= dt * gravity;
            }
            value = std::fmax(value, -1.0f);
            rawValue = -1.0f;
        }
        else if (gravity != 0.0f)
        {
            // Gravity 3 at dt 0.02 takes off 0.06 an update, and fmax and fmin stop at zero, so
            // 0.04 ends at 0 and not at -0.02. With gravity 0 this branch is skipped and value
            // stays after the key is released.
            const float step = dt * gravity;
            if (value > 0.0f)
                value = std::fmax(value - step, 0.0f);
            else if (value < 0.0f)
                value = std::fmin(value + step, 0.0f);
        }
        break;
    }
    default:
        return;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    AddDefaultAxes(m_Axes);
}

InputManager::~InputManager() = default;

void InputManager::AddDefaultAxes(AxisList& axes)
{
    for (const DefaultAxis& row : kDefaultAxes)
    {
        InputAxis axis(row.name);
        // An empty name gives code 0, whose bit SetKeyState does not set, so it stands for an
        // unused button.
        axis.positiveButton = KeyNameToCode(row.positive);
        axis.negativeButton = KeyNameToCode(row.negative);
        axis.altPositiveButton = KeyNameToCode(row.altPositive);
        axis.altNegativeButton = KeyNameToCode(row.altNegative);
        axis.gravity = row.gravity;
        axis.dead = row.dead;
        axis.sensitivity = row.sensitivity;
        axis.snap = row.snap;
        axis.invert = row.invert;
        axis.type = row.type;
        axis.axis = row.axis;
        axes.push_back(axis);
    }
}

void InputManager::Reset()
{
    Super::Reset();
    // AddDefaultAxes appends, so the old axes have to go first.
    m_Axes.clear();
    m_CompositionString.clear();
    AddDefaultAxes(m_Axes);
}

void InputManager::SetKeyState(int32_t code, bool pressed)
{
    // Code 0 is "no key"; beyond the table there is no bit to set (a name
    // that formats past the last joystick reads as code 0 too).
    if (code <= 0 || code >= kKeyCount)
        return;
    // The state before this call decides the edge: a repeated press of a held key sets no new down
    // bit, and releasing a key that was not held sets no up bit. A press and release within one
    // frame leaves both bits set and the key not held.
    const bool held = TestBit(m_KeysHeld, code);
    if (pressed)
    {
        if (!held)
            SetBit(m_KeysDown, code, true);
        SetBit(m_KeysHeld, code, true);
    }
    else
    {
        if (held)
            SetBit(m_KeysUp, code, true);
        SetBit(m_KeysHeld, code, false);
    }
}

void InputManager::SetJoystickAxis(int32_t row, int32_t column, float value)
{
    if (row < 0 || row >= kJoystickRows || column < 0 || column >= kJoystickColumns)
        return;
    m_JoystickAxes[row][column] = value;
}

float InputManager::GetJoystickAxis(int32_t row, int32_t column) const
{
    if (row < 0 || row >= kJoystickRows || column < 0 || column >= kJoystickColumns)
        return 0.0f;
    return m_JoystickAxes[row][column];
}

void InputManager::UpdateInputAxes()
{
    // Row 0 stands for all joysticks and is rebuilt before the axes, which may read it, are
    // updated. Left uncleared, it would keep the largest value of earlier frames. With -0.8 in row
    // 1 and 0.5 in row 2 it gets -0.8.
    for (float& value : m_JoystickAxes[0])
        value = 0.0f;
    for (int row = 1; row < kJoystickRows; ++row)
        for (int column = 0; column < kJoystickColumns; ++column)
            if (std::fabs(m_JoystickAxes[row][column]) > std::fabs(m_JoystickAxes[0][column]))
                m_JoystickAxes[0][column] = m_JoystickAxes[row][column];
    const float dt = CurrentDeltaTime();
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::InputEndOfFrame()
{
    // Only per-frame data goes; held keys and joystick positions last until a setter changes them.
    std::memset(m_KeysDown, 0, sizeof(m_KeysDown));
    std::memset(m_KeysUp, 0, sizeof(m_KeysUp));
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInputState()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // Held keys are dropped without an up bit, and a release that arrives later sets none either,
    // as SetKeyState then finds the key not held.
    std::memset(m_KeysHeld, 0, sizeof(m_KeysHeld));
    std::memset(m_KeysDown, 0, sizeof(m_KeysDown));
    std::memset(m_KeysUp, 0, sizeof(m_KeysUp));
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

template <class Pick> float InputManager::LargestMagnitude(const char* name, Pick pick) const
{
    if (name == nullptr)
        return 0.0f;
    const uint32_t hash = ComputeStringHash32(name);
    float best = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (!NameMatches(axis, hash, name))
            continue;
        const float value = pick(axis);
        // Compares magnitudes but keeps the sign, so 0.3 and -0.7 give -0.7. On a tie the earlier
        // axis stays. A name without an axis gives 0, like an axis at rest.
        if (std::fabs(value) > std::fabs(best))
            best = value;
    }
    return best;
}

float InputManager::GetAxis(const char* name) const
{
    return LargestMagnitude(name, [](const InputAxis& axis) { return axis.value; });
}

float InputManager::GetAxisRaw(const char* name) const
{
    return LargestMagnitude(name,
                            [](const InputAxis& axis) {
                                // Key axes skip the ramp here; mouse and joystick axes answer with
                                // value, so sensitivity and the dead zone still apply.
                                return axis.type == InputAxis::kKeyOrMouseButton ? axis.rawValue : axis.value;
                            });
}

bool InputManager::GetButtonDown(const char* name) const
{
    if (name == nullptr)
        return false;
    const uint32_t hash = ComputeStringHash32(name);
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != InputAxis::kKeyOrMouseButton || !NameMatches(axis, hash, name))
            continue;
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
            GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

bool InputManager::IsAnyKeyDown() const
{
    // Tests a whole word of keys at a time. A key held since an earlier frame does not count, as
    // InputEndOfFrame has cleared its down bit.
    for (uint32_t word : m_KeysDown)
        if (word != 0)
            return true;
    return false;
}

InputManager* GetInputManagerPtr()
{
    return dynamic_object_cast<InputManager>(GetManagerFromTable(kManagerInputManager));
}
