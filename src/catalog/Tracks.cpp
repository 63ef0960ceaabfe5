/*
 * Reads the track catalog's text into a guitar list and a bass list, loading and checking the song
 * of each entry on the way. Tracks::Load() fetches the text and Parse() hands it to a Reader,
 * which goes line by line: a heading picks the list, an entry is split into fields, checked field
 * by field and appended only if it passes throughout. A faulty entry is logged and skipped while
 * reading goes on. Names must be unique within a list, lock keys across both.
 */
#include "catalog/Tracks.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "audio/MIDIPlayer.h"
#include "catalog/XPrefs.h"
#include "platform/app/Log.h"
#include "platform/app/Printable.h"
#include "platform/app/Resources.h"
#include "platform/app/TextLines.h"
#include "platform/audio/AudioClip.h"
#include "platform/media/SmfReader.h"

namespace catalog {

namespace {

constexpr const char* FREE = "free";
constexpr const char* LOCKED = "locked";
constexpr std::size_t MIN_FIELDS = 5;
constexpr std::size_t MAX_FIELDS = 6;

using TrackList = std::vector<std::shared_ptr<Guitar::Track>>;

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find('|', start);
        // For the last field `end` is npos and the length runs past the text, which substr() cuts
        // to what is left. Empty fields are kept: "a||b" gives three and "a|" gives two, so an
        // omitted value still counts.
        fields.push_back(Trim(line.substr(start, end - start)));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

std::optional<int> WholeNumber(std::string_view token) {
    int value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    // from_chars reports overflow in `ec` and stops at the first character that does not fit, so
    // "12a" leaves `ptr` short of the end and is refused; "007" gives 7, and "+7" is refused
    // because a plus sign is not accepted.
    if (token.empty() || ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) {
    return "\"" + platform::Printable(text) + "\"";
}

// One list being read: the entries so far and the first line of each name.
struct Section {
    TrackList* list = nullptr;
    std::map<std::string, int, std::less<>> names;
};

class Reader {
  public:
    explicit Reader(std::string_view file) : _file(file) {
        const std::vector<std::string> keys = XPrefs::trackKeys();
        const std::size_t prefix = std::string_view(XPrefs::TRACK_PREFIX).size();
        // Kept without the prefix, the form in which the catalog writes a lockKey. A key shorter
        // than the prefix would make substr() throw.
        for (const std::string& key : keys) _lockable.insert(key.substr(prefix));
    }

    Tracks Read(std::string_view text) {
        platform::TextLines lines(text);
        for (std::string_view line; lines.Next(line);) {
            line = Trim(line);
            if (line.empty() || line.front() == '#') continue;
            _line = lines.Number();
            if (line.front() == '[')
                StartSection(line);
            else
                Entry(line);
        }
        // The lists are moved out, so a Reader serves for one Read().
        return std::move(_tracks);
    }

  private:
    void Fault(const std::string& what, const char* outcome = "the entry is skipped") const {
        platform::Log::Warning("track catalog: " + std::string(_file) + " line " +
                               std::to_string(_line) + ": " + what + "; " + outcome);
    }

    void StartSection(std::string_view line) {
        _inUnknown = false;
        // A heading that comes again continues its list, with the names already taken.
        if (line == "[guitar]") {
            _section = &_guitar;
        } else if (line == "[bass]") {
            _section = &_bass;
        } else {
            _section = nullptr;
            _inUnknown = true;
            Fault("unknown section " + Quoted(line) + " (the sections are [guitar] and [bass])",
                  "its entries are skipped");
        }
    }

    void Entry(std::string_view line) {
        // Silent, because the warning at the heading already covers the whole section.
        if (_inUnknown) return;
        if (_section == nullptr) return Fault("an entry before the first section");
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < MIN_FIELDS || fields.size() > MAX_FIELDS) {
            return Fault(std::to_string(fields.size()) +
                         " fields, an entry has 5 or 6 (name | index | free | lockKey | song "
                         "| backing)");
        }
        auto track = std::make_shared<Guitar::Track>();
        track->name = std::string(fields[0]);
        if (track->name.empty()) return Fault("the name is empty");
        const std::optional<int> index = WholeNumber(fields[1]);
        if (!index) return Fault("the index " + Quoted(fields[1]) + " is not a whole number ≥ 0");
        track->index = *index;
        if (fields[2] == FREE) {
            track->unlocked = true;
        } else if (fields[2] != LOCKED) {
            return Fault("the free flag " + Quoted(fields[2]) +
                         " is neither \"free\" nor \"locked\"");
        }
        // The free flag has to be read by now: LockKey() judges the key by track->unlocked.
        if (!LockKey(*track, fields[3])) return;
        if (!Song(*track, fields[4])) return;
        if (fields.size() == MAX_FIELDS && !Backing(*track, fields[5])) return;

        if (const auto named = _section->names.find(track->name); named != _section->names.end())
            return Fault(Quoted(track->name) + " is in this list already, on line " +
                         std::to_string(named->second));
        if (const auto keyed = _keys.find(track->lockKey); keyed != _keys.end())
            return Fault("the lockKey " + Quoted(track->lockKey) + " is taken by line " +
                         std::to_string(keyed->second));
        // Recorded after the last check, so an entry that was skipped does not block its name or
        // key for a later line.
        _section->names.emplace(track->name, _line);
        _keys.emplace(track->lockKey, _line);
        _section->list->push_back(std::move(track));
    }

    bool LockKey(Guitar::Track& track, std::string_view key) {
        if (key.empty()) return Fault("the lockKey is empty"), false;
        const bool lockable = _lockable.find(key) != _lockable.end();
        if (!track.unlocked && !lockable) {
            Fault("the lockKey " + Quoted(key) + " of a locked track is not a track key");
            return false;
        }
        // MelodyItem::Unlock() stores the key of a free track as open too, hence a shared key
        // would open the locked track.
        if (track.unlocked && lockable) {
            Fault("the free track's lockKey " + Quoted(key) +
                  " is a lockable track's key: showing it would unlock that track");
            return false;
        }
        track.lockKey = std::string(key);
        return true;
    }

    bool Song(Guitar::Track& track, std::string_view asset) {
        if (asset.empty()) return Fault("the song is empty"), false;
        if (!platform::Resources::Find(asset)) {
            Fault("the song " + Quoted(asset) + " is not under " +
                  platform::Resources::Root().string());
            return false;
        }
        // Bytes() logs its own fault with the asset's name.
        std::optional<std::vector<std::uint8_t>> bytes = platform::Resources::Bytes(asset);
        if (!bytes) return Fault("the song " + Quoted(asset) + " cannot be read"), false;
        std::string error;
        // The parsed song serves for this check and the note count; the track keeps the raw bytes,
        // moved into it once both pass.
        const std::optional<platform::SongFile> song = Midi::MIDIPlayer::GetMidi(*bytes, &error);
        if (!song) {
            Fault("the song " + Quoted(asset) + " is not a MIDI file: " + error);
            return false;
        }
        const std::size_t notes = platform::SmfReader::NoteOns(*song).size();
        if (notes == 0 || notes > Tracks::MAX_SONG_NOTES) {
            Fault("the song " + Quoted(asset) + " holds " + std::to_string(notes) +
                  " notes, a song holds 1 to " + std::to_string(Tracks::MAX_SONG_NOTES));
            return false;
        }
        track.ta = std::move(*bytes);
        return true;
    }

    bool Backing(Guitar::Track& track, std::string_view asset) {
        // An empty sixth field counts as no backing: the clip stays null, which puts a guitar
        // track in the Melody list rather than Song2.
        if (asset.empty()) return true;
        if (!platform::Resources::Find(asset)) {
            Fault("the backing " + Quoted(asset) + " is not under " +
                  platform::Resources::Root().string());
            return false;
        }
        track.clip = platform::AudioClip::FromAsset(std::string(asset));
        return true;
    }

    std::string_view _file;
    int _line = 0;
    // std::less<> lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> _lockable;
    Tracks _tracks;
    // Both sections point into this Reader's own _tracks, so a copied or moved Reader would fill
    // the lists of the old one.
    Section _guitar{&_tracks.guitarTracks, {}};
    Section _bass{&_tracks.bassTracks, {}};
    Section* _section = nullptr;
    bool _inUnknown = false;
    std::map<std::string, int, std::less<>> _keys;
};

}  // namespace

Tracks Tracks::Parse(std::string_view text, std::string_view file) {
    return Reader(file).Read(text);
}

Tracks Tracks::Load(std::string_view assetName) {
    const auto data =
        platform::Resources::DataFile(assetName, "track catalog", "there are no tracks");
    // Missing data is not fatal: both lists stay empty, so the track list makes no rows and clears
    // the current track.
    return data ? Parse(data->text, data->file.string()) : Tracks{};
}

}  // namespace catalog
