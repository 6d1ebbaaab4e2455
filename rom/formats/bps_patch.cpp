/*
 * Writes and reads BPS patches. createBps finds where the target differs from the source. It
 * covers unchanged gaps with source reads and changed bytes with target reads, using a target copy
 * for long repeats of one byte, and ends with three CRC32s. readFrame checks the magic, the patch
 * CRC32 and the declared sizes. readBpsContents and applyBps then walk the actions between the
 * metadata and the footer with a PatchReader: the first only lists where the target is written,
 * the second builds the target and checks both image CRC32s. Copy offsets are running positions
 * that each copy advances by its length.
 */
#include "rom/formats/bps_patch.h"

#include "rom/formats/byte_stretches.h"
#include "rom/formats/crc32.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

// These fill the low two bits of each action's number; the bits above hold the length minus one.
enum Action : std::uint64_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

// Three little-endian CRC32s in this order: source, target, then the patch up to this point.
constexpr std::size_t kFooterSize = 12;
// a stretch of one byte this long is cheaper as one byte plus a target copy
constexpr std::size_t kMinRepeat = 8;

// Eight upper-case hex digits, the form in which error messages show CRC32s.
std::string hex8(std::uint32_t value)
{
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08X", value);
    return buf;
}

// Reads a little-endian 32-bit value; the caller must keep at + 3 inside bytes.
std::uint32_t le32(Span bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
           | std::uint32_t(bytes[at + 3]) << 24;
}

void appendLe32(Bytes& out, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// The number of bytes appendBpsNumber would take for value, found by encoding it into a scratch
// buffer.
std::size_t numberSize(std::uint64_t value)
{
    Bytes scratch;
    appendBpsNumber(scratch, value);
    return scratch.size();
}

// Packs length - 1 above the two action bits, so a 5-byte target read is (4 << 2) | 1 = 17, the
// single byte 0x91; length must be at least 1.
void appendAction(Bytes& out, Action action, std::size_t length)
{
    appendBpsNumber(out, (std::uint64_t(length - 1) << 2) | action);
}

// The sign goes in the lowest bit and the magnitude above it: -3 becomes 7 and +3 becomes 6.
void appendRelative(Bytes& out, std::int64_t delta)
{
    const std::uint64_t magnitude = delta < 0 ? std::uint64_t(-delta) : std::uint64_t(delta);
    appendBpsNumber(out, magnitude << 1 | (delta < 0 ? 1 : 0));
}

// Reads the patch's numbers and bytes between `at` and the footer.
class PatchReader {
public:
    PatchReader(Span patch, std::size_t at, std::size_t end) : m_patch(patch), m_at(at), m_end(end) {}

    bool atEnd() const { return m_at >= m_end; }
    std::size_t left() const { return m_end - m_at; }
    std::size_t position() const { return m_at; }
    void skip(std::size_t count) { m_at += count; }

    // Each byte adds its low seven bits times shift; a clear top bit means more bytes follow, and
    // shift then grows by seven bits and is added once more, so no value has two encodings. The
    // bytes 0x00 0x80 decode to 128. Reaching m_end gives nullopt.
    std::optional<std::uint64_t> number()
    {
        std::uint64_t data = 0;
        std::uint64_t shift = 1;
        while (true) {
            if (m_at >= m_end)
                return std::nullopt;
            const std::uint8_t x = m_patch[m_at++];
            data += (x & 0x7F) * shift;
            if (x & 0x80)
                return data;
            // no honest patch needs a number beyond 2^48: stop before overflow
            if (shift >= (std::uint64_t(1) << 42))
                return std::nullopt;
            shift <<= 7;
            data += shift;
        }
    }

private:
    Span m_patch;
    std::size_t m_at;
    std::size_t m_end;
};

// Writes one stretch of differing bytes: literal bytes as target reads, long
// repeats of one byte as that byte plus a target copy of it.
void appendChangedBytes(Bytes& out, Span target, ByteStretch run, std::int64_t& targetRelative)
{
    // targetRelative is the running target-copy position, shared with the caller across runs; it
    // must end where the decoder's position will end.
    const Span bytes = target.subspan(run.offset, run.length);
    std::size_t at = 0;
    auto literal = [&](std::size_t end) {
        if (end <= at)
            return;
        appendAction(out, TargetRead, end - at);
        out.insert(out.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(end));
        at = end;
    };
    // Example: a run at target offset 100 whose bytes 2 to 11 are ten equal bytes. Bytes 0 to 2 go
    // as a 3-byte target read, then a 9-byte target copy reads from 102 while writing at 103,
    // overlapping so the decoder repeats that byte; targetRelative becomes 111.
    for (const ByteStretch& repeat : repeatedStretches(bytes, kMinRepeat)) {
        literal(repeat.offset + 1);  // the repeated byte itself is read once
        const auto from = std::int64_t(run.offset + repeat.offset);
        appendAction(out, TargetCopy, repeat.length - 1);
        appendRelative(out, from - targetRelative);
        // applyBps advances its position by each copy's length, so the next delta is measured from
        // the same place on both sides.
        targetRelative = from + std::int64_t(repeat.length - 1);
        at = repeat.end();
    }
    literal(bytes.size());
}

}  // namespace

