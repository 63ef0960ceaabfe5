/*
 * Turns the MIDI files of some folders into free track rows, one per melodic part. List gathers
 * and sorts the file names, ReadSong loads the bytes under size and type checks, and Read parses
 * them, splits them into parts and names the rows. PartSong then writes a small MIDI file for each
 * part, which becomes the row's song data. Faults travel back as text, and List logs them and
 * counts the file as left out.
 */
#include "catalog/OwnSongs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "catalog/Tracks.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Printable.h"
#include "platform/media/SmfReader.h"

namespace catalog {

namespace {

namespace fs = std::filesystem;
using platform::SongEvent;
using Bytes = std::vector<std::uint8_t>;

// One part: the notes of `channel` in track `track`.
struct Part {
    std::size_t track = 0;
    std::uint8_t channel = 0;
    std::size_t notes = 0;
};

// Meta events and the like fall under None or Other and are not copied with a part.
bool IsChannelEvent(const SongEvent& e) {
    return e.kind != SongEvent::Kind::None && e.kind != SongEvent::Kind::Other;
}

// A note-on with velocity 0 is a note-off by MIDI convention, so it does not count as a note.
bool Sounds(const SongEvent& e) {
    return e.kind == SongEvent::Kind::NoteOn && e.velocity > 0;
}

// The first name event decides, even if nothing of it is left once it is made fit to show; the
// result is then empty and callers fall back to another name.
std::string TrackName(const platform::SongTrack& track) {
    for (const auto& e : track.events) {
        if (e->metaKind != SongEvent::MetaKind::TrackName) continue;
        std::string text;
        for (std::int32_t byte : e->params) text.push_back(static_cast<char>(byte & 0xFF));
        return OwnSongs::Shown(text);
    }
    return {};
}

// Parts come out by track, then by channel, and Read relies on that order. A track with notes on
// channels 0, 3 and 9 gives two parts, since 9 is the drums.
std::vector<Part> Parts(const platform::SongFile& file) {
    std::vector<Part> parts;
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        std::map<std::uint8_t, std::size_t> notes;  // by channel, in channel order
        for (const auto& e : file.tracks[t].events) {
            if (Sounds(*e) && e->channel != OwnSongs::DRUM_CHANNEL) ++notes[e->channel];
        }
        for (const auto& [channel, count] : notes) parts.push_back({t, channel, count});
    }
    return parts;
}

// Big-endian, as MIDI files need: 480 in 2 bytes gives 01 E0.
void PutBe(Bytes& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Variable-length quantity: seven bits a byte, high group first, the top bit set on all but the
// last. 480 is collected as 60, 03 and written as 83 60. The clamp to 28 bits keeps the value
// within the four-byte buffer.
void PutVlq(Bytes& out, std::uint32_t value) {
    value = std::min<std::uint32_t>(value, 0x0FFFFFFF);
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

// An event of the new file at its absolute tick.
struct Placed {
    std::uint64_t tick = 0;
    Bytes bytes;
};

// The status byte is written out in full for each event, so the new file never depends on running
// status, which would break once events in between are dropped.
Bytes ChannelBytes(const SongEvent& e, std::uint8_t channel) {
    const auto high = static_cast<std::uint8_t>(e.status & 0xF0);
    Bytes out{static_cast<std::uint8_t>(high | channel), static_cast<std::uint8_t>(e.note & 0x7F)};
    // Program change and channel aftertouch carry one data byte.
    if (high != 0xC0 && high != 0xD0) out.push_back(static_cast<std::uint8_t>(e.velocity & 0x7F));
    return out;
}

// Gives the meta event without its delta time, or nullopt for events that do not affect timing.
// The tempo is held as one number and split into three bytes: 500000 microseconds becomes 07 A1
// 20.
std::optional<Bytes> TimingBytes(const SongEvent& e) {
    if (e.metaKind == SongEvent::MetaKind::SetTempo && !e.params.empty()) {
        const auto micros = static_cast<std::uint32_t>(e.params[0]);
        return Bytes{0xFF,
                     0x51,
                     0x03,
                     static_cast<std::uint8_t>(micros >> 16),
                     static_cast<std::uint8_t>(micros >> 8),
                     static_cast<std::uint8_t>(micros)};
    }
    if (e.metaKind == SongEvent::MetaKind::TimeSignature && e.params.size() == 4) {
        Bytes out{0xFF, 0x58, 0x04};
        for (std::int32_t byte : e.params) out.push_back(static_cast<std::uint8_t>(byte & 0xFF));
        return out;
    }
    return std::nullopt;
}

// The part's own song: a format-0 file of its channel events (its first
// MAX_SONG_NOTES notes) and the timing events of every track.
Bytes PartSong(const platform::SongFile& file, const Part& part) {
    std::vector<Placed> placed;
    // The maximum value means the limit has not been reached, so the timing loop below then keeps
    // every tempo event.
    std::uint64_t cut = UINT64_MAX;  // the tick of the last note kept
    {
        std::uint64_t tick = 0;
        std::size_t kept = 0;
        // A multiset, because the same pitch can be started twice before it ends; each end removes
        // one entry.
        std::multiset<std::uint8_t> sounding;
        for (const auto& e : file.tracks[part.track].events) {
            // Advance before any filtering: times are deltas, so skipped events still move the
            // clock.
            tick += e->time;
            if (!IsChannelEvent(*e) || e->channel != part.channel) continue;
            const bool ends = e->kind == SongEvent::Kind::NoteOff ||
                              (e->kind == SongEvent::Kind::NoteOn && e->velocity == 0);
            if (cut != UINT64_MAX) {
                // Past the last note kept: only the ends of notes still sounding.
                if (!ends) continue;
                const auto it = sounding.find(e->note);
                if (it == sounding.end()) continue;
                sounding.erase(it);
            } else if (Sounds(*e)) {
                sounding.insert(e->note);
                // Reaching the limit fixes the cut; from the next event on, the branch above lets
                // through just the ends of notes still open.
                if (++kept == Tracks::MAX_SONG_NOTES) cut = tick;
            } else if (ends) {
                if (const auto it = sounding.find(e->note); it != sounding.end())
                    sounding.erase(it);
            }
            placed.push_back({tick, ChannelBytes(*e, part.channel)});
            // With the limit reached and all kept notes ended, nothing later in the track can be
            // added.
            if (cut != UINT64_MAX && sounding.empty()) break;
        }
    }
    // Tempo changes from every track (a tempo track first at a shared tick).
    std::vector<Placed> timing;
    for (const auto& track : file.tracks) {
        std::uint64_t tick = 0;
        for (const auto& e : track.events) {
            tick += e->time;
            // Timing events at the cut's own tick are kept, later ones dropped.
            if (tick > cut) break;
            if (std::optional<Bytes> bytes = TimingBytes(*e)) timing.push_back({tick, *bytes});
        }
    }
    // Stable, so events at the same tick stay in track order.
    std::stable_sort(timing.begin(), timing.end(),
                     [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
    std::vector<Placed> events;
    events.reserve(timing.size() + placed.size());
    // On equal ticks merge takes from the first range, so a tempo change comes before the notes
    // that start with it.
    std::merge(timing.begin(), timing.end(), placed.begin(), placed.end(),
               std::back_inserter(events),
               [](const Placed& a, const Placed& b) { return a.tick < b.tick; });

    Bytes body;
    std::uint64_t previous = 0;
    // Back from absolute ticks to deltas: events at 0, 480 and 480 are written with 0, 480 and 0.
    for (const Placed& e : events) {
        PutVlq(body, static_cast<std::uint32_t>(e.tick - previous));
        previous = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // End of track, with delta 0; the chunk must close with it.
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});

    // Header of length 6, format 0, one track; the ticks per quarter follow unchanged, so the
    // copied ticks keep their meaning.
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    PutBe(out, static_cast<std::uint32_t>(file.ticksPerQuarter), 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length precedes the data, which is why the body is built first.
    PutBe(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string Stem(std::string_view fileName) {
    const std::string stem = fs::path(std::string(fileName)).stem().string();
    return OwnSongs::Shown(stem);
}

// Ignores case, so "A.MID" counts. The lambda takes unsigned char because tolower is undefined for
// negative values.
bool IsMidiName(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".mid" || ext == ".midi";
}

// The bytes of a regular file of at most MAX_FILE_BYTES; nullopt with the
// fault. The file is opened without following a link and without waiting on
// a pipe, and checked on the opened descriptor, so what is read is what was
// checked.
std::optional<Bytes> ReadSong(const fs::path& path, std::string& fault) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, before building the message can change errno.
        const int why = errno;
        fault = why == ELOOP ? "is not a regular file (a link)"
                             : std::string("cannot be opened: ") + std::strerror(why);
        return std::nullopt;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) return fault = "cannot be read", std::nullopt;
    if (!S_ISREG(status.st_mode)) return fault = "is not a regular file", std::nullopt;
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > OwnSongs::MAX_FILE_BYTES) {
        fault = "holds " + std::to_string(size) + " bytes, more than the " +
                std::to_string(OwnSongs::MAX_FILE_BYTES) + " a song may have";
        return std::nullopt;
    }
    // One byte more than its size, to see a file that grows while it is read.
    Bytes bytes(static_cast<std::size_t>(size) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        // A read may return fewer bytes than asked for, so it repeats until the end of the file or
        // a full buffer; an interrupted call is simply tried again.
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return fault = std::string("cannot be read: ") + std::strerror(errno), std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // The spare byte was filled, so the file is longer than the size that was checked.
    if (got > size) return fault = "grew while it was read", std::nullopt;
    // Drops the spare byte, and more if the file shrank meanwhile.
    bytes.resize(got);
    return bytes;
}

// The length of the UTF-8 sequence starting at `s[i]` when it is whole and
// well formed; 0 otherwise.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // Leads C0 and C1 could only start overlong two-byte forms, so they are left out here and the
    // overlong test below needs just lengths 3 and 4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 80 A6 goes 2, 80, 2026 (hex), the ellipsis.
        code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool invalid = code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF);
    // C1 controls (U+0080-U+009F) count as broken: they are control characters.
    if (overlong || invalid || (code >= 0x80 && code <= 0x9F)) return 0;
    return length;
}

}  // namespace

std::string OwnSongs::Shown(std::string_view text) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            // Tabs and line breaks become a blank; other controls go.
            if (c == '\t' || c == '\n' || c == '\r') out.push_back(' ');
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(text, i);
        // Checked only when another character is waiting, so a text of exactly MAX_NAME_CHARS gets
        // no ellipsis, even if line breaks follow it.
        if (chars == MAX_NAME_CHARS) {
            out += "\u2026";
            break;
        }
        if (length == 0) {
            // Skip a broken sequence's continuation bytes with its lead.
            out.push_back('?');
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++chars;
    }
    const auto blank = out.find_first_not_of(' ');
    // Nothing but blanks gives an empty string, which callers take as "no name".
    if (blank == std::string::npos) return {};
    out.erase(0, blank);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::vector<OwnSongs::Song> OwnSongs::Read(std::span<const std::uint8_t> bytes,
                                           std::string_view fileName, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<Song>{};
    };
    platform::SmfReader::Result parsed = platform::SmfReader::Parse(bytes);
    if (!parsed.file) return fail("not a MIDI file: " + parsed.error);
    const platform::SongFile& file = *parsed.file;
    const std::vector<Part> parts = Parts(file);
    if (parts.empty()) {
        // No melodic part was found, so any sounding note left must be on the drum channel; this
        // picks the message.
        const auto notes = platform::SmfReader::NoteOns(file);
        const bool drums =
            std::any_of(notes.begin(), notes.end(), [](const auto& e) { return Sounds(*e); });
        return fail(drums ? "it holds only drums" : "it holds no notes");
    }

    // Parts are in track order, so the front one tells whether the first track holds any.
    const bool firstHoldsNone = parts.front().track != 0;
    std::string title = file.tracks.size() == 1 || firstHoldsNone ? TrackName(file.tracks[0]) : "";
    if (title.empty()) title = Stem(fileName);
    if (title.empty()) title = "?";

    std::vector<Song> songs;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const Part& part = parts[p];
        auto track = std::make_shared<Guitar::Track>();
        if (parts.size() == 1) {
            track->name = title;
        } else {
            std::string name = TrackName(file.tracks[part.track]);
            if (name.empty()) name = "part " + std::to_string(p + 1);
            // Two parts of one track would share its name, so the channel, counted from 1, tells
            // them apart: an unnamed track with channels 0 and 2 gives "part 1 (channel 1)" and
            // "part 2 (channel 3)".
            const auto sameTrack = std::count_if(
                parts.begin(), parts.end(), [&](const Part& o) { return o.track == part.track; });
            if (sameTrack > 1) name += " (channel " + std::to_string(part.channel + 1) + ")";
            track->name = title + PART_SEPARATOR + name;
        }
        // Free, and no unlock key: opening the row stores nothing.
        track->unlocked = true;
        track->index = static_cast<int>(p);
        track->ta = PartSong(file, part);
        // The full count is kept here, even when the song data was cut at the limit.
        songs.push_back({std::move(track), part.notes});
    }
    return songs;
}

