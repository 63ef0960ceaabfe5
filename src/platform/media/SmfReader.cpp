#include "platform/media/SmfReader.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t CHUNK_HEADER_SIZE = 8;
constexpr std::uint32_t MIN_HEADER_LENGTH = 6;
constexpr int MAX_VLQ_BYTES = 4;
constexpr std::uint8_t META_STATUS = 0xFF;
constexpr std::uint8_t SYSEX_STATUS = 0xF0;
constexpr std::uint8_t SYSEX_ESCAPE_STATUS = 0xF7;
constexpr std::uint8_t META_SET_TEMPO = 0x51;
constexpr std::size_t SET_TEMPO_LENGTH = 3;
constexpr std::int64_t MICROSECONDS_PER_MINUTE = 60'000'000;

std::string Hex(std::uint8_t value) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += DIGITS[value >> 4];
    text += DIGITS[value & 0x0F];
    return text;
}

std::string At(std::string fault, std::size_t offset) {
    return fault + " at byte " + std::to_string(offset);
}

std::uint32_t ReadBigEndian(std::span<const std::uint8_t> bytes, std::size_t offset,
                            std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[offset + i];
    return value;
}

// A chunk id for messages: printable ASCII kept, anything else as '?'.
std::string ChunkName(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::string name;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint8_t c = bytes[offset + i];
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return name;
}

SongEvent::MetaKind MetaKindOf(std::uint8_t type) {
    using M = SongEvent::MetaKind;
    switch (type) {
        case 0x00:
            return M::SequenceNumber;
        case 0x01:
            return M::Text;
        case 0x02:
            return M::Copyright;
        case 0x03:
            return M::TrackName;
        case 0x04:
            return M::Instrument;
        case 0x05:
            return M::Lyric;
        case 0x06:
            return M::Marker;
        case 0x07:
            return M::CuePoint;
        case 0x20:
            return M::ChannelPrefix;
        case 0x2F:
            return M::EndOfTrack;
        case META_SET_TEMPO:
            return M::SetTempo;
        case 0x54:
            return M::SmpteOffset;
        case 0x58:
            return M::TimeSignature;
        case 0x59:
            return M::KeySignature;
        case 0x7F:
            return M::SequencerSpecific;
        default:
            return M::Other;
    }
}

// Data bytes that follow a channel status (0x8n-0xEn).
int DataBytesOf(std::uint8_t status) {
    const std::uint8_t high = status & 0xF0;
    return (high == 0xC0 || high == 0xD0) ? 1 : 2;
}

SongEvent::Kind ChannelKindOf(std::uint8_t status, std::uint8_t velocity) {
    using K = SongEvent::Kind;
    switch (status & 0xF0) {
        case 0x80:
            return K::NoteOff;
        case 0x90:
            return velocity == 0 ? K::NoteOff : K::NoteOn;
        case 0xA0:
            return K::KeyAftertouch;
        case 0xB0:
            return K::Controller;
        case 0xC0:
            return K::ProgramChange;
        case 0xD0:
            return K::ChannelAftertouch;
        case 0xE0:
            return K::PitchBend;
        default:
            return K::Other;
    }
}

// Reads the events of one track chunk. Every read is checked against the end
// of the chunk; offsets in messages are offsets in the whole file.
class TrackParser {
  public:
    TrackParser(std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t end,
                std::size_t trackIndex)
        : _bytes(bytes),
          _pos(begin),
          _end(end),
          _prefix("track " + std::to_string(trackIndex) + ": ") {}

    // Fills track; false with error set on a malformed event.
    bool Parse(SongTrack& track, std::string& error) {
        std::uint8_t runningStatus = 0;
        while (_pos < _end) {
            const std::size_t eventStart = _pos;
            auto event = std::make_shared<SongEvent>();
            if (!ReadVlq(event->time, error)) return false;
            track.totalTime += event->time;

            std::uint8_t first = 0;
            if (!ReadByte(first, eventStart, error)) return false;
            if (first < 0x80) {
                // Running status: the byte read is the first data byte.
                if (runningStatus == 0) {
                    error = At(_prefix + "data byte " + Hex(first) + " with no running status",
                               _pos - 1);
                    return false;
                }
                if (!ReadChannel(*event, runningStatus, first, eventStart, error)) return false;
            } else if (first < 0xF0) {
                runningStatus = first;
                std::uint8_t data = 0;
                if (!ReadData(data, eventStart, error)) return false;
                if (!ReadChannel(*event, first, data, eventStart, error)) return false;
            } else if (first == META_STATUS) {
                runningStatus = 0;
                if (!ReadMeta(*event, eventStart, error)) return false;
            } else if (first == SYSEX_STATUS || first == SYSEX_ESCAPE_STATUS) {
                runningStatus = 0;
                event->status = first;
                if (!ReadPayload(*event, eventStart, error)) return false;
            } else {
                error = At(_prefix + "status byte " + Hex(first) + " is not allowed in a file",
                           _pos - 1);
                return false;
            }
            const bool end = event->metaKind == SongEvent::MetaKind::EndOfTrack;
            track.events.push_back(std::move(event));
            // Bytes after the end-of-track event belong to no event.
            if (end) break;
        }
        return true;
    }

