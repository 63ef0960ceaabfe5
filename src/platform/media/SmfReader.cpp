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

// Typical songs take three to five bytes an event (running status makes a
// note three); reservations from a chunk's length use the low end.
constexpr std::size_t TYPICAL_EVENT_BYTES = 3;
constexpr std::size_t MIN_BLOCK_EVENTS = 64;
constexpr std::size_t MAX_BLOCK_EVENTS = 1 << 16;

// The events of one parse, in blocks that never grow once made, so an event
// never moves after its pointer is taken; the pointers share this store.
// Blocks start at a guess from the file's size and double up to a cap, so
// a file with few events for its size never reserves much.
class EventStore {
  public:
    explicit EventStore(std::size_t fileSize)
        : _next(std::clamp(fileSize / TYPICAL_EVENT_BYTES, MIN_BLOCK_EVENTS, MAX_BLOCK_EVENTS)) {}

    SongEvent& Add() {
        if (_blocks.empty() || _blocks.back().size() == _blocks.back().capacity()) {
            _blocks.emplace_back().reserve(_next);
            _next = std::min(_next * 2, MAX_BLOCK_EVENTS);
        }
        return _blocks.back().emplace_back();
    }

  private:
    std::vector<std::vector<SongEvent>> _blocks;
    std::size_t _next;
};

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

    // Fills track with events placed in store; false with error set on a
    // malformed event.
    bool Parse(SongTrack& track, const std::shared_ptr<EventStore>& store, std::string& error) {
        track.events.reserve((_end - _pos) / TYPICAL_EVENT_BYTES);
        std::uint8_t runningStatus = 0;
        while (_pos < _end) {
            const std::size_t eventStart = _pos;
            SongEvent& event = store->Add();
            if (ReadChannelQuickly(event, runningStatus)) {
                track.totalTime += event.time;
                track.events.emplace_back(store, &event);
                continue;
            }
            if (!ReadVlq(event.time, error)) return false;
            track.totalTime += event.time;

            std::uint8_t first = 0;
            if (!ReadByte(first, eventStart, error)) return false;
            if (first < 0x80) {
                // Running status: the byte read is the first data byte.
                if (runningStatus == 0) {
                    error = At(_prefix + "data byte " + Hex(first) + " with no running status",
                               _pos - 1);
                    return false;
                }
                if (!ReadChannel(event, runningStatus, first, eventStart, error)) return false;
            } else if (first < 0xF0) {
                runningStatus = first;
                std::uint8_t data = 0;
                if (!ReadData(data, eventStart, error)) return false;
                if (!ReadChannel(event, first, data, eventStart, error)) return false;
            } else if (first == META_STATUS) {
                runningStatus = 0;
                if (!ReadMeta(event, eventStart, error)) return false;
            } else if (first == SYSEX_STATUS || first == SYSEX_ESCAPE_STATUS) {
                runningStatus = 0;
                event.status = first;
                if (!ReadPayload(event, eventStart, error)) return false;
            } else {
                error = At(_prefix + "status byte " + Hex(first) + " is not allowed in a file",
                           _pos - 1);
                return false;
            }
            // Shares the store's count: no allocation per event.
            track.events.emplace_back(store, &event);
            // Bytes after the end-of-track event belong to no event.
            if (event.metaKind == SongEvent::MetaKind::EndOfTrack) break;
        }
        return true;
    }

  private:
    // The most bytes a channel event takes: a 4-byte delta, status, 2 data.
    static constexpr std::size_t LONGEST_CHANNEL_EVENT = 7;

    // The common case without a check per byte: a channel event, its status
    // given or running, with at least LONGEST_CHANNEL_EVENT bytes left in the
    // chunk. Anything else (meta, system-exclusive, any fault) returns false
    // having changed nothing, and the checked reads take the event from the
    // start, so faults are reported alike.
    bool ReadChannelQuickly(SongEvent& event, std::uint8_t& runningStatus) {
        if (_end - _pos < LONGEST_CHANNEL_EVENT) return false;
        const std::uint8_t* p = _bytes.data() + _pos;
        std::uint32_t time = p[0] & 0x7Fu;
        std::size_t i = 1;
        if (p[0] & 0x80) {
            for (;;) {
                if (i == MAX_VLQ_BYTES) return false;
                time = (time << 7) | (p[i] & 0x7Fu);
                if ((p[i++] & 0x80) == 0) break;
            }
        }
        std::uint8_t status = p[i];
        if (status < 0x80) {
            if (runningStatus == 0) return false;
            status = runningStatus;
        } else if (status < 0xF0) {
            ++i;
        } else {
            return false;
        }
        const std::uint8_t first = p[i++];
        std::uint8_t second = 0;
        if (DataBytesOf(status) == 2) second = p[i++];
        if ((first | second) & 0x80) return false;
        runningStatus = status;
        event.time = time;
        event.status = status;
        event.channel = status & 0x0F;
        event.note = first;
        event.velocity = second;
        event.kind = ChannelKindOf(status, second);
        _pos += i;
        return true;
    }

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

    // A length (VLQ) whose bytes all lie inside the chunk.
    bool ReadLength(std::uint32_t& length, std::size_t eventStart, std::string& error) {
        if (!ReadVlq(length, error)) return false;
        if (length > _end - _pos) {
            error = At(_prefix + "event runs past the end of its chunk", eventStart);
            return false;
        }
        return true;
    }

    // A length (VLQ) and that many bytes, kept in params.
    bool ReadPayload(SongEvent& event, std::size_t eventStart, std::string& error) {
        std::uint32_t length = 0;
        if (!ReadLength(length, eventStart, error)) return false;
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
        if (event.metaKind != SongEvent::MetaKind::SetTempo) {
            return ReadPayload(event, eventStart, error);
        }
        std::uint32_t length = 0;
        if (!ReadLength(length, eventStart, error)) return false;
        if (length < SET_TEMPO_LENGTH) {
            error = At(_prefix + "set-tempo event with " + std::to_string(length) +
                           " data bytes (needs 3)",
                       eventStart);
            return false;
        }
        const std::int32_t micros =
            (_bytes[_pos] << 16) | (_bytes[_pos + 1] << 8) | _bytes[_pos + 2];
        event.params.assign(1, micros);
        _pos += length;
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
    const auto store = std::make_shared<EventStore>(size);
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
            if (!TrackParser(bytes, body, body + length, index).Parse(track, store, error)) {
                return Fail(std::move(error));
            }
            file.tracks.push_back(std::move(track));
        }
        pos = body + length;
    }
    return {std::move(file), {}};
}

