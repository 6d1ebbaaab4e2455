// The journal's cost: a save with its journal entry against one without, and
// reading back an image's history from a journal of 10,000 entries.
#include "rom/history/data_folder.h"
#include "rom/history/image_history.h"
#include "rom/record_io.h"
#include "rom/sample_image.h"
#include "rom/tables.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An image of its own, its journals in a data folder of its own.
struct JournalFixture {
    fs::path folder;
    fs::path image;
    std::string previous;

    explicit JournalFixture(const char* name)
    {
        // Keeps any data folder already chosen through the environment, so the destructor can put
        // it back instead of unsetting it.
        if (const char* chosen = std::getenv("VELDRA_FORGE_DATA_DIR"))
            previous = chosen;
        // The process id and the benchmark's name keep each benchmark's folder apart from the
        // others and from other runs of the program.
        folder = fs::temp_directory_path() / ("veldra-bench-journal-" + std::to_string(::getpid()) + "-" + name);
        fs::create_directories(folder);
        ::setenv("VELDRA_FORGE_DATA_DIR", (folder / "data").c_str(), 1);
        image = folder / "sample.sfc";
        // No benchmark can run without the image, so a failed write stops the program.
        if (!writeSampleImage(image))
            std::abort();
    }
    ~JournalFixture()
    {
        if (previous.empty())
            ::unsetenv("VELDRA_FORGE_DATA_DIR");
        else
            ::setenv("VELDRA_FORGE_DATA_DIR", previous.c_str(), 1);
        // The error_code form of remove_all reports a failure here instead of throwing from a
        // destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// One weapon record saved with its attack flipped between two values, as a window's Save does.
ExpectedWrite nextWrite(const RomImage& image, int& flip)
{
    const Bytes before = *readRecord(image, tables::weapons, 4);
    Bytes after = before;
    // The attack alternates 11, 10, 11, … (flip 0 gives 11, flip 1 gives 10), so each save changes
    // the record that the one before it wrote.
    after[0] = (flip++ % 2) ? 10 : 11;
    // The bytes just read travel as the record's expected content, beside the new bytes.
    return {&tables::weapons, 4, before, after};
}

void BM_SaveWithoutJournal(benchmark::State& state)
{
    JournalFixture f("plain");
    const RomImage image(f.image);
    int flip = 0;
    for (auto _ : state) {
        const ExpectedWrite write = nextWrite(image, flip);
        if (!writeCheckedAll(image, {&write, 1}))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveWithoutJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveWithJournalEntry(benchmark::State& state)
{
    JournalFixture f("journalled");
    const RomImage image(f.image);
    ImageHistory history;
    int flip = 0;
    for (auto _ : state) {
        const ExpectedWrite write = nextWrite(image, flip);
        if (!history.save(image, {&write, 1}, SaveRequest{"Sword 4", "Weapon", false}))
            state.SkipWithError("the save failed");
    }
    // Makes sure the timed saves really wrote a journal, and did not only write the image.
    if (!history.journalFile() || !fs::exists(*history.journalFile()))
        state.SkipWithError("no journal was written");
}
BENCHMARK(BM_SaveWithJournalEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// Load of an image: its history rebuilt from a journal of 10,000 saves.
void BM_LoadHistoryOf10000Entries(benchmark::State& state)
{
    JournalFixture f("full");
    const RomImage image(f.image);
    // Builds the journal at the path the history will look in for this image; Journal takes only a
    // file, so its folder is made first.
    const fs::path file = *historyFolderFor(f.image) / "journal";
    fs::create_directories(file.parent_path());
    const Journal journal(file);
    int flip = 0;
    for (std::size_t i = 0; i < kJournalBound; ++i) {
        const ExpectedWrite w = nextWrite(image, flip);
        // Each entry is appended and then its record is written to the image, so the next
        // nextWrite reads what this entry left. The journal's before and after bytes then chain
        // just as real saves would.
        if (!journal.append({JournalKind::Save, {{{w.table, w.index, w.expected, w.record}}, "Sword 4", "Weapon",
                                                 std::chrono::system_clock::now()}},
                            image)
            || !image.write(*recordPosition(tables::weapons, 4), w.record)) {
            // Without a full journal the timings would measure something else, so the benchmark
            // stops here.
            state.SkipWithError("the journal could not be made");
            return;
        }
    }
    for (auto _ : state) {
        // A fresh history on each iteration makes every one read all kJournalBound entries.
        ImageHistory history;
        history.open(f.image);
        // Checks that every appended entry came back, so a history that stopped early is not timed
        // as a fast load.
        if (history.history().entries().size() != kJournalBound)
            state.SkipWithError("the history is not the journal's");
    }
}
BENCHMARK(BM_LoadHistoryOf10000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
