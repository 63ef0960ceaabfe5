#include "scenes/HouseAdsContent.h"

#include <iterator>
#include <utility>

#include "catalog/XPrefs.h"
#include "platform/app/Application.h"
#include "platform/store/PlayerPrefs.h"

namespace scenes {

namespace {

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

// The instruments a fresh install locks: their item keys and lines.
struct LockedInstrument {
    const char* key;
    const char* text[2];
};
const LockedInstrument INSTRUMENTS[] = {
    {"Bass",
     {"Бас-гитара ждёт: одно видео откроет её", "The bass is waiting: one video unlocks it"}},
    {"Electric",
     {"Электрогитара ждёт: одно видео откроет её",
      "The electric guitar is waiting: one video unlocks it"}},
    {"Rock",
     {"Рок-гитара ждёт: одно видео откроет её",
      "The rock guitar is waiting: one video unlocks it"}},
};

}  // namespace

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

std::vector<std::string> HouseBannerLines() {
    const int language = Language();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::size(LINES); ++i) {
        lines.emplace_back(LINES[i].text[language]);
        if (i != 1) continue;
        for (const LockedInstrument& instrument : INSTRUMENTS) {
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
    for (const HouseTip& tip : HouseTips())
        cards.push_back({tip.text[language], std::string("images/tips/") + tip.picture});
    return cards;
}

void RegisterHouseAds() {
    platform::HouseContent content;
    content.bannerLines = &HouseBannerLines;
    content.tipCards = &HouseTipCards;
    platform::HouseAds::Register(std::move(content));
}

}  // namespace scenes
