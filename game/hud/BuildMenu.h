#pragma once
// BuildMenu: the ring of build cards that opens over a tapped board tile,
// one card for every trap kind of the load-out that may stand there, and a
// sell option over a tile that holds a trap. While it is open the game runs
// in slow motion and the field camera glides to the tile. A directional
// kind replaces the ring with four arrows, or is built at once when only one
// side of the tile is open.
//
// It lives in screen space: each frame it puts itself where the tile shows,
// and feeds the ring's material its centre and radius. Its routines run on
// real frame time, so the slow motion it asks for does not slow it.
#include <cstdint>

#include "game/data/DataRepository.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Material;
class Transform;
} // namespace TavroEngine

namespace game
{

class BuildCard;
class FieldManager;
class GameFlowManager;
class SpriteFader;
class Tile;
class Trap;
class TrapActionButton;
class TrapInfo;
class px2dBaseSprite;

// One of the menu's animations on real frame time: a sine ease of a
// transform's scale or a sprite's alpha, or the pop-in of a part (a rise to
// an overshoot, then a short settle). Made once per animated part, so that
// opening and closing the menu again makes nothing new.
class MenuEase final : public pravik::Object
{
    PRAVIK_OBJECT(MenuEase, pravik::Object)
public:
    enum Phase : int32_t
    {
        kIdle = 0,
        kEasing = 1,
        kRising = 2,
        kSettling = 3,
    };

    void Ctor() {}
    // False once the ease has reached its end (the step that reaches it
    // writes the end value).
    bool Step(float dt);
    void Scale(TavroEngine::Transform* transform, float scale, float seconds);
    void Fade(px2dBaseSprite* sprite, float alpha, float seconds);
    // The first step of the rise is the frame's real time step (`frameStep`).
    void PopIn(TavroEngine::Transform* transform, float frameStep);
    void Stop() { phase = kIdle; }
    bool IsScaling() { return phase == kEasing && scaled != nullptr; }

    TavroEngine::Transform* scaled; // the eased transform, or null
    px2dBaseSprite* faded;          // the eased sprite, or null
    float from, to, seconds, elapsed;
    int32_t phase;
    // Set for an ease that alone scales its transform (a card's): it starts
    // again from the scale it last wrote or read instead of asking the
    // transform.
    bool soleScaler;
    TavroEngine::Transform* knownFor; // the transform of knownScale, or null
    float knownScale;
    // knownScale is the transform's scale on every axis, as it was written
    // (not only its x, as it was read): a sole scaler writes it no second time.
    bool knownUniform;

private:
    void Begin(TavroEngine::Transform* transform, px2dBaseSprite* sprite, float start, float end,
               float length);
    void Write(float value);
};

// The scale ease of the card ring: the first `count` cards of a list of
// transforms ease together to one end over one length, one step a frame
// for all of them, each from the scale it stood at. Only the menu scales
// its cards, so the ring keeps what it last wrote or read of each card's
// scale instead of asking the card again.
class CardRingEase final : public pravik::Object
{
    PRAVIK_OBJECT(CardRingEase, pravik::Object)
public:
    void Ctor() {}
    void Scale(System::Collections::Generic::List<TavroEngine::Transform*>* transforms, int32_t cards,
               float scale, float length)
    {
        // The same cards as share one scale: nothing to learn of them.
        if (transforms == knownOf && cards == sharedCount && cards > 0 && cards <= transforms->get_Count())
        {
            driven = transforms;
            count = cards;
            to = scale;
            seconds = length;
            elapsed = 0.0f;
            phase = MenuEase::kEasing;
            sharedStart = true;
            from = sharedScale;
            return;
        }
        ScaleLearning(transforms, cards, scale, length);
    }
    // False once the ease has reached its end (the step that reaches it
    // writes the end scale to every card).
    bool Step(float dt);
    void Stop() { phase = MenuEase::kIdle; }
    bool IsScaling() { return phase == MenuEase::kEasing; }
    // The scale card i started the last ease from.
    float From(int32_t card);

