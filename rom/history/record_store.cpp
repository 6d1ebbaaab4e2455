/*
 * Carries out the checked write over any RecordStore, and the three stores it runs on: bytes in
 * memory, the image file opened for each call, and the image file held open for writing.
 * writeRunsChecked works in passes: it places and sizes every run, reads each one back and
 * compares it with its expected bytes, runs beforeWrite, and only then writes. A failed write
 * makes it put the failing run and every earlier one back, and the message it returns says what
 * each run holds afterwards. The file stores take only positions up to UINT32_MAX and refuse to
 * resize, while MemoryStore can change its length.
 */
#include "rom/history/record_store.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

CheckedWrite failed(CheckedWrite::Outcome outcome, std::string message, Bytes found = {}, std::size_t which = 0)
{
    return {outcome, std::move(message), std::move(found), which};
}

// False on a failed read as well as on other bytes; the four-iterator std::equal also requires the
// lengths to match.
bool holds(const Result<Bytes>& bytes, std::span<const std::uint8_t> wanted)
{
    return bytes && std::equal(bytes->begin(), bytes->end(), wanted.begin(), wanted.end());
}

std::string nameOf(const ExpectedWrite& w) { return placeName(w.table, w.index, w.position, w.expected.size()); }

// Puts `bytes` where a run began at `at`: the store cut or grown back first
// when the run reached its end with another length.
Status putRun(RecordStore& store, std::uint64_t at, std::span<const std::uint8_t> bytes, bool reachesEnd)
{
    // Only a run that changed the store's length is resized: a 10-byte run at 90 in a 100-byte
    // store, put back as 4 bytes, cuts the store to 94 and then writes.
    if (reachesEnd && store.size() != at + bytes.size())
        if (Status sized = store.resize(at + bytes.size()); !sized)
            return sized;
    return store.write(at, bytes);
}

// A write that failed may have stopped part-way (a file size limit, a full
// disk, an I/O error): say what the run holds now, and put the expected
// bytes back where some of the new ones went in.
std::string afterFailedWrite(RecordStore& store, const ExpectedWrite& w, std::uint64_t at, bool reachesEnd,
                             const std::string& reason)
{
    const std::string entry = nameOf(w);
    // The length can only be trusted to be unchanged when the store still ends where the run did
    // or the run does not reach the end; then an untouched run needs no rewrite.
    if (store.size() == at + w.expected.size() || !reachesEnd)
        if (holds(store.read(at, w.expected.size()), w.expected))
            return reason + "; " + entry + " is as it was";
    (void)putRun(store, at, w.expected, reachesEnd);  // judged by what the store holds afterwards, not by its status
    if (holds(store.read(at, w.expected.size()), w.expected))
        return reason + "; the write stopped part-way, and " + entry + " was put back as it was";
    return reason + "; the write stopped part-way, and " + entry + " could not be put back: it may hold part of the new values";
}

// For the tests of a run that ends part-way through a step:
// VELDRA_FORGE_TEST_PAUSE="N:FILE" makes the process, once it has written its
// Nth record, make FILE and wait there (for the test to kill it).
void pauseHereForTests()
{
    // Both are static: the setting is read once per process, and the count of records written runs
    // across every checked write in it.
    static const char* const setting = std::getenv("VELDRA_FORGE_TEST_PAUSE");
    static int written = 0;
    if (!setting)
        return;
    const std::string text = setting;
    const auto colon = text.find(':');
    // atoi gives 0 for a count that is not a number, and the count reaches 1 at its first
    // increment, so such a setting never pauses.
    if (colon == std::string::npos || ++written != std::atoi(text.substr(0, colon).c_str()))
        return;
    // C's stdio, not a stream: the page's core reaches this code too, and a
    // stream would bring the whole of iostreams into it
    if (std::FILE* mark = std::fopen(text.substr(colon + 1).c_str(), "w")) {
        std::fputs("paused\n", mark);
        std::fclose(mark);
    }
    // About sixty seconds of waiting, then _Exit ends the process at once, without destructors or
    // stdio flushing.
    for (int i = 0; i < 600; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::_Exit(3);
}

}  // namespace

CheckedWrite RecordStore::writeChecked(std::span<const ExpectedWrite> runs, const BeforeWrite& beforeWrite)
{
    return writeRunsChecked(*this, runs, beforeWrite);
}

