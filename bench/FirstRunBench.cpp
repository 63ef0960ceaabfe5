// The first start of a fresh install: the first-run setup seeds 80 keys in
// the key-value store, each one on the disk before the game goes on. As one
// batch (one commit) against 80 commits of one write each, which is what
// the store does for writes outside a batch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "TempDataDir.h"
#include "catalog/XPrefs.h"
#include "platform/store/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;
using platform::PlayerPrefs;

// A fresh store in a folder of its own for each iteration.
template <class Seed>
void FreshInstall(benchmark::State& state, Seed seed) {
    bench::TempDataDir data;
    for (auto _ : state) {
        state.PauseTiming();
        PlayerPrefs::ResetRunState();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(data.path() / (std::string(PlayerPrefs::FILE_NAME) + suffix));
        // Opening the new store is not part of the setup.
        benchmark::DoNotOptimize(PlayerPrefs::HasKey(catalog::XPrefs::inited_key));
        state.ResumeTiming();
        seed();
    }
}

void BM_FirstRunSetup(benchmark::State& state) {
    FreshInstall(state, [] { catalog::XPrefs::Init(); });
}
BENCHMARK(BM_FirstRunSetup)->Unit(benchmark::kMillisecond);

void BM_FirstRunKeysOneByOne(benchmark::State& state) {
    FreshInstall(state, [] {
        PlayerPrefs::SetString(catalog::XPrefs::inited_key, catalog::XPrefs::INITED_VALUE);
        for (const std::string& key : catalog::XPrefs::chordsKeys()) PlayerPrefs::SetInt(key, 1);
        for (const char* key : catalog::XPrefs::ITEM_KEYS)
            PlayerPrefs::SetString(key, catalog::XPrefs::ITEM_LOCKED);
    });
}
BENCHMARK(BM_FirstRunKeysOneByOne)->Unit(benchmark::kMillisecond);

}  // namespace