  private:
    bool ReadByte(std::uint8_t& out, std::size_t eventStart, std::string& error) {
        if (_pos >= _end) {
            error = At(_prefix + "event runs past the end of its chunk", eventStart);
            return false;
        }
        out = _bytes[_pos++];
        return true;
    }

    bool ReadData(std::uint8_t& out, std::size_t eventStart, std::string& error) {
        if (!ReadByte(out, eventStart, error)) return false;
        if (out >= 0x80) {
            error = At(_prefix + "data byte " + Hex(out) + " has its high bit set", _pos - 1);
            return false;
        }
        return true;
    }

    // A variable-length quantity of at most four bytes (values up to 0x0FFFFFFF).
    bool ReadVlq(std::uint32_t& out, std::string& error) {
        const std::size_t start = _pos;
        out = 0;
        for (int i = 0; i < MAX_VLQ_BYTES; ++i) {
            std::uint8_t b = 0;
            if (!ReadByte(b, start, error)) return false;
            out = (out << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        error = At(_prefix + "variable-length quantity longer than 4 bytes", start);
        return false;
    }

    bool ReadChannel(SongEvent& event, std::uint8_t status, std::uint8_t first,
                     std::size_t eventStart, std::string& error) {
        std::uint8_t second = 0;
        if (DataBytesOf(status) == 2 && !ReadData(second, eventStart, error)) return false;
        event.status = status;
        event.channel = status & 0x0F;
        event.note = first;
        event.velocity = second;
        event.kind = ChannelKindOf(status, second);
        return true;
    }

    // A length (VLQ) and that many bytes, kept in params.
    bool ReadPayload(SongEvent& event, std::size_t eventStart, std::string& error) {
        std::uint32_t length = 0;
        if (!ReadVlq(length, error)) return false;
        if (length > _end - _pos) {
            error = At(_prefix + "event runs past the end of its chunk", eventStart);
            return false;
        }
        event.params.assign(_bytes.begin() + static_cast<std::ptrdiff_t>(_pos),
                            _bytes.begin() + static_cast<std::ptrdiff_t>(_pos + length));
        _pos += length;
        return true;
    }

    bool ReadMeta(SongEvent& event, std::size_t eventStart, std::string& error) {
        std::uint8_t type = 0;
        if (!ReadByte(type, eventStart, error)) return false;
        event.status = META_STATUS;
        event.metaType = type;
        event.metaKind = MetaKindOf(type);
        if (!ReadPayload(event, eventStart, error)) return false;
        if (event.metaKind == SongEvent::MetaKind::SetTempo) {
            if (event.params.size() < SET_TEMPO_LENGTH) {
                error = At(_prefix + "set-tempo event with " + std::to_string(event.params.size()) +
                               " data bytes (needs 3)",
                           eventStart);
                return false;
            }
            const std::int32_t micros =
                (event.params[0] << 16) | (event.params[1] << 8) | event.params[2];
            event.params.assign(1, micros);
        }
        return true;
    }

    std::span<const std::uint8_t> _bytes;
    std::size_t _pos;
    std::size_t _end;
    std::string _prefix;
};

SmfReader::Result Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

SmfReader::Result SmfReader::Parse(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    if (size < CHUNK_HEADER_SIZE) {
        return Fail(
            At("file too short for a header chunk (" + std::to_string(size) + " bytes)", 0));
    }
    if (ReadBigEndian(bytes, 0, 4) != 0x4D546864) {  // "MThd"
        return Fail(At("not a Standard MIDI File: no \"MThd\" header chunk", 0));
    }
    const std::uint32_t headerLength = ReadBigEndian(bytes, 4, 4);
    if (headerLength < MIN_HEADER_LENGTH) {
        return Fail(At("header chunk length " + std::to_string(headerLength) + " is below 6", 4));
    }
    if (headerLength > size - CHUNK_HEADER_SIZE) {
        return Fail(At("header chunk runs past the end of the file", 4));
    }

    SongFile file;
    file.format = static_cast<int>(ReadBigEndian(bytes, 8, 2));
    const std::uint32_t trackCount = ReadBigEndian(bytes, 10, 2);
    const std::uint16_t division = static_cast<std::uint16_t>(ReadBigEndian(bytes, 12, 2));
    if (file.format > 2) {
        return Fail(At("unsupported format " + std::to_string(file.format), 8));
    }
    if (division & 0x8000) {
        // SMPTE timing counts ticks per second, not per quarter note: the song
        // could only be timed wrongly, so it is refused.
        const int frames = -static_cast<std::int8_t>(division >> 8);
        return Fail(At("SMPTE time division (" + std::to_string(frames) + " frames/s, " +
                           std::to_string(division & 0xFF) + " ticks per frame) is not supported",
                       12));
    }
    if (division == 0) return Fail(At("time division of 0 ticks per quarter note", 12));
    file.ticksPerQuarter = division;

    // Never trust the count for the reservation: each chunk needs 8 bytes.
    file.tracks.reserve(std::min<std::size_t>(trackCount, size / CHUNK_HEADER_SIZE));
    std::size_t pos = CHUNK_HEADER_SIZE + headerLength;
    while (file.tracks.size() < trackCount) {
        const std::size_t index = file.tracks.size();
        if (pos >= size) {
            return Fail(At("track " + std::to_string(index) + ": missing, the header announces " +
                               std::to_string(trackCount) + " tracks and the file ends after " +
                               std::to_string(index),
                           pos));
        }
        if (size - pos < CHUNK_HEADER_SIZE) {
            return Fail(At(
                "track " + std::to_string(index) + ": chunk header runs past the end of the file",
                pos));
        }
        const bool isTrack = ReadBigEndian(bytes, pos, 4) == 0x4D54726B;  // "MTrk"
        const std::uint32_t length = ReadBigEndian(bytes, pos + 4, 4);
        const std::size_t body = pos + CHUNK_HEADER_SIZE;
        if (length > size - body) {
            const std::string what = isTrack ? "track " + std::to_string(index) + ": chunk"
                                             : "chunk \"" + ChunkName(bytes, pos) + "\"";
            return Fail(At(what + " runs past the end of the file", pos));
        }
        if (isTrack) {
            SongTrack track;
            std::string error;
            if (!TrackParser(bytes, body, body + length, index).Parse(track, error)) {
                return Fail(std::move(error));
            }
            file.tracks.push_back(std::move(track));
        }
        pos = body + length;
    }
    return {std::move(file), {}};
}

void SmfReader::Merge(SongFile& file) {
    struct Placed {
        std::uint64_t tick;
        SongEventPtr event;
    };
    std::vector<Placed> placed;
    std::size_t count = 0;
    for (const SongTrack& track : file.tracks) count += track.events.size();
    placed.reserve(count);
    // Gathered track by track in file order, so a stable sort by tick alone
    // breaks ties by track order, then file order.
    for (SongTrack& track : file.tracks) {
        std::uint64_t tick = 0;
        for (SongEventPtr& event : track.events) {
            tick += event->time;
            placed.push_back({tick, std::move(event)});
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.tick < b.tick; });

    SongTrack merged;
    merged.events.reserve(placed.size());
    std::uint64_t previous = 0;
    for (Placed& p : placed) {
        // No gap in the merged order exceeds the delta of the later event in
        // its own track, so it fits the 32-bit time.
        p.event->time = static_cast<std::uint32_t>(p.tick - previous);
        previous = p.tick;
        merged.events.push_back(std::move(p.event));
    }
    merged.totalTime = previous;
    file.tracks.clear();
    file.tracks.push_back(std::move(merged));
}

std::vector<SongEventPtr> SmfReader::EventsOfKind(const SongFile& file, SongEvent::Kind kind,
                                                  SongEvent::MetaKind metaKind) {
    std::vector<SongEventPtr> events;
    for (const SongTrack& track : file.tracks) {
        for (const SongEventPtr& event : track.events) {
            if (event->kind == kind && event->metaKind == metaKind) events.push_back(event);
        }
    }
    return events;
}

std::optional<int> SmfReader::FirstTempo(const SongFile& file) {
    for (const SongTrack& track : file.tracks) {
        for (const SongEventPtr& event : track.events) {
            if (event->metaKind != SongEvent::MetaKind::SetTempo) continue;
            if (event->params.empty() || event->params[0] <= 0) return std::nullopt;
            return static_cast<int>(MICROSECONDS_PER_MINUTE / event->params[0]);
        }
    }
    return std::nullopt;
}

std::vector<SongEventPtr> SmfReader::NoteOns(const SongFile& file) {
    return EventsOfKind(file, SongEvent::Kind::NoteOn, SongEvent::MetaKind::None);
}

}  // namespace platform
