/*
 * Creates, applies and reads IPS patches. createIps joins the differing stretches whose gaps cost
 * less than a header, and appendRecords writes each one as literal and run-length records, never
 * one starting at the "EOF" offset. readRecords is the single parser of the record stream.
 * applyIps gives it a callback that writes into a copy of the source; readIpsContents gives it one
 * that only notes where each record writes. A parse failure fails either call as a whole.
 */
#include "rom/formats/ips_patch.h"

#include "rom/formats/byte_stretches.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

// A record's length and a run-length count are 2-byte fields, so no record may cover more than
// 65535 bytes.
constexpr std::size_t kMaxRecord = 0xFFFF;
constexpr std::size_t kHeaderCost = 5;  // 3-byte offset, 2-byte length
// A run-length record costs 8 bytes; at a record's start it pays off from 9
// repeated bytes, inside a literal (which then needs a second header) from 14.
constexpr std::size_t kRepeatAtStart = 9;
constexpr std::size_t kRepeatInside = 14;

// Writes the low `bytes` bytes of `value`, most significant first: 0x012345 with 3 gives 01 23 45,
// and any higher bits are dropped.
void appendBig(Bytes& out, std::uint32_t value, int bytes)
{
    for (int k = bytes - 1; k >= 0; --k)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

std::uint32_t big(Span bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int k = 0; k < count; ++k)
        value = value << 8 | bytes[at + std::size_t(k)];
    return value;
}

// Counts the byte at `at` itself, so the result is never less than 1. It stops at `end` and at
// kMaxRecord, so the count always fits one record.
std::size_t repeatLength(Span bytes, std::size_t at, std::size_t end)
{
    std::size_t n = 1;
    while (at + n < end && n < kMaxRecord && bytes[at + n] == bytes[at])
        ++n;
    return n;
}

// One changed stretch as records, none of which starts at the "EOF" offset.
void appendRecords(Bytes& out, Span target, ByteStretch run)
{
    // A stretch starting at the "EOF" offset starts one byte earlier instead. That byte is written
    // with the value the target already holds there.
    std::size_t at = run.offset == kIpsEofOffset ? run.offset - 1 : run.offset;
    const std::size_t end = run.end();
    while (at < end) {
        std::size_t repeat = repeatLength(target, at, end);
        if (repeat >= kRepeatAtStart) {
            // A repeat that would hand the next record the "EOF" offset gives up one byte, so the
            // next record starts just before it. The count stays at least 8.
            if (at + repeat < end && at + repeat == kIpsEofOffset)
                --repeat;
            appendBig(out, std::uint32_t(at), 3);
            appendBig(out, 0, 2);
            appendBig(out, std::uint32_t(repeat), 2);
            out.push_back(target[at]);
            at += repeat;
            continue;
        }
        // The literal grows byte by byte until a repeat ahead is worth a record of its own. A
        // repeat that reaches the stretch's end needs only the lower threshold, because no literal
        // follows it. The "EOF" offset is never a break point.
        std::size_t stop = at + 1;
        while (stop < end && stop - at < kMaxRecord) {
            const std::size_t ahead = repeatLength(target, stop, end);
            const bool worthRle = ahead >= kRepeatInside || (stop + ahead == end && ahead >= kRepeatAtStart);
            if (worthRle && stop != kIpsEofOffset)
                break;
            ++stop;
        }
        // Here stop can equal the "EOF" offset only when the literal reached kMaxRecord there. It
        // is then cut by one byte, and the next record starts just before the offset.
        if (stop < end && stop == kIpsEofOffset)
            stop += (stop - at < kMaxRecord) ? 1 : -1;
        appendBig(out, std::uint32_t(at), 3);
        appendBig(out, std::uint32_t(stop - at), 2);
        out.insert(out.end(), target.begin() + std::ptrdiff_t(at), target.begin() + std::ptrdiff_t(stop));
        at = stop;
    }
}

}  // namespace

Result<std::vector<std::uint8_t>> createIps(Span source, Span target)
{
    const std::size_t larger = std::max(source.size(), target.size());
    if (larger > kIpsMaxImageSize)
        return Result<Bytes>::failure("an IPS patch reaches only the first 16 MiB, and this image has "
                                      + std::to_string(larger) + " bytes: make a BPS patch instead");
    Bytes out{'P', 'A', 'T', 'C', 'H'};
    // Gaps under kHeaderCost are carried as literal bytes. Runs [10,12) and [15,20) leave a gap of
    // 3, so they become [10,20), costing 3 bytes instead of a 5-byte header.
    const auto runs = joinCloseStretches(differingStretches(source, target), [](std::size_t gap) { return gap < kHeaderCost; });
    for (const ByteStretch& run : runs)
        appendRecords(out, target, run);
    out.insert(out.end(), {'E', 'O', 'F'});
    // The cut length is below the source's size, so at most 16 MiB minus 1, and it fits 3 bytes. A
    // longer target needs nothing here: its extra bytes count as differing and are written by
    // records.
    if (target.size() < source.size())
        appendBig(out, std::uint32_t(target.size()), 3);
    return out;
}