// Seven bits per byte, low bits first, with 0x80 marking the last byte; subtracting one after each
// shift keeps this the inverse of PatchReader::number: 0 is 0x80, 127 is 0xFF, 128 is 0x00 0x80.
void appendBpsNumber(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    while (true) {
        const auto low = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | low);
            return;
        }
        out.push_back(low);
        --value;
    }
}

std::vector<std::uint8_t> createBps(Span source, Span target, std::string_view metadata)
{
    Bytes out{'B', 'P', 'S', '1'};
    appendBpsNumber(out, source.size());
    appendBpsNumber(out, target.size());
    appendBpsNumber(out, metadata.size());
    out.insert(out.end(), metadata.begin(), metadata.end());

    // unchanged bytes between two changes go in as literals when that is
    // shorter than a source read and a second target read
    const auto runs = joinCloseStretches(differingStretches(source, target), [](std::size_t gap) {
        // A gap of 1 costs one literal byte against at least two bytes of source read and new
        // action, so it is joined; a gap of 2 gives 2 < 2, which is false, and stays a source
        // read.
        return gap < numberSize(std::uint64_t(gap - 1) << 2) + 1;
    });
    // output is how much of the target is covered so far; a source read takes the source bytes at
    // that same position, so gaps are read in place, not copied.
    std::size_t output = 0;
    std::int64_t targetRelative = 0;
    for (const ByteStretch& run : runs) {
        if (run.offset > output)
            appendAction(out, SourceRead, run.offset - output);
        appendChangedBytes(out, target, run, targetRelative);
        output = run.end();
    }
    // Bytes after the last change equal the source and are read in place; when the target is
    // longer, its tail already sits in the last run from differingStretches.
    if (output < target.size())
        appendAction(out, SourceRead, target.size() - output);

    appendLe32(out, crc32Of(source));
    appendLe32(out, crc32Of(target));
    // The patch CRC32 covers everything before it, including the two CRC32s just added, which is
    // the range readFrame checks.
    appendLe32(out, crc32Of(out));
    return out;
}

