// Links every library of the browser build's dependency prefix and makes each
// do one real piece of work, so a broken or mis-flagged library shows up before
// the game is built against it. Built and run under node by run-smoke.sh; the
// files it reads are embedded at /assets.
//
// Prints one "OK <library>: ..." line per library and exits 0, or prints
// "FAIL <library>: ..." and exits 1.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <lame/lame.h>
#include <rubberband/RubberBandStretcher.h>
#include <sndfile.h>
#include <sqlite3.h>

#include <pugixml.hpp>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each check calls this at its first problem and relies on it never coming back: the code after a
// failed test uses the pointer or count without testing it again. std::exit doesn't unwind the
// stack, so handles still open in the caller are left to the end of the process.
[[noreturn]] void Fail(const std::string& what, const std::string& why) {
    std::printf("FAIL %s: %s\n", what.c_str(), why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

void Ok(const std::string& what, const std::string& detail) {
    std::printf("OK %s: %s\n", what.c_str(), detail.c_str());
    std::fflush(stdout);
}

// Reads the whole file in binary mode, so no byte is translated. A file that cannot be opened ends
// the run; an empty one gives an empty vector.
std::vector<char> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("files", std::string("cannot open ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr double kPi = 3.14159265358979323846;

// One channel of a sine at half of full scale, starting at zero. The product starts with a double,
// so dividing by the integer rate loses no fraction. At 44100 Hz a 440 Hz tone takes about 100
// samples per cycle.
std::vector<float> Sine(int rate, int frames, double hz) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        out[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * kPi * hz * i / rate));
    }
    return out;
}

// Runs a small query on a database held in memory, so SQLite's file access plays no part in the
// result. The rows 20 and 22 must sum to 42.
void CheckSqlite() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) Fail("sqlite3", "cannot open :memory:");
    char* err = nullptr;
    if (sqlite3_exec(db,
                     "CREATE TABLE t(x INTEGER);"
                     "INSERT INTO t VALUES (20), (22);",
                     nullptr, nullptr, &err) != SQLITE_OK) {
        Fail("sqlite3", err ? err : "exec failed");
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sum(x) FROM t", -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW) {
        Fail("sqlite3", sqlite3_errmsg(db));
    }
    const int sum = sqlite3_column_int(st, 0);
    // The statement has to be finalized before the close, because sqlite3_close refuses a
    // connection that still has one. The sum was copied out beforehand, as the column can't be
    // read afterwards.
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (sum != 42) Fail("sqlite3", "sum is " + std::to_string(sum));
    // Zero means the library was compiled with its mutexes left out.
    if (sqlite3_threadsafe() == 0) Fail("sqlite3", "built without thread safety");
    Ok("sqlite3", std::string(sqlite3_libversion()) + ", query gave 42");
}

void CheckPugixml() {
    pugi::xml_document doc;
    const auto res =
        doc.load_string("<song title=\"Minuet\"><note pitch=\"64\"/><note pitch=\"67\"/></song>");
    if (!res) Fail("pugixml", res.description());
    int notes = 0;
    // Each comparison adds 0 or 1. A missing or non-numeric pitch reads as 0 and isn't counted, so
    // reaching 2 needs both the elements and their attributes (64 and 67) to be parsed.
    for (auto n : doc.child("song").children("note")) notes += n.attribute("pitch").as_int() > 0;
    if (notes != 2 || std::string(doc.child("song").attribute("title").value()) != "Minuet") {
        Fail("pugixml", "wrong tree");
    }
    // Exceptions must cross the library: the whole build relies on them.
    try {
        throw std::runtime_error("thrown");
    } catch (const std::runtime_error&) {
    }
    Ok("pugixml", "parsed 2 notes");
}

