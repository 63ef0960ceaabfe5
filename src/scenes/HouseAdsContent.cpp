/*
 * Builds the texts and pictures for house ads from constant tables, picking one of two languages
 * by index on each call. RegisterHouseAds hands over pointers to three builders, so each result
 * reflects the state at the moment it is asked for, not at registration. The banner lines depend
 * on the stored lock states and the showcase on the last offer, while the tip cards vary only with
 * the language. The banner and the cards draw on the same list of tips.
 */
#include "scenes/HouseAdsContent.h"

#include <iterator>
#include <utility>

#include "catalog/RxPopup.h"
#include "catalog/Settings.h"
#include "catalog/XPrefs.h"
#include "game/Chord.h"
#include "platform/app/Application.h"
#include "platform/store/PlayerPrefs.h"
#include "ui/UI.h"

namespace scenes {

namespace {

// Gives the index into every text and title pair here: 0 for Russian, 1 for any other system
// language. The pairs must keep that order.
int Language() {
    return platform::Application::SystemLanguage() == platform::Application::Language::Russian ? 0
                                                                                               : 1;
}

struct Line {
    const char* text[2];
};

// The banner's fixed lines, in order; the locked instruments' lines follow
// the second.
const Line LINES[] = {
    {{"Fretline: гитара у вас в руках", "Fretline: a guitar in your hands"}},
    {{"Режим «Аккорды»: выберите аккорд и проведите по струнам",
      "Chords mode: choose a chord and strum"}},
    {{"Режим «Мелодия»: подсвеченная нота ведёт вас по песне",
      "Melody mode: the lit note leads you through the song"}},
    {{"Режим «Песня»: играйте вместе с группой", "Song mode: play along with the band"}},
    {{"Запишите свою игру и поделитесь ей", "Record your playing and share it"}},
};

// The instruments a fresh install locks: their item keys, banner lines,
// pictures (without the language's suffix) and showcase titles.
struct LockedInstrument {
    // Serves twice: as the PlayerPrefs key that holds the lock state and as the name matched
    // against the offer in HouseShowcase. Changing it affects both lookups.
    const char* key;
    const char* text[2];
    // HouseShowcase appends "-ru" or "-en", so "images/instruments/bass" becomes
    // "images/instruments/bass-en"; both variants are needed.
    const char* picture;
    const char* title[2];
};
const LockedInstrument INSTRUMENTS[] = {
    {"Bass",
     {"Бас-гитара ждёт: одно видео откроет её", "The bass is waiting: one video unlocks it"},
     "images/instruments/bass",
     {"Открывается бас-гитара", "Unlocking the bass"}},
    {"Electric",
     {"Электрогитара ждёт: одно видео откроет её",
      "The electric guitar is waiting: one video unlocks it"},
     "images/instruments/electro",
     {"Открывается электрогитара", "Unlocking the electric guitar"}},
    {"Rock",
     {"Рок-гитара ждёт: одно видео откроет её", "The rock guitar is waiting: one video unlocks it"},
     "images/instruments/rock",
     {"Открывается рок-гитара", "Unlocking the rock guitar"}},
};

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It holds both languages; the choice is left to the caller.
const std::vector<HouseTip>& HouseTips() {
    static const std::vector<HouseTip> tips = {
        {"strum",
         {"Проведите по струнам, чтобы сыграть аккорд.",
          "Swipe across the strings to strum a chord."}},
        {"chords",
         {"Выберите аккорд на панели: струны зазвучат в его форме.",
          "Choose a chord on the panel: the strings ring in its shape."}},
        {"melody",
         {"В режиме «Мелодия» подсвечена следующая нота: коснитесь её струны.",
          "In the Melody mode the next note is lit: tap its string to play on."}},
        {"song",
         {"В режиме «Песня» вместе с вами играет группа.",
          "In the Song mode the band plays along with you."}},
        {"tracklist",
         {"Откройте список треков, чтобы выбрать другую песню.",
          "Open the track list to pick another song."}},
        {"record",
         {"Нажмите кнопку записи, сыграйте и поделитесь записью.",
          "Press record, play, and share what you recorded."}},
        {"effects",
         {"Панель эффектов добавляет реверберацию и меняет высоту звука.",
          "The effects panel adds reverb and shifts the pitch."}},
        {"instruments",
         {"Четыре инструмента: акустика, бас, электро- и рок-гитара.",
          "Four instruments: acoustic, bass, electric and rock guitar."}},
        {"unlock",
         {"Закрытый аккорд или инструмент открывается навсегда после одного видео.",
          "A locked chord or instrument opens for good after one video."}},
        {"lefthanded",
         {"Играете левой рукой? Разверните струны в настройках.",
          "Playing left-handed? Turn the strings round in the settings."}},
    };
    return tips;
}

// With all three instruments locked the result has 18 lines: two fixed, three locked, three fixed,
// ten tips. With none locked it has 15.
std::vector<std::string> HouseBannerLines() {
    const int language = Language();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::size(LINES); ++i) {
        lines.emplace_back(LINES[i].text[language]);
        // Index 1 is the Chords line. The locked instruments go in right after it, so reordering
        // LINES also moves what they follow.
        if (i != 1) continue;
        for (const LockedInstrument& instrument : INSTRUMENTS) {
            // Read afresh on every call, so an instrument that is no longer locked drops out of
            // the next list.
            if (platform::PlayerPrefs::GetString(instrument.key) == catalog::XPrefs::ITEM_LOCKED)
                lines.emplace_back(instrument.text[language]);
        }
    }
    for (const HouseTip& tip : HouseTips()) lines.emplace_back(tip.text[language]);
    return lines;
}

std::vector<platform::HouseCard> HouseTipCards() {
    const int language = Language();
    std::vector<platform::HouseCard> cards;
    // The picture is a bare name: "strum" becomes "images/tips/strum".
    for (const HouseTip& tip : HouseTips())
        cards.push_back({tip.text[language], std::string("images/tips/") + tip.picture});
    return cards;
}

platform::HouseShowcase HouseShowcase() {
    const int language = Language();
    const catalog::RxPopup::Offered& offered = catalog::RxPopup::offered;
    platform::HouseShowcase out;
    // The interface's click, through its group, and only while its volume
    // is up.
    out.sound = [] {
        // Both conditions are tested when the sound is played, not when the showcase is built, so
        // a later volume change counts. The null test must come first.
        if (ui::UI::instance && catalog::Settings::uiVolume.Value() > 0.0f)
            ui::UI::instance->Click();
    };
    // A positive string count marks a chord offer; otherwise the name is tried as an instrument
    // key.
    if (offered.strings > 0) {
        // As the chord buttons name it: the root in capitals ("F#m").
        std::string name = offered.name;
        // Only the first letter changes, and only from a to g: "f#m" becomes "F#m". The empty test
        // guards the access to name[0].
        if (!name.empty() && name[0] >= 'a' && name[0] <= 'g')
            name[0] = static_cast<char>(name[0] - 'a' + 'A');
        out.title =
            std::string(language == 0 ? "Открывается аккорд " : "Unlocking the chord ") + name;
        // Read once: the shapes do not change during a run.
        static const std::vector<Guitar::Chord::Composition> six =
            Guitar::Chord::LoadAsset(Guitar::Chord::SIX_ASSET, Guitar::Chord::SIX_STRINGS);
        static const std::vector<Guitar::Chord::Composition> four =
            Guitar::Chord::LoadAsset(Guitar::Chord::FOUR_ASSET, Guitar::Chord::FOUR_STRINGS);
        // Any count other than FOUR_STRINGS uses the six-string shapes. Both lists are loaded at
        // the first chord offer, whichever is needed.
        const auto& shapes = offered.strings == Guitar::Chord::FOUR_STRINGS ? four : six;
        // The lookup uses the lowercased offer name, not the capitalised title. If several shapes
        // share the name the last one wins; if none matches, the title stands without frets being
        // set.
        for (const Guitar::Chord::Composition& shape : shapes)
            if (shape.name == Guitar::Chord::Lower(offered.name)) out.frets = shape.frets;
        return out;
    }
    for (const LockedInstrument& instrument : INSTRUMENTS) {
        if (offered.name != instrument.key) continue;
        out.title = instrument.title[language];
        out.picture = std::string(instrument.picture) + (language == 0 ? "-ru" : "-en");
        return out;
    }
    // Reached when the offer has no strings and its name matches no instrument key; only the title
    // and sound are set.
    out.title = language == 0 ? "Открывается новый элемент" : "Unlocking a new element";
    return out;
}

void RegisterHouseAds() {
    platform::HouseContent content;
    content.bannerLines = &HouseBannerLines;
    content.tipCards = &HouseTipCards;
    content.showcase = &HouseShowcase;
    platform::HouseAds::Register(std::move(content));
}

}  // namespace scenes
