/*
 * Builds and drives one tree of canvas objects for the three kinds of ad. The Show functions go
 * through Ensure, which builds the tree on first need and keeps its pointers in the single Panels
 * record; the Hide functions and SetCountdown read that record directly and do nothing on the
 * screen while it is empty. Close buttons and the back key both end in CloseInterstitial or
 * CloseRewarded, which run the function stored by the last Show. They do not hide the panel, so it
 * stays up until the matching Hide or a reset.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/HouseAds.h"

#include "platform/math/Color.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

// Declared ahead because the two depend on each other: Panels holds a pointer to the marker, and
// the marker's destructor works on Panels.
class OverlayMarker;

// Plain pointers into the scene, which owns the objects. Ensure fills them all in one call, so
// once it has returned, a non-null root means the others can be used too.
struct Panels {
    OverlayMarker* marker = nullptr;
    GameObject* root = nullptr;
    GameObject* banner = nullptr;
    Text* bannerLine = nullptr;
    GameObject* interstitial = nullptr;
    Text* tip = nullptr;
    Image* tipPicture = nullptr;
    // The next tip card's index; it goes on at every show.
    std::size_t nextTip = 0;
    GameObject* rewarded = nullptr;
    Text* countdown = nullptr;
    // Naming the class here also declares it in the enclosing unnamed namespace, where it is
    // defined further down.
    class Showcase* showcase = nullptr;
    std::function<void()> onInterstitialClose;
    std::function<void()> onRewardedClose;
};

Panels& P() {
    static Panels panels;
    return panels;
}

// Sits on the root; when the scene frees the objects (with or without their
// hooks) the overlay forgets them and their close functions.
class OverlayMarker : public Component {
  public:
    OverlayMarker() = default;
    OverlayMarker(const OverlayMarker&) = delete;
    ~OverlayMarker() override {
        // Clears the record only if it is still this marker's. After ResetRunState a new root may
        // be built before the old one is freed, and the old marker must not wipe the new panels.
        if (P().marker == this) P() = Panels{};
    }
};

// On the banner: while it is shown, the next house line every
// BANNER_LINE_SECONDS of unscaled frame time.
class BannerLines : public Component {
  public:
    Text* label = nullptr;

    // Gives the line a full period from now. _index is kept, so a banner hidden and shown again
    // goes on from the same index.
    void Restart() {
        _changesAt = Time::unscaledTime + HouseAds::BANNER_LINE_SECONDS;
        Show();
    }

  protected:
    void OnFrame() override {
        bool changed = false;
        // A loop, so that one long frame catches up on every change it missed: with a change due
        // at 30 and the time at 65, _index goes up by 2 and the next change is due at 90. The text
        // is fetched once, after the loop.
        while (Time::unscaledTime >= _changesAt) {
            ++_index;
            _changesAt += HouseAds::BANNER_LINE_SECONDS;
            changed = true;
        }
        if (changed) Show();
    }

  private:
    void Show() {
        if (label != nullptr) label->text = HouseAds::BannerLine(_index);
    }

    std::size_t _index = 0;
    double _changesAt = 0.0;
};

// The rewarded video: a showcase of what the reward unlocks, a picture that
// breathes or a chord's shape on a neck whose fingers land one string at a
// time, again and again while the video plays.
class Showcase : public Component {
  public:
    // The most strings a shape has, and the frets the neck shows.
    static constexpr int STRINGS = 6;
    static constexpr int FRETS = 5;
    // The neck's size in canvas units.
    static constexpr Vec2 NECK{560, 200};
    // Seconds between two fingers landing.
    static constexpr double STEP = 0.3;

    // BuildShowcase sets these pointers before the first Show, which uses them unchecked.
    Text* title = nullptr;
    GameObject* neck = nullptr;
    GameObject* strings[STRINGS] = {};
    GameObject* dots[STRINGS] = {};
    Image* picture = nullptr;

    // Lays out one showcase and starts its clock. Any frets choose the neck and the picture is
    // then ignored; with neither frets nor a picture that loads, the title is left alone on the
    // panel and no sound is played.
    void Show(const HouseShowcase& what) {
        title->text = what.title;
        _started = Time::unscaledTime;
        _sound = what.sound;
        // Without this, a 0 left from the last show would keep the first finger silent.
        _landed = -1;
        _frets = what.frets;
        // The strings and dots arrays hold STRINGS objects, so a longer shape loses its last
        // entries here.
        if (_frets.size() > STRINGS) _frets.resize(STRINGS);
        const bool chord = !_frets.empty();
        neck->SetActive(chord);
        picture->sprite = chord || what.picture.empty() ? nullptr : Sprite::Load(what.picture);
        picture->gameObject().SetActive(picture->sprite != nullptr);
        if (!chord) {
            if (picture->sprite && _sound) _sound();
            return;
        }
        const int n = static_cast<int>(_frets.size());
        // The strings share the neck's height evenly: 4 strings give a gap of 50 and heights of
        // -75, -25, 25 and 75 from the neck's middle. n is above 0 here, as an empty shape has
        // already returned.
        const float gap = NECK.y / static_cast<float>(n);
        for (int i = 0; i < STRINGS; ++i) {
            // Strings past this shape's count may still be on from an earlier, larger one.
            strings[i]->SetActive(i < n);
            dots[i]->SetActive(false);
            if (i >= n) continue;
            // The lowest string at the bottom, as the game's strings lie.
            const float y = -NECK.y / 2 + gap * (static_cast<float>(i) + 0.5f);
            strings[i]->GetComponent<RectTransform>()->SetAnchoredPosition({0, y});
            const int fret = _frets[static_cast<std::size_t>(i)];
            const float fretW = NECK.x / FRETS;
            // A finger sits in the middle of its fret space, 112 wide: fret 1 is at -224 and fret
            // 3 at 0. Frets above 5 are drawn in the last space, at 224. Open and muted strings
            // get their dot at -308, just left of the neck's edge at -280.
            const float x =
                fret > 0 ? -NECK.x / 2 + fretW * (static_cast<float>(std::min(fret, FRETS)) - 0.5f)
                         : -NECK.x / 2 - 28;
            auto* rt = dots[i]->GetComponent<RectTransform>();
            rt->SetAnchoredPosition({x, y});
            dots[i]->GetComponent<Image>()->color =
                fret < 0 ? Color::FromRgb(0x6a6f7f)
                         : Color::FromRgb(fret == 0 ? 0xf5ecd7 : 0xffb000);
        }
        // Lands the first finger, with its sound, at once instead of a frame later.
        OnFrame();
    }

  protected:
    void OnFrame() override {
        const double t = Time::unscaledTime - _started;
        if (!_frets.empty()) {
            const int n = static_cast<int>(_frets.size());
            // One finger a step, then the whole shape held for two steps.
            const int cycle = n + 2;
            // With 6 strings the cycle is 8 steps, 2.4 seconds. At 1.0 s the step is 3 and dots 0
            // to 3 are on; at 2.0 s it is 6, past the last string, so the whole shape is held; at
            // 2.4 s it is 0 again and one dot is left.
            const int step = static_cast<int>(t / STEP) % cycle;
            for (int i = 0; i < n; ++i) dots[i]->SetActive(i <= step);
            // Several frames fall in one step, so _landed limits the sound to the first of them.
            // The two holding steps are silent, but they still update _landed, which lets a shape
            // of one string sound again in the next cycle.
            if (step < n && step != _landed && _sound) _sound();
            _landed = step;
        } else if (picture->gameObject().activeSelf()) {
            // The scale swings between 0.94 and 1.06, about once every 2.1 seconds.
            const float k = 1.0f + 0.06f * static_cast<float>(std::sin(t * 3.0));
            picture->gameObject().GetComponent<RectTransform>()->SetLocalScale({k, k, 1});
        }
    }

  private:
    double _started = 0.0;
    // At most STRINGS entries; empty sends OnFrame to the picture instead of the neck.
    std::vector<int> _frets;
    std::function<void()> _sound;
    // The finger that landed last (its step); -1 before the first.
    int _landed = -1;
};

// Adds and places the object's rect. Along an axis where the anchors are apart, `size` is added to
// the span between them: 0 fills the parent and -120 leaves it 120 short.
RectTransform* Rect(GameObject* object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                    Vec2 size) {
    auto* rt = object->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

// Uses the parent's own scene, which need not be the current one.
GameObject* Child(const char* name, GameObject* parent) {
    return parent->scene().CreateObject(name, parent);
}

Text* Label(GameObject* object, std::string text, float size, TextAnchor alignment) {
    auto* label = object->AddComponent<Text>();
    label->text = std::move(text);
    label->font = Text::BOLD_FONT;
    label->fontSize = size;
    label->alignment = alignment;
    label->color = Color::FromRgb(0xf5ecd7);
    // Text lets the pointer through, so a press on the close button's cross reaches the button's
    // face beneath it.
    label->raycastTarget = false;
    return label;
}

// A full-screen panel that takes every pointer, with a title and a close
// button in the top right corner.
GameObject* Panel(const char* name, GameObject* root, void (*onClose)()) {
    GameObject* panel = Child(name, root);
    Rect(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* back = panel->AddComponent<Image>();
    back->color = Color::FromRgb(0x10131c);

    GameObject* title = Child("Title", panel);
    Rect(title, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 80}, {0, 80});
    Label(title, AdOverlay::TITLE, 48, TextAnchor::MiddleCenter);

    GameObject* close = Child("Close", panel);
    const float s = AdOverlay::CLOSE_BUTTON_SIZE;
    // Anchored and pivoted at the top right corner, 16 units in from both edges.
    Rect(close, {1, 1}, {1, 1}, {1, 1}, {-16, -16}, {s, s});
    auto* face = close->AddComponent<Image>();
    face->color = Color::FromRgb(0x3a3f4f);
    auto* button = close->AddComponent<Button>();
    button->targetGraphic = face;
    // The listener holds a plain function that looks up the stored close function at the time of
    // the click, so the button is wired once and still follows every later Show.
    button->onClick.AddListener([onClose] { onClose(); });
    GameObject* cross = Child("Label", close);
    Rect(cross, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Label(cross, "\xC3\x97", 40, TextAnchor::MiddleCenter);

    panel->SetActive(false);
    return panel;
}

void CloseInterstitial() {
    // Copied first: the call may show the panel again with a new function.
    std::function<void()> fn = P().onInterstitialClose;
    if (fn) fn();
}

// Works on a copy for the same reason as CloseInterstitial: HideRewarded or a new ShowRewarded
// inside the call replaces the stored function while it is running.
void CloseRewarded() {
    std::function<void()> fn = P().onRewardedClose;
    if (fn) fn();
}

// The back key closes the full-screen ad on show, as its close button does,
// and the game under it does not see the press.
bool TakeBackKey() {
    // Copes with nothing being built, as it stays registered after the overlay forgets its
    // objects. A panel on show uses up the press even with no close function stored, and if both
    // are up, one press closes just the interstitial.
    const Panels& p = P();
    if (p.interstitial != nullptr && p.interstitial->activeSelf()) {
        CloseInterstitial();
        return true;
    }
    if (p.rewarded != nullptr && p.rewarded->activeSelf()) {
        CloseRewarded();
        return true;
    }
    return false;
}

// Needs a panel made by Panel, whose "Title" child it moves up and reuses as the showcase's title.
Showcase* BuildShowcase(GameObject* rewarded) {
    GameObject* heading = rewarded->Child("Title");
    heading->GetComponent<RectTransform>()->SetAnchoredPosition({0, 230});
    GameObject* area = Child("Showcase", rewarded);
    Rect(area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {Showcase::NECK.x + 80, 300});
    auto* showcase = area->AddComponent<Showcase>();
    showcase->title = heading->GetComponent<Text>();

    GameObject* neck = Child("Neck", area);
    Rect(neck, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
         {Showcase::NECK.x, Showcase::NECK.y});
    neck->AddComponent<Image>()->color = Color::FromRgb(0x3b2618);
    const float fretW = Showcase::NECK.x / Showcase::FRETS;
    // Six lines bound the five fret spaces, 112 apart from -280 to 280. The first is the thicker,
    // paler one at the neck's open end.
    for (int j = 0; j <= Showcase::FRETS; ++j) {
        GameObject* fret = Child("Fret", neck);
        const float x = -Showcase::NECK.x / 2 + fretW * static_cast<float>(j);
        Rect(fret, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0},
             {j == 0 ? 10.0f : 4.0f, Showcase::NECK.y});
        fret->AddComponent<Image>()->color = Color::FromRgb(j == 0 ? 0xf5ecd7 : 0xb8b8c0);
    }
    for (int i = 0; i < Showcase::STRINGS; ++i) {
        // String 0, the lowest, is the thickest at 5.6 units and string 5 the thinnest at 2.6.
        // Their heights on the neck are set by Show, as they depend on the shape's string count.
        GameObject* string = Child(("String" + std::to_string(i)).c_str(), neck);
        Rect(string, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
             {Showcase::NECK.x, 2.0f + 0.6f * static_cast<float>(Showcase::STRINGS - i)});
        string->AddComponent<Image>()->color = Color::FromRgb(0xd8c7a0);
        showcase->strings[i] = string;
    }
    for (int i = 0; i < Showcase::STRINGS; ++i) {
        GameObject* dot = Child(("Dot" + std::to_string(i)).c_str(), neck);
        Rect(dot, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {26, 26});
        auto* face = dot->AddComponent<Image>();
        face->sprite = Sprite::Load(AdOverlay::DOT_SPRITE);
        face->raycastTarget = false;
        dot->SetActive(false);
        showcase->dots[i] = dot;
    }
    showcase->neck = neck;

    GameObject* picture = Child("Picture", area);
    Rect(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {360, 240});
    showcase->picture = picture->AddComponent<Image>();
    showcase->picture->preserveAspect = true;
    showcase->picture->raycastTarget = false;
    return showcase;
}

// Returns the record with the tree built. The panels and the banner start inactive, so building
// shows nothing by itself.
Panels& Ensure() {
    Panels& p = P();
    if (p.root != nullptr) return p;
    Scene& scene = SceneManager::Current();
    GameObject* root = scene.CreateObject("Ads");
    Rect(root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    p.marker = root->AddComponent<OverlayMarker>();
    p.root = root;
    root->AddComponent<Canvas>()->sortOrder = AdOverlay::SORT_ORDER;
    SceneManager::DontDestroyOnLoad(root);
    EventSystem::SetBackKeyTaker(&TakeBackKey);

    GameObject* banner = Child("Banner", root);
    Rect(banner, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, SMART_BANNER_HEIGHT});
    auto* picture = banner->AddComponent<Image>();
    picture->sprite = Sprite::Load(AdOverlay::BANNER_SPRITE);
    // Without the sprite the strip is a flat colour.
    if (!picture->sprite) picture->color = Color::FromRgb(0x2b3040);
    GameObject* badge = Child("Label", banner);
    Rect(badge, {0, 1}, {0, 1}, {0, 1}, {8, -4}, {40, 20});
    Label(badge, "Ad", 14, TextAnchor::UpperLeft);
    GameObject* line = Child("Line", banner);
    Rect(line, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-120, 0});
    p.bannerLine = Label(line, "", 22, TextAnchor::MiddleCenter);
    banner->AddComponent<BannerLines>()->label = p.bannerLine;
    banner->SetActive(false);
    p.banner = banner;

    p.interstitial = Panel("Interstitial", root, &CloseInterstitial);
    // A tip card: the title small at the top, the tip's picture and its text.
    GameObject* heading = p.interstitial->Child("Title");
    // Panel centres its title; here it becomes a strip 40 high, 24 below the top edge, to leave
    // the middle to the card.
    auto* headingRect = heading->GetComponent<RectTransform>();
    headingRect->SetAnchors({0, 1}, {1, 1});
    headingRect->SetPivot({0.5f, 1});
    headingRect->SetAnchoredPosition({0, -24});
    headingRect->SetSizeDelta({0, 40});
    heading->GetComponent<Text>()->fontSize = 26;
    GameObject* tipPicture = Child("Picture", p.interstitial);
    // Covers heights from -40 to 220 about the panel's middle; the text below starts at -70 and
    // grows downwards.
    Rect(tipPicture, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {260, 260});
    p.tipPicture = tipPicture->AddComponent<Image>();
    p.tipPicture->preserveAspect = true;
    p.tipPicture->raycastTarget = false;
    GameObject* tip = Child("Tip", p.interstitial);
    Rect(tip, {0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0, -70}, {-240, 200});
    p.tip = Label(tip, "", 34, TextAnchor::UpperCenter);

    p.rewarded = Panel("Rewarded", root, &CloseRewarded);
    GameObject* countdown = Child("Countdown", p.rewarded);
    Rect(countdown, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -40}, {0, 120});
    p.countdown = Label(countdown, "", 96, TextAnchor::MiddleCenter);
    // This place and the font size below replace the ones just given. At -250 the text clears the
    // showcase area, which reaches down to -140; at -40 it would lie across the neck.
    countdown->GetComponent<RectTransform>()->SetAnchoredPosition({0, -250});
    p.countdown->fontSize = 72;
    p.showcase = BuildShowcase(p.rewarded);
    return p;
}

}  // namespace

// Moves a banner already on show to the given edge without disturbing its line or its timer.
void AdOverlay::ShowBanner(AdPosition position) {
    Panels& p = Ensure();
    auto* rt = p.banner->GetComponent<RectTransform>();
    // One value serves as anchor and pivot, so the strip lies inside the screen at either edge.
    const float edge = position == AdPosition::Top ? 1.0f : 0.0f;
    rt->SetAnchors({0, edge}, {1, edge});
    rt->SetPivot({0.5f, edge});
    rt->SetAnchoredPosition({0, 0});
    if (!p.banner->activeSelf()) {
        p.banner->SetActive(true);
        // The due time is stale after a hidden spell, or 0 at first; without a restart the next
        // frame would run through all the lines missed meanwhile.
        p.banner->GetComponent<BannerLines>()->Restart();
    }
}

void AdOverlay::HideBanner() {
    if (P().banner != nullptr) P().banner->SetActive(false);
}

// A call while the panel is up swaps in the new card and close function.
void AdOverlay::ShowInterstitial(std::function<void()> onClose) {
    Panels& p = Ensure();
    p.onInterstitialClose = std::move(onClose);
    // The count goes up without limit, as TipCard wraps it; it starts at 0 again when the record
    // is cleared.
    const HouseCard card = HouseAds::TipCard(p.nextTip++);
    p.tip->text = card.text;
    p.tipPicture->sprite = card.picture.empty() ? nullptr : Sprite::Load(card.picture);
    // Hides the picture when the card names none or its sprite does not load.
    p.tipPicture->gameObject().SetActive(p.tipPicture->sprite != nullptr);
    p.interstitial->SetActive(true);
}

// Drops the close function without calling it, along with whatever it captured.
void AdOverlay::HideInterstitial() {
    Panels& p = P();
    p.onInterstitialClose = nullptr;
    if (p.interstitial != nullptr) p.interstitial->SetActive(false);
}

void AdOverlay::ShowRewarded(std::function<void()> onClose) {
    Panels& p = Ensure();
    p.onRewardedClose = std::move(onClose);
    p.rewarded->SetActive(true);
    p.showcase->Show(HouseAds::Showcase());
}

void AdOverlay::SetCountdown(const std::string& text) {
    if (P().countdown != nullptr) P().countdown->text = text;
}

void AdOverlay::HideRewarded() {
    Panels& p = P();
    p.onRewardedClose = nullptr;
    if (p.rewarded != nullptr) p.rewarded->SetActive(false);
}

GameObject* AdOverlay::Root() {
    return P().root;
}

void AdOverlay::ResetRunState() {
    GameObject* root = P().root;
    // Forgotten before the destroy, so that a Show later in the same frame builds a new root, and
    // the old marker finds a record that is no longer its own.
    P() = Panels{};
    if (root != nullptr) {
        // Out of the way of paths to a new root until the end of the frame frees it.
        root->SetName("Ads (gone)");
        root->SetActive(false);
        GameObject::Destroy(root);
    }
}

}  // namespace platform