// Encodes one second of a 440 Hz tone to mono MP3 in memory, then judges the result by its size
// and by finding a frame header.
void CheckLame() {
    const int rate = 44100;
    const auto pcm = Sine(rate, rate, 440.0);
    lame_t lame = lame_init();
    if (!lame) Fail("lame", "lame_init failed");
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    // Must follow the setters above and precede encoding: it turns the chosen settings into the
    // encoder's working state.
    if (lame_init_params(lame) < 0) Fail("lame", "lame_init_params failed");
    // Room for the worst case of one call: 1.25 bytes per sample plus 7200, here 62325 bytes for
    // 44100 samples.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * rate + 7200));
    const int n = lame_encode_buffer_ieee_float(lame, pcm.data(), pcm.data(), rate, mp3.data(),
                                                static_cast<int>(mp3.size()));
    if (n < 0) Fail("lame", "encode failed: " + std::to_string(n));
    // The encoder holds back samples until it can fill a frame, so the flush writes the rest right
    // behind the first n bytes. That is why n is tested for a negative error code before it is
    // used as an offset.
    const int tail = lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    lame_close(lame);
    if (tail < 0) Fail("lame", "flush failed");
    const int total = n + tail;
    // About 16 kB for a second at 128 kbit/s; the first frame starts with a sync word.
    if (total < 12000 || total > 24000) Fail("lame", "odd size " + std::to_string(total));
    size_t sync = 0;
    // A frame header opens with eleven set bits: a byte of 0xFF, then one whose top three bits are
    // set (0xFB & 0xE0 is 0xE0). The bound on sync + 1 keeps the second byte inside the encoded
    // data.
    while (sync + 1 < static_cast<size_t>(total) &&
           !(mp3[sync] == 0xFF && (mp3[sync + 1] & 0xE0) == 0xE0))
        ++sync;
    if (sync + 1 >= static_cast<size_t>(total)) Fail("lame", "no MPEG frame sync");
    Ok("lame",
       get_lame_version() + std::string(", 1 s of sine -> ") + std::to_string(total) + " bytes");
}

void CheckSndfile() {
    SF_INFO info{};
    SNDFILE* f = sf_open("/assets/click.ogg", SFM_READ, &info);
    // With no handle to ask, sf_strerror(nullptr) gives the error of the failed open.
    if (!f) Fail("sndfile", std::string("/assets/click.ogg: ") + sf_strerror(nullptr));
    if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_VORBIS)
        Fail("sndfile", "not read as Vorbis");
    std::vector<float> buf(static_cast<size_t>(info.frames * info.channels));
    // Counts in frames, not samples: a stereo file of 1000 frames fills 2000 floats, which is why
    // the buffer is sized by frames times channels.
    const sf_count_t got = sf_readf_float(f, buf.data(), info.frames);
    sf_close(f);
    if (got != info.frames || got <= 0) Fail("sndfile", "short read");
    float peak = 0;
    for (float v : buf) peak = std::fmax(peak, std::fabs(v));
    if (peak <= 0.0f) Fail("sndfile", "silent decode");

    // The game writes its recordings as WAV.
    SF_INFO out{};
    out.samplerate = info.samplerate;
    out.channels = info.channels;
    out.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* w = sf_open("/tmp/smoke.wav", SFM_WRITE, &out);
    if (!w) Fail("sndfile", std::string("/tmp/smoke.wav: ") + sf_strerror(nullptr));
    if (sf_writef_float(w, buf.data(), got) != got) Fail("sndfile", "short WAV write");
    // Closing completes the WAV header with the final length, so it must come before the file is
    // opened again for reading.
    sf_close(w);
    SF_INFO back{};
    SNDFILE* r = sf_open("/tmp/smoke.wav", SFM_READ, &back);
    if (!r || back.frames != got || back.channels != info.channels)
        Fail("sndfile", "WAV read back differs");
    sf_close(r);
    Ok("sndfile", std::string(sf_version_string()) + ", " + std::to_string(got) +
                      " Vorbis frames at " + std::to_string(info.samplerate) +
                      " Hz, WAV round trip");
}

// Stretches one second of a 220 Hz tone to twice its length at unchanged pitch (time ratio 2.0,
// pitch scale 1.0).
void CheckRubberBand() {
    using RubberBand::RubberBandStretcher;
    const int rate = 44100;
    const auto in = Sine(rate, rate, 220.0);
    RubberBandStretcher rb(rate, 1, RubberBandStretcher::OptionProcessOffline, 2.0, 1.0);
    const float* chans[1] = {in.data()};
    // Offline mode takes the input twice: study sees all of it first, then process does the
    // stretching. The last argument marks the block as the final one in each pass.
    rb.study(chans, in.size(), true);
    rb.process(chans, in.size(), true);
    std::vector<float> out;
    std::vector<float> block(4096);
    int avail = 0;
    // available() gives 0 when nothing is ready and -1 once all output has been taken, so both end
    // the loop. Each pass takes at most one block of 4096 frames.
    while ((avail = rb.available()) > 0) {
        float* outs[1] = {block.data()};
        const size_t n =
            rb.retrieve(outs, std::min<size_t>(block.size(), static_cast<size_t>(avail)));
        out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(n));
    }
    // Stretched to twice the length, give or take the edges.
    if (out.size() < in.size() * 18 / 10 || out.size() > in.size() * 22 / 10) {
        Fail("rubberband", "stretched to " + std::to_string(out.size()) + " frames");
    }
    Ok("rubberband", "1 s stretched x2 -> " + std::to_string(out.size()) + " frames");
}

