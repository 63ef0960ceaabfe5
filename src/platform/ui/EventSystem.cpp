/*
 * Pointer input reaches UI components in three steps: a raycast finds the object hit, a search
 * upward finds the nearest object with a fitting active handler, and its handlers are called. The
 * static entry points forward to the current system, which keeps one record per pointer id between
 * calls. Down stores the press and drag targets there, Move may turn the press into a drag,
 * Release ends both, and EnterExit keeps the hover chain. The records hold plain object pointers,
 * so stale ones are dropped before use. The back key runs apart, on file-level state.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <unordered_set>

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {

// Systems in order of construction, which decides which one current() finds first. A
// function-local static exists from its first use, so a constructor can register at any time.
std::vector<EventSystem*>& AllSystems() {
    static std::vector<EventSystem*> all;
    return all;
}

struct BackKeyState {
    bool held = false;
    bool down = false;
    bool up = false;
    long downFrame = -1;
    long upFrame = -1;
};

BackKeyState backKey;
bool (*backKeyTaker)() = nullptr;

// The active components of `object` implementing H.
template <class H>
std::vector<H*> HandlersOn(const GameObject& object) {
    std::vector<H*> found;
    for (H* h : object.GetComponents<H>()) {
        // The handler interfaces do not derive from Component, so the cast goes across to the
        // component's other base. A handler that is no Component is left out.
        const auto* c = dynamic_cast<const Component*>(h);
        if (c && c->isActiveAndEnabled()) found.push_back(h);
    }
    return found;
}

// The nearest object from `start` up that has an active H, or nullptr.
template <class H>
GameObject* HandlerTarget(GameObject* start) {
    // A null start gives nullptr, so callers can pass a raycast miss straight in.
    for (GameObject* o = start; o; o = o->parent()) {
        if (!HandlersOn<H>(*o).empty()) return o;
    }
    return nullptr;
}

// Calls `call` on every active H of `target`; false when there was none.
template <class H, class F>
bool Execute(GameObject* target, F&& call) {
    if (!target) return false;
    // The list is complete before the first call, so a handler that adds or disables components
    // does not change who gets this event.
    const std::vector<H*> handlers = HandlersOn<H>(*target);
    for (H* h : handlers) call(*h);
    return !handlers.empty();
}

GameObject* HitObject(Vec2 screenPoint) {
    Graphic* hit = EventSystem::Raycast(screenPoint);
    return hit ? &hit->gameObject() : nullptr;
}

// Inactive objects are collected too: being in the tree is what counts as alive.
void CollectObjects(GameObject& object, std::unordered_set<const GameObject*>& out) {
    out.insert(&object);
    for (int i = 0; i < object.ChildCount(); ++i) CollectObjects(*object.Child(i), out);
}

}  // namespace

EventSystem::EventSystem() {
    AllSystems().push_back(this);
}

// Tracked pointers are not copied; the copy starts with none and registers itself.
EventSystem::EventSystem(const EventSystem& other)
    : Component(other), dragThreshold(other.dragThreshold) {
    AllSystems().push_back(this);
}

EventSystem::~EventSystem() {
    auto& all = AllSystems();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

EventSystem* EventSystem::current() {
    for (EventSystem* system : AllSystems()) {
        if (system->isActiveAndEnabled()) return system;
    }
    return nullptr;
}

void EventSystem::BeginFrame() {
    backKey.down = false;
    backKey.up = false;
    if (EventSystem* system = current()) system->DropDeadObjects();
}

void EventSystem::PointerDown(int pointerId, Vec2 screenPoint) {
    if (EventSystem* system = current()) system->Down(pointerId, screenPoint);
}

void EventSystem::PointerMove(int pointerId, Vec2 screenPoint) {
    if (EventSystem* system = current()) system->Move(pointerId, screenPoint);
}

void EventSystem::PointerUp(int pointerId, Vec2 screenPoint) {
    if (EventSystem* system = current()) system->Up(pointerId, screenPoint);
}

void EventSystem::Wheel(Vec2 screenPoint, Vec2 notches) {
    if (EventSystem* system = current()) system->Scroll(screenPoint, notches);
}

void EventSystem::BackKey(bool down) {
    BackKeyIn(Time::frameCount, down);
}

void EventSystem::BackKeyBetweenFrames(bool down) {
    BackKeyIn(Time::frameCount + 1, down);
}

void EventSystem::BackKeyIn(long frame, bool down) {
    // Only a change of the held state gets through, so repeats do nothing. Held is set before the
    // taker is asked, so a press it used is not offered again while the key stays down.
    if (down && !backKey.held) {
        backKey.held = true;
        if (backKeyTaker && backKeyTaker()) return;
        backKey.down = true;
        backKey.downFrame = frame;
    } else if (!down && backKey.held) {
        backKey.held = false;
        backKey.up = true;
        backKey.upFrame = frame;
    }
}

void EventSystem::SetBackKeyTaker(bool (*taker)()) {
    backKeyTaker = taker;
}

bool EventSystem::BackKeyDown() {
    // The frame stamp makes the press lapse once frameCount moves on, even if the flag is still
    // set.
    return backKey.down && backKey.downFrame == Time::frameCount;
}

bool EventSystem::BackKeyUp() {
    return backKey.up && backKey.upFrame == Time::frameCount;
}

bool EventSystem::BackKeyHeld() {
    return backKey.held;
}

void EventSystem::ResetRunState() {
    backKey = BackKeyState{};
    backKeyTaker = nullptr;
}

Graphic* EventSystem::Raycast(Vec2 screenPoint) {
    Graphic* top = nullptr;
    // The walk runs in drawing order and does not stop at a hit, so the last hit, the one on top,
    // remains.
    Canvas::VisitGraphics([&](Graphic& graphic, const DrawState& state) {
        if (graphic.Raycast(screenPoint, state)) top = &graphic;
    });
    return top;
}

GameObject* EventSystem::HoveredObject(int pointerId) {
    DropDeadObjects();
    const auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : it->second.data.pointerCurrentRaycast;
}

EventSystem::Pointer& EventSystem::PointerFor(int pointerId, Vec2 screenPoint) {
    auto [it, added] = _pointers.try_emplace(pointerId);
    Pointer& pointer = it->second;
    // A new pointer first takes the given point as its position, so its delta is zero. A known one
    // moving from (100, 50) to (104, 47) gets (4, -3).
    if (added) {
        pointer.data.pointerId = pointerId;
        pointer.data.position = screenPoint;
    }
    pointer.data.delta = screenPoint - pointer.data.position;
    pointer.data.position = screenPoint;
    pointer.data.scrollDelta = {};
    return pointer;
}

void EventSystem::Down(int pointerId, Vec2 screenPoint) {
    DropDeadObjects();
    Pointer& pointer = PointerFor(pointerId, screenPoint);
    PointerEventData& data = pointer.data;
    GameObject* hit = HitObject(screenPoint);
    if (data.pressed) Release(pointer, hit);  // the up of the last press was lost
    data.pointerCurrentRaycast = hit;
    EnterExit(pointer, hit);

    data.pressed = true;
    data.dragging = false;
    // The press state is set before any down handler runs, so a handler can change it, for
    // instance clear useDragThreshold, and the change lasts.
    data.eligibleForClick = true;
    data.useDragThreshold = true;
    data.delta = {};
    data.pressPosition = screenPoint;

    GameObject* press = HandlerTarget<IPointerDownHandler>(hit);
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    if (!press) press = HandlerTarget<IPointerClickHandler>(hit);
    data.pointerPress = press;
    data.pointerDrag = HandlerTarget<IDragHandler>(hit);
    Execute<IInitializePotentialDragHandler>(
        data.pointerDrag,
        [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Move(int pointerId, Vec2 screenPoint) {
    DropDeadObjects();
    Pointer& pointer = PointerFor(pointerId, screenPoint);
    PointerEventData& data = pointer.data;
    GameObject* hit = HitObject(screenPoint);
    data.pointerCurrentRaycast = hit;
    EnterExit(pointer, hit);
    if (!data.pressed || !data.pointerDrag) return;

    if (!data.dragging) {
        // The straight distance from the press point counts, not the path. With a threshold of 10,
        // an offset of (6, 8) has length 10 and begins the drag; (6, 7) does not.
        const float travelled = (screenPoint - data.pressPosition).Length();
        if (data.useDragThreshold && travelled < dragThreshold) return;
        data.dragging = true;
        data.eligibleForClick = false;
        Execute<IBeginDragHandler>(data.pointerDrag,
                                   [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        if (data.pointerPress && data.pointerPress != data.pointerDrag) {
            Execute<IPointerUpHandler>(data.pointerPress,
                                       [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.pointerPress = nullptr;
        }
    }
    // The move that begins a drag also sends its first OnDrag.
    Execute<IDragHandler>(data.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Up(int pointerId, Vec2 screenPoint) {
    DropDeadObjects();
    const bool known = _pointers.contains(pointerId);
    // A finger without a record has nothing to end. The mouse may get a record here, as it hovers
    // without a press.
    if (!known && pointerId != PointerEventData::MOUSE) return;
    Pointer& pointer = PointerFor(pointerId, screenPoint);
    GameObject* hit = HitObject(screenPoint);
    pointer.data.pointerCurrentRaycast = hit;
    if (pointer.data.pressed) Release(pointer, hit);
    if (pointerId == PointerEventData::MOUSE) {
        EnterExit(pointer, hit);
    } else {
        // The finger leaves the screen.
        EnterExit(pointer, nullptr);
        // Erased last, because `pointer` refers into the map.
        _pointers.erase(pointerId);
    }
}

void EventSystem::Release(Pointer& pointer, GameObject* hit) {
    PointerEventData& data = pointer.data;
    Execute<IPointerUpHandler>(data.pointerPress,
                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Searched from the object under the release, so pressing a button's label and releasing on
    // its background still clicks: both lead up to the same button. A null hit gives no click.
    GameObject* clickTarget = HandlerTarget<IPointerClickHandler>(hit);
    if (data.pointerPress && data.pointerPress == clickTarget && data.eligibleForClick) {
        Execute<IPointerClickHandler>(clickTarget,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (data.dragging) {
        Execute<IEndDragHandler>(data.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    // Cleared after the handlers, so OnPointerUp and OnEndDrag still see whether a drag was on.
    data.pressed = false;
    data.dragging = false;
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
}

void EventSystem::Scroll(Vec2 screenPoint, Vec2 notches) {
    DropDeadObjects();
    Pointer& pointer = PointerFor(PointerEventData::MOUSE, screenPoint);
    pointer.data.scrollDelta = notches;
    GameObject* target = HandlerTarget<IScrollHandler>(HitObject(screenPoint));
    Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(pointer.data); });
}

// `hovered` runs from the nearest object upward. With label, button, panel hovered and an icon
// directly under panel as the new target, panel is common: label and button get exit, icon gets
// enter, and the list becomes icon, panel.
void EventSystem::EnterExit(Pointer& pointer, GameObject* newTarget) {
    PointerEventData& data = pointer.data;
    data.pointerEnter = newTarget;
    if (!pointer.hovered.empty() && pointer.hovered.front() == newTarget) return;
    // The nearest object still hovered that is newTarget or above it.
    GameObject* common = nullptr;
    if (newTarget) {
        for (GameObject* o : pointer.hovered) {
            if (newTarget->IsChildOf(*o)) {
                common = o;
                break;
            }
        }
    }
    // Exits, nearest first, of the objects left (all of them for no target).
    while (!pointer.hovered.empty() && pointer.hovered.front() != common) {
        GameObject* left = pointer.hovered.front();
        pointer.hovered.erase(pointer.hovered.begin());
        Execute<IPointerExitHandler>(left, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    std::vector<GameObject*> entered;
    for (GameObject* o = newTarget; o && o != common; o = o->parent()) entered.push_back(o);
    // The list is complete before the first enter handler runs.
    pointer.hovered.insert(pointer.hovered.begin(), entered.begin(), entered.end());
    for (GameObject* o : entered) {
        Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

void EventSystem::OnDeactivate() {
    DropDeadObjects();
    // Take the pointers out first: handlers below may call back in.
    std::map<int, Pointer> pointers = std::move(_pointers);
    // A moved-from map has unspecified contents, so it is emptied explicitly.
    _pointers.clear();
    for (auto& [id, pointer] : pointers) {
        if (pointer.data.pressed) {
            // A press cut short this way must not count as a click.
            pointer.data.eligibleForClick = false;
            Release(pointer, nullptr);
        }
        EnterExit(pointer, nullptr);
    }
}

void EventSystem::DropDeadObjects() {
    bool holdsAny = false;
    for (const auto& [id, p] : _pointers) {
        holdsAny = holdsAny || !p.hovered.empty() || p.data.pointerEnter || p.data.pointerPress ||
                   p.data.pointerDrag || p.data.pointerCurrentRaycast;
    }
    // Spares the walk over the whole scene when no record refers to an object.
    if (!holdsAny) return;
    std::unordered_set<const GameObject*> alive;
    for (GameObject* root : SceneManager::Current().Roots()) CollectObjects(*root, alive);
    // Compares addresses only and never dereferences `o`, which may already be destroyed. Null is
    // not dead.
    const auto dead = [&](GameObject* o) { return o && !alive.contains(o); };
    for (auto& [id, p] : _pointers) {
        std::erase_if(p.hovered, dead);
        for (GameObject** ref : {&p.data.pointerEnter, &p.data.pointerPress, &p.data.pointerDrag,
                                 &p.data.pointerCurrentRaycast}) {
            if (dead(*ref)) *ref = nullptr;
        }
    }
}

}  // namespace platform