CheckedWrite writeRunsChecked(RecordStore& store, std::span<const ExpectedWrite> runs, const BeforeWrite& beforeWrite)
{
    using enum CheckedWrite::Outcome;
    std::vector<std::uint64_t> positions;
    std::vector<bool> reachesEnd;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ExpectedWrite& w = runs[i];
        // placeOf gives the byte position of a table's record or of a raw run; a failure refuses
        // the whole write before anything is read.
        const auto position = placeOf(w.table, w.index, w.position);
        if (!position)
            return failed(Failed, position.error(), {}, i);
        if (w.table && (w.expected.size() != w.table->recordSize || w.record.size() != w.table->recordSize))
            return failed(Failed, "internal error: a record of the " + std::string(w.table->name) + " table has "
                                      + std::to_string(w.table->recordSize) + " bytes, not "
                                      + std::to_string(w.record.size()), {}, i);
        // a run changes the store's length only at its end
        const bool atEnd = !w.table && *position + w.expected.size() == store.size();
        // Only a raw run ending exactly at the store's end may change length: in a 100-byte store,
        // a run at 96 expecting 4 bytes can be written as 8, growing it to 104.
        if (w.expected.size() != w.record.size() && !atEnd)
            return failed(Failed, "internal error: " + nameOf(w) + " would change the length of " + store.name()
                                      + " without reaching its end", {}, i);
        positions.push_back(*position);
        // True only when the length changes, so a same-length run at the end never resizes the
        // store.
        reachesEnd.push_back(atEnd && w.expected.size() != w.record.size());
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ExpectedWrite& w = runs[i];
        // No byte is written until every run has matched; ChangedOnDisk carries the bytes found so
        // the caller can show them.
        const auto found = store.read(positions[i], w.expected.size());
        if (!found)
            return failed(Failed, found.error(), {}, i);
        if (*found != w.expected)
            return failed(ChangedOnDisk, nameOf(w) + " was changed in " + store.name() + " since it was read here: nothing was saved",
                          *found, i);
    }
    // beforeWrite runs after every check and before any write, so its failure also leaves the
    // store untouched.
    if (beforeWrite)
        if (Status ready = beforeWrite(); !ready)
            return failed(Failed, ready.error() + "; nothing was saved");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ExpectedWrite& w = runs[i];
        const Status written = putRun(store, positions[i], w.record, reachesEnd[i]);
        if (written) {
            pauseHereForTests();
            continue;
        }
        std::string message = afterFailedWrite(store, w, positions[i], reachesEnd[i], written.error());
        // Counts j down from i - 1 to 0, putting the runs already written back newest first.
        for (std::size_t j = i; j-- > 0;) {
            const ExpectedWrite& done = runs[j];
            // A run counts as put back only when the write succeeded and a read-back shows its
            // expected bytes.
            const bool back = putRun(store, positions[j], done.expected, reachesEnd[j])
                              && holds(store.read(positions[j], done.expected.size()), done.expected);
            message += "; " + nameOf(done) + ", written before, " + (back ? "was put back" : "could not be put back");
        }
        return failed(Failed, std::move(message), {}, i);
    }
    return {Written, {}, {}, 0};
}

Result<Bytes> MemoryStore::read(std::uint64_t position, std::size_t count) const
{
    // Position is checked first so that size minus position cannot wrap: size 100, position 98,
    // count 4 fails because 4 > 2.
    if (position > m_bytes.size() || count > m_bytes.size() - position)
        return Result<Bytes>::failure("the image ends before byte " + std::to_string(position + count));
    return Bytes(m_bytes.begin() + std::ptrdiff_t(position), m_bytes.begin() + std::ptrdiff_t(position + count));
}

Status MemoryStore::write(std::uint64_t position, std::span<const std::uint8_t> bytes)
{
    // The same bounds as read; a refused write copies nothing.
    if (position > m_bytes.size() || bytes.size() > m_bytes.size() - position)
        return Status::failure("the image ends before byte " + std::to_string(position + bytes.size()));
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + std::ptrdiff_t(position));
    return success();
}

Status MemoryStore::resize(std::uint64_t size)
{
    m_bytes.resize(static_cast<std::size_t>(size));
    return success();
}

std::string ImageFileStore::name() const { return m_image.path().string(); }

std::uint64_t ImageFileStore::size() const
{
    std::error_code error;
    const auto size = std::filesystem::file_size(m_image.path(), error);
    // A file whose size cannot be read reports 0.
    return error ? 0 : size;
}

Result<Bytes> ImageFileStore::read(std::uint64_t position, std::size_t count) const
{
    // The image takes 32-bit positions, so larger ones are refused rather than narrowed.
    if (position > UINT32_MAX)
        return Result<Bytes>::failure("cannot read " + name() + " past 4 GiB");
    return m_image.read(static_cast<std::uint32_t>(position), count);
}

Status ImageFileStore::write(std::uint64_t position, std::span<const std::uint8_t> bytes)
{
    if (position > UINT32_MAX)
        return Status::failure("cannot write " + name() + " past 4 GiB");
    return m_image.write(static_cast<std::uint32_t>(position), bytes);
}

Status ImageFileStore::resize(std::uint64_t) { return Status::failure("the image file keeps its length: " + name()); }

CheckedWrite ImageFileStore::writeChecked(std::span<const ExpectedWrite> runs, const BeforeWrite& beforeWrite)
{
    // The image file's own checked write is writeCheckedAll, given the history place, not
    // writeRunsChecked.
    return writeCheckedAll(m_image, runs, beforeWrite, m_place);
}

std::string OpenImageStore::name() const { return m_file.path().string(); }

Result<Bytes> OpenImageStore::read(std::uint64_t position, std::size_t count) const
{
    if (position > UINT32_MAX)
        return Result<Bytes>::failure("cannot read " + name() + " past 4 GiB");
    return m_file.read(static_cast<std::uint32_t>(position), count);
}

Status OpenImageStore::write(std::uint64_t position, std::span<const std::uint8_t> bytes)
{
    if (position > UINT32_MAX)
        return Status::failure("cannot write " + name() + " past 4 GiB");
    return m_file.write(static_cast<std::uint32_t>(position), bytes);
}

Status OpenImageStore::resize(std::uint64_t) { return Status::failure("the image file keeps its length: " + name()); }