void CheckImages() {
    // IMG_Init returns the set of formats that are ready, so the PNG bit is tested rather than the
    // whole value.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) Fail("SDL2_image", IMG_GetError());
    for (const char* path : {"/assets/image.png", "/assets/image.svg"}) {
        const auto data = ReadFile(path);
        // The stream reads straight from data without copying it, so the vector must outlive the
        // load. The 1 passed to IMG_Load_RW makes that call close the stream, whether or not it
        // succeeds.
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        SDL_Surface* s = IMG_Load_RW(rw, 1);
        if (!s) Fail("SDL2_image", std::string(path) + ": " + IMG_GetError());
        if (s->w <= 0 || s->h <= 0) Fail("SDL2_image", std::string(path) + ": empty image");
        Ok("SDL2_image",
           std::string(path) + " " + std::to_string(s->w) + "x" + std::to_string(s->h));
        SDL_FreeSurface(s);
    }
    // A format that is off must be refused, not half-read.
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    SDL_Surface* g = IMG_Load_RW(SDL_RWFromConstMem(gif, sizeof gif), 1);
    if (g) Fail("SDL2_image", "GIF loaded though GIF support is off");
    IMG_Quit();
}

void CheckFont() {
    if (TTF_Init() != 0) Fail("SDL2_ttf", TTF_GetError());
    TTF_Font* font = TTF_OpenFont("/assets/font.ttf", 32);
    if (!font) Fail("SDL2_ttf", std::string("/assets/font.ttf: ") + TTF_GetError());
    SDL_Surface* g = TTF_RenderGlyph_Blended(font, 'A', SDL_Color{255, 255, 255, 255});
    if (!g || g->w <= 0 || g->h <= 0) Fail("SDL2_ttf", std::string("glyph: ") + TTF_GetError());
    // Some pixel of the glyph must be drawn.
    bool inked = false;
    SDL_LockSurface(g);
    for (int y = 0; y < g->h && !inked; ++y) {
        // Blended glyphs are 32-bit pixels with alpha. The pitch is the row length in bytes and
        // may exceed the width, so rows are stepped by pitch / 4 pixels.
        const auto* row = static_cast<const Uint32*>(g->pixels) + y * (g->pitch / 4);
        for (int x = 0; x < g->w && !inked; ++x) inked = (row[x] & g->format->Amask) != 0;
    }
    SDL_UnlockSurface(g);
    if (!inked) Fail("SDL2_ttf", "glyph has no ink");
    Ok("SDL2_ttf", "glyph 'A' " + std::to_string(g->w) + "x" + std::to_string(g->h));
    // The surface and the font are released before TTF_Quit, which shuts down the library the font
    // belongs to.
    SDL_FreeSurface(g);
    TTF_CloseFont(font);
    TTF_Quit();
}

// Hands back two different values by two routes: 7 through the shared atomic and 11 as the
// thread's exit status.
int ThreadBody(void* arg) {
    static_cast<std::atomic<int>*>(arg)->store(7);
    return 11;
}

void CheckSdl() {
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) Fail("SDL2", SDL_GetError());
    std::atomic<int> seen{0};
    SDL_Thread* t = SDL_CreateThread(ThreadBody, "smoke", &seen);
    if (!t) Fail("SDL2", std::string("thread: ") + SDL_GetError());
    int rc = 0;
    // Waiting also keeps seen alive for as long as the thread may write to it, since it is a local
    // of this function.
    SDL_WaitThread(t, &rc);
    if (rc != 11 || seen.load() != 7) Fail("SDL2", "thread did not run");
    SDL_version v;
    SDL_GetVersion(&v);
    Ok("SDL2", std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                   std::to_string(v.patch) + ", a thread ran");
}

}  // namespace

// SDL is started by the first check and stays up until SDL_Quit, after the image and font checks.
// Since a failed check ends the process, the last line is printed only when all of them passed.
int main(int, char**) {
    CheckSdl();
    CheckSqlite();
    CheckPugixml();
    CheckLame();
    CheckSndfile();
    CheckRubberBand();
    CheckImages();
    CheckFont();
    SDL_Quit();
    std::printf("OK all\n");
    return 0;
}
