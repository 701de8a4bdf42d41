#pragma once
// A game assembly ("Tests.dll") of scripts, one per shape of serialized field,
// over the engine's own managed value types and handles.
#include <cstdint>

#include "managed/engine/animation/AnimationCurve.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/SerializationCallbackReceiver.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Gradient.h"
#include "managed/engine/math/LayerMask.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/RectOffset.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/List.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"

namespace FieldShapes
{
using TavroEngine::Bounds;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::LayerMask;
using TavroEngine::Matrix4x4;
using TavroEngine::Quaternion;
using TavroEngine::Rect;
using TavroEngine::RectOffset;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

enum class Mood : int32_t
{
    Calm,
    Angry,
};
PRAVIK_ENUM(Mood);
enum class Rank : uint8_t
{
    Low,
    High,
};
PRAVIK_ENUM(Rank);
// Neither 32-bit nor byte: no command, a message.
enum class Wide : int16_t
{
    Narrow,
};
PRAVIK_ENUM(Wide);

// A serializable struct, held in place.
struct Point
{
    int32_t x;
    float y;
};
PRAVIK_VALUE_TYPE(Point);

// A serializable class that hears of its transfers.
class Inner : public pravik::Object, public TavroEngine::ISerializationCallbackReceiver
{
    PRAVIK_OBJECT(Inner, pravik::Object)
public:
    void OnBeforeSerialize() override { ++m_Before; }
    void OnAfterDeserialize() override { ++m_After; }
    int32_t m_Value;
    System::String* m_Label;
    Point m_Point;
    int32_t m_Before; // not serialized
    int32_t m_After;  // not serialized
};

class Primitives : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Primitives, TavroEngine::PravikBehaviour)
public:
    bool m_Flag;
    bool m_Other;
    char16_t m_Letter;
    int8_t m_Small;
    uint8_t m_Byte;
    int16_t m_Short;
    uint16_t m_UShort;
    int32_t m_Int;
    uint32_t m_UInt;
    int64_t m_Long;
    uint64_t m_ULong;
    float m_Float;
    double m_Double;
    System::String* m_Text;
    Mood m_Mood;
    Rank m_Rank;
    Wide m_Wide;
};

class Values : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Values, TavroEngine::PravikBehaviour)
public:
    Vector2 m_V2;
    Vector3 m_V3;
    Vector4 m_V4;
    Rect m_Rect;
    Quaternion m_Rotation;
    Matrix4x4 m_Matrix;
    Bounds m_Bounds;
    Color m_Color;
    Color32 m_Color32;
    LayerMask m_Mask;
};

class Handles : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Handles, TavroEngine::PravikBehaviour)
public:
    TavroEngine::AnimationCurve* m_Curve;
    TavroEngine::Gradient* m_Gradient;
    RectOffset* m_Offset;
};

class Nested : public TavroEngine::PravikBehaviour, public TavroEngine::ISerializationCallbackReceiver
{
    PRAVIK_OBJECT(Nested, TavroEngine::PravikBehaviour)
public:
    void OnBeforeSerialize() override { ++m_Before; }
    void OnAfterDeserialize() override { ++m_After; }
    Point m_Point;
    Inner* m_Inner;
    TavroEngine::GameObject* m_Target;
    int32_t m_Before;
    int32_t m_After;
};

class Arrays : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Arrays, TavroEngine::PravikBehaviour)
public:
    pravik::Array<bool>* m_Flags;
    pravik::Array<int16_t>* m_Shorts;
    pravik::Array<int32_t>* m_Ints;
    pravik::Array<double>* m_Doubles;
    pravik::Array<System::String*>* m_Names;
    pravik::Array<Vector3>* m_Points;
    pravik::Array<Matrix4x4>* m_Matrices;
    pravik::Array<Mood>* m_Moods;
    System::Collections::Generic::List<System::String*>* m_Tags;
    System::Collections::Generic::List<int32_t>* m_Scores;
    pravik::Array<Inner*>* m_Inners;
    pravik::Array<Point>* m_Structs;
    pravik::Array<TavroEngine::Gradient*>* m_Gradients;
    pravik::Array<TavroEngine::AnimationCurve*>* m_Curves;
    pravik::Array<RectOffset*>* m_Offsets;
    pravik::Array<pravik::Array<int32_t>*>* m_Jagged; // no command
    System::Collections::Generic::List<TavroEngine::GameObject*>* m_Targets;
};