namespace {

// The parts of a patch before and after its actions.
struct Frame {
    std::uint64_t sourceSize = 0;
    std::uint64_t targetSize = 0;
    // Patch offset where the metadata text starts, just after the three size numbers; the actions
    // follow the metadata.
    std::size_t metadataAt = 0;
    std::size_t metadataSize = 0;
    std::size_t footer = 0;  // where the three CRC32s start
};

// Checks the magic, the patch's own CRC32 and the sizes it declares.
Result<Frame> readFrame(Span patch)
{
    using R = Result<Frame>;
    if (patch.size() < 4 || std::memcmp(patch.data(), "BPS1", 4) != 0)
        return R::failure("not a BPS patch: it does not start with \"BPS1\"");
    // The magic, three one-byte numbers and the footer make 19 bytes, the least a patch can hold.
    if (patch.size() < 4 + 3 + kFooterSize)
        return R::failure("the patch is truncated: " + std::to_string(patch.size()) + " bytes cannot hold a BPS patch");
    const std::size_t footer = patch.size() - kFooterSize;
    // The patch CRC32 is checked before any number is read, so a damaged patch fails here rather
    // than partway through its actions.
    const std::uint32_t patchCrc = crc32Of(patch.first(patch.size() - 4));
    if (patchCrc != le32(patch, patch.size() - 4))
        return R::failure("the patch is damaged or truncated: its CRC32 is " + hex8(patchCrc) + ", its last bytes record "
                          + hex8(le32(patch, patch.size() - 4)));
    PatchReader reader(patch, 4, footer);
    const auto sourceSize = reader.number();
    const auto targetSize = reader.number();
    const auto metadataSize = reader.number();
    // The metadata must fit between the sizes and the footer; the action list may be empty.
    if (!sourceSize || !targetSize || !metadataSize || *metadataSize > reader.left())
        return R::failure("the patch is malformed: its sizes and metadata run past its actions");
    // Only the target size is capped, since applyBps allocates that many bytes up front; the
    // source size is only ever compared.
    if (*targetSize > kMaxPatchedImageSize)
        return R::failure("the patch declares a result of " + std::to_string(*targetSize)
                          + " bytes, more than the 64 MiB allowed");
    return Frame{*sourceSize, *targetSize, reader.position(), std::size_t(*metadataSize), footer};
}

std::string metadataOf(Span patch, const Frame& frame)
{
    return std::string(reinterpret_cast<const char*>(patch.data() + frame.metadataAt), frame.metadataSize);
}

}  // namespace

Result<BpsContents> readBpsContents(Span patch)
{
    using R = Result<BpsContents>;
    const auto frame = readFrame(patch);
    if (!frame)
        return R::failure(frame.error());
    // The three CRC32s are taken from the footer as source, target, patch, without being tested
    // against any image.
    BpsContents contents{frame->sourceSize, frame->targetSize, le32(patch, frame->footer),
                         le32(patch, frame->footer + 4), le32(patch, frame->footer + 8), metadataOf(patch, *frame), {}};
    PatchReader reader(patch, frame->metadataAt + frame->metadataSize, frame->footer);
    std::uint64_t output = 0;
    while (!reader.atEnd()) {
        const std::size_t actionAt = reader.position();
        auto malformed = [actionAt](const char* what) {
            return R::failure(std::string("the patch is malformed: ") + what + " (the action at patch offset "
                              + std::to_string(actionAt) + ")");
        };
        const auto data = reader.number();
        if (!data)
            return malformed("an action runs into the CRC32s at its end");
        // length is at least 1; output never exceeds targetSize, so the subtraction cannot wrap,
        // and the check keeps output + length within the declared size.
        const std::uint64_t length = (*data >> 2) + 1;
        if (length > frame->targetSize - output)
            return malformed("an action writes past the end of the result");
        const auto action = Action(*data & 3);
        if (action == SourceRead && output + length > frame->sourceSize)
            return malformed("a source read reads past the end of the image");
        if (action == TargetRead) {
            if (length > reader.left())
                return malformed("a target read reads past the end of the patch");
            reader.skip(length);
        }
        // Copy offsets are read here only to step past them; where they point is checked by
        // applyBps.
        if ((action == SourceCopy || action == TargetCopy) && !reader.number())
            return malformed("a copy's offset runs into the CRC32s at its end");
        if (action != SourceRead) {
            std::vector<ByteStretch>& writes = contents.writes;
            // A write that starts where the previous one ended extends it, so a target read
            // followed by a target copy forms one stretch.
            if (!writes.empty() && writes.back().end() == output)
                writes.back().length += length;
            else
                writes.push_back({std::size_t(output), std::size_t(length)});
        }
        output += length;
    }
    if (output != frame->targetSize)
        return R::failure("the patch is malformed: its actions make " + std::to_string(output) + " of the "
                          + std::to_string(frame->targetSize) + " bytes it declares");
    return contents;
}