namespace {

// One record: `length` bytes at `offset`, from the patch or all `fill`.
struct IpsRecord {
    std::size_t offset;
    std::size_t length;
    const std::uint8_t* bytes;  // null for a run-length record
    std::uint8_t fill;
};

// Reads the records in order, handing each to `take`; the length the result
// is cut to, if the patch gives one. A truncated or malformed patch stops the
// reading with the reason.
template <typename Take>
Result<std::optional<std::size_t>> readRecords(Span patch, Take take)
{
    using R = Result<std::optional<std::size_t>>;
    if (patch.size() < 5 || std::memcmp(patch.data(), "PATCH", 5) != 0)
        return R::failure("not an IPS patch: it does not start with \"PATCH\"");
    std::size_t at = 5;
    auto truncated = [&](const char* what) {
        return R::failure(std::string("the patch is truncated: ") + what + " (at patch offset " + std::to_string(at)
                          + ")");
    };
    while (true) {
        if (patch.size() - at < 3)
            return truncated("it ends without \"EOF\"");
        // "EOF" is tested before a header is read, so a record whose 3-byte offset spells it would
        // end the records.
        if (std::memcmp(patch.data() + at, "EOF", 3) == 0)
            break;
        if (patch.size() - at < 5)
            return truncated("a record's header is cut off");
        const std::size_t offset = big(patch, at, 3);
        const std::size_t length = big(patch, at + 3, 2);
        if (length == 0) {
            if (patch.size() - at < 8)
                return truncated("a run-length record is cut off");
            const std::size_t count = big(patch, at + 5, 2);
            if (count == 0)
                return R::failure("the patch is malformed: a run-length record of no bytes (at patch offset "
                                  + std::to_string(at) + ")");
            take(IpsRecord{offset, count, nullptr, patch[at + 7]});
            at += 8;
            continue;
        }
        if (patch.size() - at - 5 < length)
            return truncated("a record's bytes run past the end of the patch");
        take(IpsRecord{offset, length, patch.data() + at + 5, 0});
        at += 5 + length;
    }
    at += 3;
    const std::size_t trailing = patch.size() - at;
    // After "EOF" exactly 0 or 3 bytes may follow; 3 bytes are the cut length.
    if (trailing == 3)
        return std::optional<std::size_t>(big(patch, at, 3));
    if (trailing != 0)
        return R::failure("the patch is malformed: " + std::to_string(trailing) + " bytes follow \"EOF\"");
    return std::optional<std::size_t>();
}

}  // namespace

Result<std::vector<std::uint8_t>> applyIps(Span source, Span patch)
{
    using R = Result<Bytes>;
    Bytes target(source.begin(), source.end());
    const auto cut = readRecords(patch, [&target](const IpsRecord& record) {
        // A record may reach past the source. The copy grows to the record's end, with new bytes
        // zero-filled by resize. Records apply in patch order, so a later one overwrites an
        // earlier one.
        if (target.size() < record.offset + record.length)
            target.resize(record.offset + record.length);
        if (record.bytes)
            std::memcpy(target.data() + record.offset, record.bytes, record.length);
        else
            std::fill_n(target.begin() + std::ptrdiff_t(record.offset), record.length, record.fill);
    });
    if (!cut)
        return R::failure(cut.error());
    // The cut may only shorten the result. Any failure discards the whole target, so no partly
    // patched image is returned.
    if (*cut) {
        if (**cut > target.size())
            return R::failure("the patch is malformed: it cuts the result to " + std::to_string(**cut)
                              + " bytes, but the result has only " + std::to_string(target.size()));
        target.resize(**cut);
    }
    return target;
}

Result<IpsContents> readIpsContents(Span patch)
{
    std::vector<ByteStretch> writes;
    const auto cut = readRecords(patch, [&writes](const IpsRecord& record) {
        writes.push_back({record.offset, record.length});
    });
    if (!cut)
        return Result<IpsContents>::failure(cut.error());
    return IpsContents{mergedStretches(std::move(writes)), *cut};
}