OwnSongs::Listing OwnSongs::List(const std::vector<fs::path>& folders) {
    Listing listing;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        // The error code overloads do not throw; an error ends the loop, and the files found
        // before it are still read.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (IsMidiName(it->path())) files.push_back(it->path());
        }
        if (ec) {
            platform::Log::Warning("own songs: the folder " + platform::Printable(folder.string()) +
                                   " cannot be read: " + ec.message());
        }
        // Directory order is unspecified; sorting keeps the list the same from run to run.
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            std::string fault;
            std::optional<Bytes> bytes = ReadSong(path, fault);
            std::vector<Song> songs;
            if (bytes) songs = Read(*bytes, path.filename().string(), &fault);
            // Covers both a failed read and a file without usable parts; either way the fault has
            // been set.
            if (songs.empty()) {
                ++listing.leftOut;
                // Read's faults are whole phrases, while ReadSong's start with a verb and need the
                // "it".
                platform::Log::Warning("own songs: " + platform::Printable(path.string()) + " " +
                                       (bytes ? "is left out: " : "is left out: it ") + fault);
                continue;
            }
            for (Song& song : songs) listing.songs.push_back(std::move(song));
        }
    }
    return listing;
}

// The order here is the order of the rows, as List goes through the folders in turn.
std::vector<fs::path> OwnSongs::Folders() {
    std::vector<fs::path> folders{platform::Application::PersistentDataPath() / FOLDER};
    if (const fs::path extra = platform::Application::SongsDir(); !extra.empty())
        folders.push_back(extra);
    return folders;
}

}  // namespace catalog
