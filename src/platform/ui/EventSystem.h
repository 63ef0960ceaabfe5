#pragma once

#include <map>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

class GameObject;
class Graphic;

// Turns pointer input into events on the UI: one per scene, on an object of
// its own. Disabling it (SetEnabled(false), or deactivating its object)
// stops all pointer input; pointers it was tracking get their exit (and a
// pointer-up and end-drag where one was pressed or dragging) and are
// forgotten. Main thread only.
//
// The back ends call the static entry points during the input stage of the
// frame, first BeginFrame(), then the frame's events in order:
//
//   BeginFrame()               clears the back key's per-frame state
//   PointerDown(id, px)        mouse button or finger down
//   PointerMove(id, px)        mouse motion (pressed or not), finger motion
//   PointerUp(id, px)          mouse button or finger up
//   Wheel(px, notches)         mouse wheel over px
//   BackKey(down)              Escape / the Android back key
//   BackKeyBetweenFrames(down) the same, arrived between two frames
//
// Pointer ids: the mouse is PointerEventData::MOUSE (−1); fingers are 0, 1,
// 2… in the order they went down (the back end maps its finger ids). Screen
// points are pixels, x right, y down. Pointer events reach the event system
// that is current (the first active one); without one they are dropped.
//
// Raycast: the topmost graphic under the point (the last in drawing order,
// see Canvas) for which Graphic::Raycast holds. Events go to the components
// implementing the handler interface (EventHandlers.h) on the nearest object
// that has one, from the hit object up through its ancestors; all such
// components of that object receive it. Enter and exit go to every object
// on the way: when the pointer moves from A to B, objects from A up to (not
// including) the nearest common ancestor get exit, nearest first, and then
// objects from B up to it get enter, nearest first.
//
//   event         when
//   enter/exit    the object under a pointer changes; a finger enters at
//                 its down and exits at its up; the mouse hovers
//   down          pointer down: to the down handler (or, without one, the
//                 click handler) above the hit, which becomes the press
//   init drag     pointer down: to the drag handler above the hit
//   begin drag    first move farther than dragThreshold px from the press
//                 (at once if the data's useDragThreshold was cleared);
//                 the press then gets its up and loses it unless it is the
//                 drag target itself; no click follows a drag
//   drag          every move while dragging
//   up            pointer up, to the press
//   click         pointer up over an object whose click handler is the
//                 press, with no drag in between
//   end drag      pointer up after a drag
//   scroll        Wheel, to the scroll handler above the hit
//
// The back key is not pointer input: BackKeyDown() / BackKeyUp() are true
// in the frame the key went down / up (from its BackKey call until the next
// BeginFrame or frame), whether or not an event system exists or is enabled.
// Repeats of a held key count once. A full-screen overlay that owns the
// key while it is shown (an ad, as a native full-screen activity would)
// installs a taker: called as the key goes down, it returns true when it used
// the press, and then the game does not see that press.
class EventSystem : public Component {
  public:
    static constexpr float DEFAULT_DRAG_THRESHOLD = 10.0f;

    // Pixels a pressed pointer travels before a drag begins.
    float dragThreshold = DEFAULT_DRAG_THRESHOLD;

    EventSystem();
    EventSystem(const EventSystem& other);
    ~EventSystem() override;

    // The first active and enabled event system, or nullptr.
    static EventSystem* current();

    static void BeginFrame();
    static void PointerDown(int pointerId, Vec2 screenPoint);
    static void PointerMove(int pointerId, Vec2 screenPoint);
    static void PointerUp(int pointerId, Vec2 screenPoint);
    static void Wheel(Vec2 screenPoint, Vec2 notches);
    static void BackKey(bool down);
    // As BackKey, for a key that arrived after a frame ended and before the
    // next began (a back end waiting on input): the next frame sees it.
    static void BackKeyBetweenFrames(bool down);

    static bool BackKeyDown();
    static bool BackKeyUp();
    static bool BackKeyHeld();
    // nullptr: no taker.
    static void SetBackKeyTaker(bool (*taker)());

    // The topmost graphic that a pointer at `screenPoint` hits, or nullptr.
    static Graphic* Raycast(Vec2 screenPoint);

    // The object pointer `pointerId` is over (its last raycast hit), or nullptr.
    GameObject* HoveredObject(int pointerId);

    // Back to the start of the run: forgets the back key state and its
    // taker (for tests and fresh runs).
    static void ResetRunState();

  protected:
    void OnDeactivate() override;

  private:
    static void BackKeyIn(long frame, bool down);
    struct Pointer {
        PointerEventData data;
        // The objects the pointer is inside: the hit and its ancestors.
        std::vector<GameObject*> hovered;
    };

    void Down(int pointerId, Vec2 screenPoint);
    void Move(int pointerId, Vec2 screenPoint);
    void Up(int pointerId, Vec2 screenPoint);
    void Scroll(Vec2 screenPoint, Vec2 notches);

    Pointer& PointerFor(int pointerId, Vec2 screenPoint);
    void EnterExit(Pointer& pointer, GameObject* newTarget);
    void Release(Pointer& pointer, GameObject* hit);
    // Forgets references to objects that no longer exist (destroys run at
    // the end of a frame, between two inputs).
    void DropDeadObjects();

    std::map<int, Pointer> _pointers;
};

}  // namespace platform