Result<std::vector<std::uint8_t>> applyBps(Span source, Span patch, std::string* metadata)
{
    using R = Result<Bytes>;
    const auto frame = readFrame(patch);
    if (!frame)
        return R::failure(frame.error());
    if (metadata)
        *metadata = metadataOf(patch, *frame);
    const std::size_t footer = frame->footer;
    const std::uint32_t sourceCrc = crc32Of(source);
    // The source CRC32 is checked before the source size, so a wrong image gets the CRC message.
    if (sourceCrc != le32(patch, footer))
        return R::failure("the patch was made for an image with CRC32 " + hex8(le32(patch, footer)) + "; this one has "
                          + hex8(sourceCrc));
    if (frame->sourceSize != source.size())
        return R::failure("the patch was made for an image of " + std::to_string(frame->sourceSize)
                          + " bytes; this one has " + std::to_string(source.size()));

    PatchReader reader(patch, frame->metadataAt + frame->metadataSize, footer);
    // Allocated at the declared size, which readFrame caps, and filled action by action.
    Bytes target(frame->targetSize);
    std::uint64_t output = 0;
    std::int64_t sourceRelative = 0;
    std::int64_t targetRelative = 0;
    // Reads a signed delta and moves the given running offset by it; it returns false when the
    // number runs into the footer.
    auto relative = [&](std::int64_t& offset) {
        const auto delta = reader.number();
        if (!delta)
            return false;
        const std::int64_t magnitude = std::int64_t(*delta >> 1);
        offset += (*delta & 1) ? -magnitude : magnitude;
        return true;
    };
    std::size_t actionAt = 0;
    auto malformed = [&](const char* what) {
        return R::failure(std::string("the patch is malformed: ") + what + " (the action at patch offset "
                          + std::to_string(actionAt) + ")");
    };
    while (!reader.atEnd()) {
        actionAt = reader.position();
        const auto data = reader.number();
        if (!data)
            return malformed("an action runs into the CRC32s at its end");
        const std::uint64_t length = (*data >> 2) + 1;
        if (length > target.size() - output)
            return malformed("an action writes past the end of the result");
        switch (*data & 3) {
        case SourceRead:
            if (output + length > source.size())
                return malformed("a source read reads past the end of the image");
            // A source read copies from the same offset it writes to, so the source must reach
            // output + length.
            std::memcpy(target.data() + output, source.data() + output, length);
            break;
        case TargetRead:
            if (length > reader.left())
                return malformed("a target read reads past the end of the patch");
            std::memcpy(target.data() + output, patch.data() + reader.position(), length);
            reader.skip(length);
            break;
        case SourceCopy:
            if (!relative(sourceRelative))
                return malformed("a source copy's offset runs into the CRC32s at its end");
            // The bounds are written without adding to sourceRelative, so a huge offset cannot
            // wrap past the check.
            if (sourceRelative < 0 || std::uint64_t(sourceRelative) > source.size()
                || length > source.size() - std::uint64_t(sourceRelative))
                return malformed("a source copy reads outside the image");
            std::memcpy(target.data() + output, source.data() + sourceRelative, length);
            sourceRelative += std::int64_t(length);
            break;
        case TargetCopy:
            if (!relative(targetRelative))
                return malformed("a target copy's offset runs into the CRC32s at its end");
            // each byte copied must have been written already
            if (targetRelative < 0 || std::uint64_t(targetRelative) >= output)
                return malformed("a target copy reads outside the result written so far");
            // A copy that ends at or before output is a single memcpy; otherwise it overlaps the
            // bytes being written, and copying one byte at a time makes a copy from output - 1
            // repeat that byte length times.
            if (std::uint64_t(targetRelative) + length <= output)
                std::memcpy(target.data() + output, target.data() + targetRelative, length);
            else  // overlapping on purpose: repeats what it has just written
                for (std::uint64_t k = 0; k < length; ++k)
                    target[output + k] = target[std::size_t(targetRelative) + k];
            targetRelative += std::int64_t(length);
            break;
        }
        output += length;
    }
    // Actions that stop short of the declared size are refused instead of leaving zero bytes at
    // the end.
    if (output != target.size())
        return R::failure("the patch is malformed: its actions make " + std::to_string(output) + " of the "
                          + std::to_string(target.size()) + " bytes it declares");
    // The target CRC32 is checked last, over the whole result.
    const std::uint32_t targetCrc = crc32Of(target);
    if (targetCrc != le32(patch, footer + 4))
        return R::failure("the result has CRC32 " + hex8(targetCrc) + ", but the patch expects "
                          + hex8(le32(patch, footer + 4)));
    return target;
}