// Base-class fields come first; the base's private field needs its own attribute.
class FilterBase : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FilterBase, TavroEngine::PravikBehaviour)
public:
    int32_t m_BasePublic;
    int32_t m_BasePrivate;
};

class Filtered : public FilterBase
{
    PRAVIK_OBJECT(Filtered, FilterBase)
public:
    static int32_t s_Static;
    int32_t m_ReadOnly;
    int32_t m_NotSerialized;
    int32_t m_Private;
    int32_t m_Marked;
    System::MulticastDelegate* m_Event;
    Filtered* m_Self;
    int32_t m_Dotted;
    int32_t m_Public;
};

// Two serializable classes that hold each other: the depth limit ends the walk.
class LinkB;
class LinkA : public pravik::Object
{
    PRAVIK_OBJECT(LinkA, pravik::Object)
public:
    LinkB* m_Next;
    int32_t m_Depth;
};
class LinkB : public pravik::Object
{
    PRAVIK_OBJECT(LinkB, pravik::Object)
public:
    LinkA* m_Next;
    int32_t m_Depth;
};
class Chain : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Chain, TavroEngine::PravikBehaviour)
public:
    LinkA* m_Head;
};

// One script in two versions: what a stored level was written with, and what
// reads it now (a field removed, one renamed, retyped fields, one added).
class LayoutOld : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(LayoutOld, TavroEngine::PravikBehaviour)
public:
    int32_t m_Kept;
    int32_t m_Removed;
    int32_t m_OldName;
    int32_t m_Ratio;
    int32_t m_Label;
    int32_t m_Count;
    System::String* m_Word;
    int64_t m_Big;
    Vector3 m_Position;
    pravik::Array<int32_t>* m_Values;
    pravik::Array<int64_t>* m_Wide;
    Inner* m_Inner;
    pravik::Array<Inner*>* m_Inners;
    LayerMask m_Mask;
    Color32 m_Tint;
};
class LayoutNew : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(LayoutNew, TavroEngine::PravikBehaviour)
public:
    int32_t m_Kept;
    int32_t m_NewName;               // stored as m_OldName
    float m_Ratio;                   // was an int
    System::String* m_Label;         // was an int
    pravik::Array<int32_t>* m_Count; // was an int
    int32_t m_Word;                  // was a string
    int32_t m_Big;                   // was a 64-bit int: no converter
    Vector3 m_Position;
    pravik::Array<float>* m_Values; // was an int array
    pravik::Array<int32_t>* m_Wide; // was a 64-bit array
    Inner* m_Inner;
    pravik::Array<Inner*>* m_Inners;
    LayerMask m_Mask;
    Color32 m_Tint;
    int32_t m_Added;                                        // not stored
    System::Collections::Generic::List<int32_t>* m_Missing; // not stored
    pravik::Array<int32_t>* m_MissingArray;                 // not stored
};

// A stand-in for the GUI module's managed style: its constructor makes the
// native record, the serializer tells it when a read has filled it.
class StandInStyle : public pravik::Object
{
    PRAVIK_OBJECT(StandInStyle, pravik::Object)
public:
    void Ctor();
    void InternalOnAfterDeserialize() { ++m_AfterReads; }
    ::GUIStyle& Record() { return *static_cast<::GUIStyle*>(m_Ptr.m_value); }

    pravik::IntPtr m_Ptr;
    int32_t m_AfterReads;
};

class Styles : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Styles, TavroEngine::PravikBehaviour)
public:
    StandInStyle* m_Style;
    pravik::Array<StandInStyle*>* m_Styles;
    int32_t m_After;
};

// The GUI module as the style fields see it, installed while it lives.
class StandInGUIModule : public IIMGUI
{
public:
    StandInGUIModule() { SetIMGUIModule(this); }
    ~StandInGUIModule() override { SetIMGUIModule(nullptr); }
    ScriptingClassPtr GetGUIStyleClass() override;
};

} // namespace FieldShapes
