/*
 * Compares two images in three parts: the records of every keyed table field by field, the records
 * whose bytes differ although no field does, and the byte runs in the gaps between tables. Table
 * spans are sorted and joined, so the gaps come from one pass. addRuns walks byte positions,
 * skipping equal 64-byte blocks, and extends the latest run or starts a new one. Once either image
 * lacks a record, the rest of that table goes into missing as one range.
 */
#include "rom/image_diff.h"

#include "rom/record_io.h"

#include <algorithm>
#include <cstring>

namespace {

struct Span {
    std::uint64_t begin;
    std::uint64_t end;  // one past the last byte
};

// Spans sorted, those that meet or overlap joined.
std::vector<Span> joined(std::vector<Span> spans)
{
    // Sorted by begin, one pass can join: end is one past the last byte, so a span beginning
    // exactly at the previous end joins it too. [0,10), [10,20), [5,8) sort to [0,10), [5,8),
    // [10,20) and join to [0,20).
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.begin < y.begin; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    return merged;
}

// The bytes covered by the tables.
std::vector<Span> tableSpans()
{
    std::vector<Span> spans;
    for (const KeyedTable& t : keyedTables())
        spans.push_back({t.table->base, t.table->base + std::uint64_t(t.table->count) * t.table->recordSize});
    return joined(std::move(spans));
}

void addRuns(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::uint64_t begin, std::uint64_t end,
             std::vector<ByteRun>& runs)
{
    // Past common only the longer image has bytes; each of them counts as differing.
    const std::uint64_t common = std::min<std::uint64_t>(a.size(), b.size());
    std::uint64_t i = begin;
    while (i < end) {
        // skip equal bytes quickly in blocks
        if (i + 64 <= std::min(end, common) && std::memcmp(a.data() + i, b.data() + i, 64) == 0) {
            i += 64;
            continue;
        }
        const bool differs = i >= common || a[i] != b[i];
        if (differs) {
            // Differing bytes 5, 6 and 7 become one run {5,7}; bytes 5 and 9 become two runs.
            if (!runs.empty() && runs.back().last + 1 == i)
                runs.back().last = i;
            else
                runs.push_back({i, i});
        }
        ++i;
    }
}

// The entries of `t` from `first` on that the longer image holds at least a byte of.
void addMissing(const KeyedTable& t, int first, std::uint64_t sizeA, std::uint64_t sizeB, std::vector<MissingEntries>& missing)
{
    const std::uint64_t longer = std::max(sizeA, sizeB);
    const std::uint64_t size = t.table->recordSize;
    const std::uint64_t start = t.table->base + std::uint64_t(first) * size;
    if (start >= longer)
        return;  // neither image holds them
    const std::uint64_t tableEnd = t.table->base + std::uint64_t(t.table->count) * size;
    const std::uint64_t end = std::min(tableEnd, longer);
    // Base 0x100, records of 16 bytes, longer image 0x125 bytes: end is 0x125 and last is (0x124 -
    // 0x100) / 16 = 2, the record the image ends within.
    const int last = static_cast<int>((end - 1 - t.table->base) / size);
    missing.push_back({&t, first, last, {start, end - 1}, sizeA > sizeB});
}

}  // namespace

ImageDiff diffImages(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    ImageDiff diff;
    diff.sizesDiffer = a.size() != b.size();
    for (const KeyedTable& t : keyedTables()) {
        for (int i = 0; i < t.table->count; ++i) {
            const auto inA = recordIn(a, *t.table, i);
            const auto inB = recordIn(b, *t.table, i);
            // Record i and every record after it go to addMissing as one entry, and the loop
            // leaves this table.
            if (!inA || !inB) {
                addMissing(t, i, a.size(), b.size(), diff.missing);
                break;
            }
            const std::span<const std::uint8_t> ra = *inA;
            const std::span<const std::uint8_t> rb = *inB;
            // at is the record's offset in the image; end is one past its last byte, stored
            // inclusive as end - 1.
            const std::uint64_t at = std::uint64_t(ra.data() - a.data());
            const std::uint64_t end = at + t.table->recordSize;
            if (std::equal(ra.begin(), ra.end(), rb.begin()))
                continue;
            const std::size_t shownBefore = diff.fields.size();
            for (const KeyedField& f : t.fields) {
                FieldValue va = readFieldValue(f, ra);
                FieldValue vb = readFieldValue(f, rb);
                if (va != vb)
                    diff.fields.push_back({&t, i, &f, std::move(va), std::move(vb), valueLabel(f, ra), valueLabel(f, rb)});
            }
            // The bytes differ but no field read differently, so the record is listed by its
            // bytes.
            if (diff.fields.size() == shownBefore)
                diff.unshown.push_back({&t, i, {at, end - 1}});
        }
    }
    const std::uint64_t size = std::max(a.size(), b.size());
    std::uint64_t from = 0;
    // from is the end of the bytes covered so far; each gap before a span is compared, clipped to
    // the longer image's size.
    for (const Span& s : tableSpans()) {
        if (s.begin > from)
            addRuns(a, b, from, std::min(s.begin, size), diff.outside);
        from = std::max(from, s.end);
    }
    // The bytes after the last table, up to the end of the longer image.
    if (from < size)
        addRuns(a, b, from, size, diff.outside);
    return diff;
}

std::vector<ByteRun> bytesOutsideRecords(std::uint64_t size)
{
    std::vector<Span> spans;
    for (const KeyedTable& t : keyedTables()) {
        const Table& table = *t.table;
        // Only the records the image holds whole count as covered, so a record the image ends
        // within stays among the outside runs.
        if (const int whole = wholeRecords(table, size); whole > 0)
            spans.push_back({table.base, table.base + std::uint64_t(whole) * table.recordSize});
    }
    std::vector<ByteRun> outside;
    std::uint64_t from = 0;
    for (const Span& s : joined(std::move(spans))) {
        if (s.begin > from)
            outside.push_back({from, s.begin - 1});
        from = std::max(from, s.end);
    }
    if (from < size)
        outside.push_back({from, size - 1});
    return outside;
}

std::vector<ByteRun> differingBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    std::vector<ByteRun> runs;
    addRuns(a, b, 0, std::max(a.size(), b.size()), runs);
    return runs;
}

void copyFieldValue(const KeyedField& field, std::span<std::uint8_t> record, std::span<const std::uint8_t> from)
{
    const Field& f = *field.field;
    // Only the bytes both records hold are read or written.
    const std::size_t size = std::min(record.size(), from.size());
    switch (f.width) {
    case Width::Bit: {
        // A bit outside 0..7 or an offset beyond both records copies nothing.
        if (f.offset >= size || f.bit < 0 || f.bit > 7)
            return;
        const auto mask = static_cast<std::uint8_t>(1u << f.bit);
        // Bit 3 gives mask 0x08; record byte 0xF0 and source byte 0x08 give (0xF0 & 0xF7) | 0x08 =
        // 0xF8.
        record[f.offset] = static_cast<std::uint8_t>((record[f.offset] & ~mask) | (from[f.offset] & mask));
        return;
    }
    case Width::Byte:
    case Width::Word: {
        // A word is two bytes, cut short where the records end.
        const std::size_t width = f.width == Width::Word ? 2 : 1;
        for (std::size_t i = f.offset; i < f.offset + width && i < size; ++i)
            record[i] = from[i];
        return;
    }
    case Width::Text:
        // A name copies every byte both records hold, not only its field's offset.
        std::copy(from.begin(), from.begin() + std::ptrdiff_t(size), record.begin());
        return;
    }
}