void SmfReader::Merge(SongFile& file) {
    // A k-way merge of the tracks, each already in tick order: a min-heap of
    // the next event of every track, keyed by (tick, track index), so events
    // at the same tick come in track order and, within a track, in file order.
    // A track holds fewer than 2^31 events (two bytes each in a chunk whose
    // length has 32 bits) and a file fewer than 2^16 tracks.
    struct Cursor {
        std::uint64_t tick;  // absolute tick of the track's next event
        std::uint32_t track;
        std::uint32_t next;  // index of that event in its track
    };
    const auto before = [](const Cursor& a, const Cursor& b) {
        return a.tick < b.tick || (a.tick == b.tick && a.track < b.track);
    };
    constexpr std::size_t PREFETCH_AHEAD = 8;
    std::vector<Cursor> heap;
    heap.reserve(file.tracks.size());
    std::size_t count = 0;
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        const std::vector<SongEventPtr>& events = file.tracks[t].events;
        count += events.size();
        if (!events.empty()) heap.push_back({events[0]->time, static_cast<std::uint32_t>(t), 0});
    }
    // Puts `moving` at slot i or below, where it keeps the heap ordered.
    const auto siftDown = [&heap, &before](std::size_t i, const Cursor moving) {
        const std::size_t n = heap.size();
        for (;;) {
            std::size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && before(heap[child + 1], heap[child])) ++child;
            if (!before(heap[child], moving)) break;
            heap[i] = heap[child];
            i = child;
        }
        heap[i] = moving;
    };
    for (std::size_t i = heap.size() / 2; i-- > 0;) siftDown(i, heap[i]);

    SongTrack merged;
    merged.events.reserve(count);
    std::uint64_t previous = 0;
    while (!heap.empty()) {
        // Kept in registers while the heap is ordered again.
        Cursor top = heap[0];
        std::vector<SongEventPtr>& events = file.tracks[top.track].events;
        SongEventPtr& event = events[top.next];
        // No gap in the merged order exceeds the delta of the later event in
        // its own track, so it fits the 32-bit time.
        event->time = static_cast<std::uint32_t>(top.tick - previous);
        previous = top.tick;
        merged.events.push_back(std::move(event));
        if (++top.next < events.size()) {
            // Tracks interleave finely in a busy song: fetch a few events of
            // this one ahead, as too many streams outrun the hardware's guess.
            if (top.next + PREFETCH_AHEAD < events.size()) {
                __builtin_prefetch(events[top.next + PREFETCH_AHEAD].get(), 1);
            }
            top.tick += events[top.next]->time;
        } else {
            top = heap.back();
            heap.pop_back();
            if (heap.empty()) break;
        }
        siftDown(0, top);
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