    System::Collections::Generic::List<TavroEngine::Transform*>* driven;
    int32_t count;
    float from, to, seconds, elapsed; // from: every card's start while sharedStart
    int32_t phase;
    bool sharedStart;
    pravik::Array<float>* starts; // each card's start otherwise
    // What the ring knows of its cards' scales: the first sharedCount
    // cards stand at sharedScale, each later one at known[i] (NaN: not
    // known, asked of the card).
    System::Collections::Generic::List<TavroEngine::Transform*>* knownOf;
    pravik::Array<float>* known;
    int32_t sharedCount;
    float sharedScale;

private:
    void ScaleLearning(System::Collections::Generic::List<TavroEngine::Transform*>* transforms, int32_t cards,
                       float scale, float length);
    float KnownScale(int32_t card);
    void Write(bool atEnd);
};

class BuildMenu : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(BuildMenu, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kNoTrap = 24;
    static constexpr int32_t kBarricade = 2;
    static constexpr int32_t kPressableCards = 6;
    static constexpr const char* kRingChild = "Ring";
    static constexpr const char* kCardNameFormat = "Choice_{0}";
    static constexpr const char* kCentreXProperty = "_CentreX";
    static constexpr const char* kCentreYProperty = "_CentreY";
    static constexpr const char* kRadiusProperty = "_Radius";
    static constexpr const char* kMenuSound = "build_menu";
    static constexpr const char* kClickSound = "button_click";
    static constexpr float kCloseDelay = 0.0666f;

    void Ctor();

    bool IsOpen() { return MenuObject()->get_activeSelf(); }
    void Open(Tile* tile, int32_t gold);
    void OpenDirectionPicker(Tile* tile, int32_t kind);
    void Close(bool restoreSpeed);
    void RefreshPrices(int32_t gold);
    void OnCardClicked(int32_t index);
    void PlaceWithDirection(int32_t direction);
    void OnSellClicked();
    // The kinds the menu would offer on the tile, in candidate order (empty
    // when the tile's class takes none).
    System::Collections::Generic::List<int32_t>* CollectKinds(Tile* tile);
    // Where card i of n sits on the ring: (r sin a, r cos a), a clockwise
    // from straight up, cards placed from the last to the first.
    static TavroEngine::Vector3 RingPosition(int32_t index, int32_t count);

    // The card and arrow buttons' handlers.
    void OnCard0Clicked() { OnCardClicked(0); }
    void OnCard1Clicked() { OnCardClicked(1); }
    void OnCard2Clicked() { OnCardClicked(2); }
    void OnCard3Clicked() { OnCardClicked(3); }
    void OnCard4Clicked() { OnCardClicked(4); }
    void OnCard5Clicked() { OnCardClicked(5); }
    void OnDirection0Clicked() { PlaceWithDirection(0); }
    void OnDirection1Clicked() { PlaceWithDirection(1); }
    void OnDirection2Clicked() { PlaceWithDirection(2); }
    void OnDirection3Clicked() { PlaceWithDirection(3); }

    // Engine messages. Each frame puts the menu where its tile shows, then
    // steps its animations and a pending close on real frame time.
    void Awake();
    void Update();
    void UpdateScreenPosition();

    pravik::Array<TavroEngine::GameObject*>* directionArrows; // by side 0-3
    TavroEngine::Transform* anchor;
    TavroEngine::GameObject* cardPrefab;
    TavroEngine::Transform* arrowRoot;
    TavroEngine::Transform* cardRoot;
    px2dBaseSprite* backdrop;
    px2dBaseSprite* ringSprite;
    SpriteFader* fader;
    float Depth;
    TrapActionButton* sellOption;
    System::Collections::Generic::List<int32_t>* offeredKinds;
    System::Collections::Generic::List<BuildCard*>* cards;
    Tile* tile;
    System::Collections::Generic::Dictionary<int32_t, bool>* FloorKinds;
    float CardScale;
    TavroEngine::Material* ringMaterial; // may be null
    int32_t PendingKind;
    // The animations: the cards' scale, the card ring's pop-in and shrink,
    // the arrows', the sell option's and the two fades.
    CardRingEase* cardScales;
    // Each card's object and transform, kept from its making.
    System::Collections::Generic::List<TavroEngine::GameObject*>* cardObjects;
    System::Collections::Generic::List<TavroEngine::Transform*>* cardTransforms;
    MenuEase* cardRootEase;
    MenuEase* arrowRootEase;
    MenuEase* sellEase;
    MenuEase* ringFade;
    MenuEase* backdropFade;
    // What the last tap's tile takes, before it replaces the offered kinds.
    System::Collections::Generic::List<int32_t>* collectedKinds;
    // The records of the collected and of the offered kinds, in their order.
    System::Collections::Generic::List<TrapInfo*>* collectedInfos;
    System::Collections::Generic::List<TrapInfo*>* offeredInfos;
    bool closePending;
    float closeWaited;
    // The ring positions of the last count laid out (the array may be
    // longer: it grows to the most cards shown).
    pravik::Array<TavroEngine::Vector3>* ringPositions;
    int32_t ringCount;
    // FloorKinds as bits for kinds 0-31 (listed, stands on floor), and the
    // table and change count they were read from.
    System::Collections::Generic::Dictionary<int32_t, bool>* floorBitsOf;
    int32_t floorBitsVersion;
    int32_t floorListedBits;
    int32_t floorStandBits;
    // The arrows array all hidden by HideArrows and not shown since.
    pravik::Array<TavroEngine::GameObject*>* arrowsHiddenOf;
    bool arrowsHidden;
    // The last layout's count of cards shown, and of cards there were
    // (-1 while unknown): it showed and placed the first, hid the rest.
    int32_t laidOutCount;
    int32_t laidOutCards;
    // The sell option the parts are of, and whether it is shown as the menu
    // last set it (while sellShownKnown).
    TrapActionButton* sellPartsOf;
    TavroEngine::GameObject* sellObject;
    TavroEngine::Transform* sellTransform;
    bool sellShown;
    bool sellShownKnown;
    // The menu's own game object, looked up once: a component keeps its
    // object for life.
    TavroEngine::GameObject* menuObject;
    // The fader the last opening scaled, and to which zoom.
    SpriteFader* faderScaled;
    float faderZoom;
    // The anchor the menu last placed, and where.
    TavroEngine::Transform* anchorPlaced;
    TavroEngine::Vector3 anchorAt;

private:
    // The inline members are defined in BuildMenu.cpp and built into its
    // calls of them; nothing else calls them.
    inline void PlaceAnchor(TavroEngine::Vector3 at);
    TavroEngine::GameObject* MenuObject()
    {
        if (menuObject == nullptr)
            menuObject = get_gameObject();
        return menuObject;
    }
    // Everything a collection read that can change what it finds, so that
    // an opening over which none of it changed keeps the kinds it found.
    // Native, not a field: a copy of the menu starts without it and collects
    // afresh.
    struct CollectionInputs
    {
        static constexpr int32_t kMostCandidates = 32;
        static constexpr uint8_t kUnread = 0xff;
        static constexpr uint8_t kDirection = 1, kPositionInput = 2, kPasses = 4;
        bool valid;
        bool offered; // the offered kinds are this collection's
        // The globals' class constructor had run through when it was read:
        // it never runs again, so it need not be asked for again.
        bool globalsConstructed;
        Tile* tile;
        Trap* trap; // the tile's trap while it lived, else null
        int32_t tileType, row, col;
        FieldManager* board;
        pravik::Object* loadout; // the load-out in use, and its change count
        int32_t loadoutVersion;
        // What picks the load-out in use: the player's unlocks, their two
        // lists, and their modes with its change count.
        pravik::Object* unlocks;
        pravik::Object* plainLoadout;
        pravik::Object* limitedLoadout;
        pravik::Object* modes;
        int32_t modesVersion;
        GameFlowManager* flow; // null when it was not live
        int32_t freeBarricades;
        bool locks;
        pravik::Object* floorTable; // read as bits by RefreshFloorBits
        int32_t floorVersion;
        pravik::Object* table; // the game data's trap records, and their change count
        int32_t tableVersion;
        // Each candidate's record as the collection looked it up (null when
        // absent), what it read of it (kUnread: nothing), and its gate; the
        // two traits it read also apart, as the record holds them.
        int32_t candidates;
        TrapInfo* infos[kMostCandidates];
        pravik::Object* conditions[kMostCandidates];
        uint8_t traits[kMostCandidates];
        bool directions[kMostCandidates];
        bool positionInputs[kMostCandidates];
        uint64_t recordWrites; // TrapRecordWrites::s_Writes when the records were last seen so
        // A wall or trap tile's eight neighbours, the grid that held them
        // (and the three rows about the tile), and what of each the
        // neighbour rules read: walkable, pit, gate and its type.
        struct Near
        {
            Tile* tile;
            bool walkable, isPit, hasGate;
            int32_t type;
        };
        bool neighbourhood;
        pravik::Object* grid;
        int32_t gridVersion, rows, columns;
        pravik::Object* lines[3];
        int32_t lineVersions[3];
        Near near[8];
        uint64_t tileWrites; // TileTraitWrites::s_Writes when the neighbours were last seen so
    };
    // What the last opening's collection read.
    CollectionInputs collectedFrom;
    // What the last layout of the cards left: the offered lists and the
    // cards as it saw them, the tile, each card's change count and price,
    // and the band of gold that colours every price as it did. Native, not
    // a field, like the collection's.
    struct LayoutInputs
    {
        static constexpr int32_t kMostCards = 32;
        bool valid;
        int32_t count;
        Tile* tile;
        pravik::Object* kinds;
        int32_t kindsVersion;
        pravik::Object* infos;
        int32_t infosVersion;
        pravik::Object* cards;
        int32_t cardsVersion;
        uint64_t cardChanges;        // BuildCard::s_ShownChanges when the cards were last seen as laid out
        uint64_t recordWrites;       // TrapRecordWrites::s_Writes when the kinds' records were last seen so
        int32_t goldFrom, goldBelow; // gold in [goldFrom, goldBelow)
        int32_t stamps[kMostCards];
        int32_t prices[kMostCards];
        // What the last check of these prices saw.
        DataRepository::RememberedPricesSeen pricesSeen;
    };
    LayoutInputs laidOutFrom;
    // Whether laying the offered cards out now, for the gold, would leave
    // every card as the last layout did.
    inline bool LayoutStillHolds(int32_t gold);

    // keptInfos (or null) gets each kept kind's record; read (or null)
    // what the collection read, valid only where it can be checked again.
    void CollectKindsInto(System::Collections::Generic::List<int32_t>* kept,
                          System::Collections::Generic::List<TrapInfo*>* keptInfos, Tile* tile,
                          CollectionInputs* read = nullptr);
    // Whether a collection on the tile now would read what `read` holds.
    // A record check that finds every candidate as it was read takes the
    // records' write count of now.
    inline bool CollectionStillHolds(CollectionInputs& read, Tile* tile);
    static void ReadNeighbourhood(CollectionInputs& read, FieldManager* board, int32_t row, int32_t col);
    static inline bool NeighbourhoodStillHolds(CollectionInputs& read, FieldManager* board);
    void RefreshFloorBits();
    bool IsFloorKind(int32_t kind, bool& floor);
    // laidOut: the count of cards the last layout showed, its cards as it
    // left them; -1 when unknown.
    inline void LayOutRing(int32_t gold, int32_t laidOut);
    // The cards' part of it: each card shown, placed and showing its kind.
    void LayOutCards(int32_t gold, int32_t laidOut, int32_t shown);
    inline void HideCards();
    inline void HideArrows();
    void ShowDirectionArrows();
    void StartScale(MenuEase* ease, TavroEngine::Transform* target, float scale, float seconds);
    // The sell option's object and transform, read once for the option.
    void KeepSellParts();
    void ShowSellOption(bool shown);
    void StartFade(MenuEase* ease, px2dBaseSprite* sprite, float alpha, float seconds);
    inline void StopEases();
    void StepEases(float dt);
    void FinishClose();
    // The tutorial's card steps, once a card or part has grown or shrunk.
    void OnScaleDone();
    bool PassesProgression(pravik::Object* condition);
    void Place(int32_t direction);
    static float CameraZoom();
};

} // namespace game
