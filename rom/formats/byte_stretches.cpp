/*
 * Finds and reshapes stretches of bytes, each an offset and a length: where two buffers differ,
 * where one byte repeats, and how close or overlapping stretches combine. Each function returns
 * its stretches in rising offset order. differingStretches compares a block at a time, then byte
 * by byte; createBps passes its result through joinCloseStretches and then repeatedStretches for
 * each changed run.
 */
#include "rom/formats/byte_stretches.h"

#include <algorithm>
#include <cstring>

namespace {

// Whole blocks are compared with memcmp first: images differ in few places,
// and skipping equal blocks keeps a 4 MiB comparison to a few milliseconds.
constexpr std::size_t kBlock = 4096;

// Skips whole equal blocks, then walks byte by byte inside the first unequal block; it returns to
// when nothing differs.
std::size_t firstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t to)
{
    while (from < to) {
        const std::size_t block = std::min(kBlock, to - from);
        if (std::memcmp(a + from, b + from, block) != 0)
            break;
        from += block;
    }
    while (from < to && a[from] == b[from])
        ++from;
    return from;
}

std::size_t firstEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t to)
{
    while (from < to && a[from] != b[from])
        ++from;
    return from;
}

}  // namespace

std::vector<ByteStretch> differingStretches(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    std::vector<ByteStretch> runs;
    // Example: source 01 02 03 04 and target 01 09 09 04 05 05 give {1,2} from the shared part,
    // then {4,2} for the target's extra tail; extra source bytes are ignored.
    const std::size_t common = std::min(source.size(), target.size());
    std::size_t at = 0;
    while (at < common) {
        const std::size_t start = firstDifference(source.data(), target.data(), at, common);
        if (start == common)
            break;
        at = firstEqual(source.data(), target.data(), start, common);
        runs.push_back({start, at - start});
    }
    if (target.size() > common) {
        // A difference running up to the end of the shared part absorbs the target's tail instead
        // of starting a new stretch.
        if (!runs.empty() && runs.back().end() == common)
            runs.back().length = target.size() - runs.back().offset;
        else
            runs.push_back({common, target.size() - common});
    }
    return runs;
}

std::vector<ByteStretch> joinCloseStretches(const std::vector<ByteStretch>& runs, const std::function<bool(std::size_t)>& worthJoining)
{
    std::vector<ByteStretch> joined;
    for (const ByteStretch& run : runs) {
        // Expects ordered, non-overlapping runs; the gap passed to worthJoining counts the bytes
        // between the last kept stretch and this one, and a join takes in those bytes.
        if (!joined.empty() && worthJoining(run.offset - joined.back().end()))
            joined.back().length = run.end() - joined.back().offset;
        else
            joined.push_back(run);
    }
    return joined;
}

std::vector<ByteStretch> repeatedStretches(std::span<const std::uint8_t> bytes, std::size_t minimum)
{
    std::vector<ByteStretch> runs;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Measures each maximal run of one byte and keeps it only if long enough: minimum 8 over
        // nine zeros followed by three ones gives {0,9} alone.
        std::size_t end = at + 1;
        while (end < bytes.size() && bytes[end] == bytes[at])
            ++end;
        if (end - at >= minimum)
            runs.push_back({at, end - at});
        at = end;
    }
    return runs;
}

std::vector<ByteStretch> mergedStretches(std::vector<ByteStretch> stretches)
{
    std::sort(stretches.begin(), stretches.end(),
              [](const ByteStretch& a, const ByteStretch& b) { return a.offset < b.offset; });
    std::vector<ByteStretch> merged;
    for (const ByteStretch& s : stretches) {
        // Empty stretches are dropped, and touching or overlapping ones merge: {0,4} and {4,2}
        // become {0,6}.
        if (s.length == 0)
            continue;
        if (!merged.empty() && s.offset <= merged.back().end())
            merged.back().length = std::max(merged.back().end(), s.end()) - merged.back().offset;
        else
            merged.push_back(s);
    }
    return merged;
}
