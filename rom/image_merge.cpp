/*
 * Merges three game images. Each keyed table's fields are grouped into units of fields that share
 * bits, and any record that differs on some side is compared unit by unit, giving FieldMerge
 * entries that carry their unit's change flags. Bits no field owns, and bytes outside the records,
 * are compared byte by byte into ByteMerge runs. The per-table layouts are built once and shared
 * by mergeImages, which finds the changes, and mergedImage, which rebuilds an image from them.
 * Between those two calls, settle or settleAll must choose a side for every conflict, since
 * mergedImage refuses while any is open and copies each unit whole from one side.
 */
#include "rom/image_merge.h"

#include "rom/change_text.h"
#include "rom/record_io.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The fields of a record that share bits, and the bits they own.
struct Unit {
    // Pointers into the fields of the table given to layoutOf, in table order; the merge entries
    // store these same pointers, and the first one stands for the unit when no field reads
    // differently.
    std::vector<const KeyedField*> fields;  // in the table's order
    // The union of its fields' masks; changeUnder compares only these bits, so a change to any of
    // them marks the whole unit.
    Bytes mask;                             // one per byte of the record
};

// A table's fields in units, and the bits of a record that no field owns.
struct Layout {
    std::vector<Unit> units;
    // Bits of a record that no field's mask covers. They start as all ones and each field clears
    // its own; they merge into ByteMerge runs, never as a field.
    Bytes undeclared;
};

// The bits `field` owns in a record of `size` bytes: what copyFieldValue
// carries from a record of ones into one of zeros, so that the merge compares
// exactly the bits it copies.
Bytes fieldMask(const KeyedField& field, std::size_t size)
{
    Bytes mask(size, 0);
    const Bytes ones(size, 0xFF);
    // Only the field's bits are carried over from the all-ones record, so every bit left at zero
    // is one the field does not write.
    copyFieldValue(field, mask, ones);
    return mask;
}

// Both masks have the record's size; the result is true as soon as one byte shares a set bit.
bool overlaps(const Bytes& a, const Bytes& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] & b[i])
            return true;
    return false;
}

Layout layoutOf(const KeyedTable& table)
{
    const std::size_t size = table.table->recordSize;
    std::vector<Bytes> masks;
    for (const KeyedField& f : table.fields)
        masks.push_back(fieldMask(f, size));
    // fields that share a bit, directly or through another, are one unit
    std::vector<std::size_t> root(masks.size());
    // A disjoint-set forest over field indices: root[i] == i marks a set's root, and find walks up
    // the parents without compressing the path.
    std::iota(root.begin(), root.end(), std::size_t{0});
    const auto find = [&](std::size_t i) {
        while (root[i] != i)
            i = root[i];
        return i;
    };
    // Every pair is tested, and a match hangs i's root under j's, so chains of overlaps join.
    // Example: A owns 0x0F of byte 0, B owns 0xF0 and C owns 0x18. A and B do not overlap, but C
    // meets A (root[2]=0) and then B (root[find(2)=0]=1), so all three become one unit.
    for (std::size_t i = 0; i < masks.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (overlaps(masks[i], masks[j]))
                root[find(i)] = find(j);
    Layout layout;
    layout.undeclared.assign(size, 0xFF);
    // Units are numbered in the order their first field appears in the table. FieldMerge::unit
    // stores this number and mergedImage indexes layout.units by it, so the numbering must not
    // change between the two calls, which the single build in layouts() ensures.
    std::vector<int> unitOf(masks.size(), -1);
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const std::size_t r = find(i);
        if (unitOf[r] < 0) {
            unitOf[r] = static_cast<int>(layout.units.size());
            layout.units.push_back({{}, Bytes(size, 0)});
        }
        Unit& unit = layout.units[std::size_t(unitOf[r])];
        unit.fields.push_back(&table.fields[i]);
        for (std::size_t k = 0; k < size; ++k) {
            unit.mask[k] |= masks[i][k];
            layout.undeclared[k] &= static_cast<std::uint8_t>(~masks[i][k]);
        }
    }
    return layout;
}

// One layout per table, in the order of keyedTables().
const std::vector<Layout>& layouts()
{
    // Built on first use; C++ initialises a function-local static exactly once, even when first
    // calls come concurrently.
    static const std::vector<Layout> all = [] {
        std::vector<Layout> list;
        for (const KeyedTable& t : keyedTables())
            list.push_back(layoutOf(t));
        return list;
    }();
    return all;
}

const Layout& layoutFor(const KeyedTable& table)
{
    // Finds the layout by the table's position in keyedTables(), so `table` must be an element of
    // that very sequence, not a copy.
    return layouts()[std::size_t(&table - keyedTables().data())];
}

// How the bits under a mask changed.
struct Change {
    bool ours = false;
    bool theirs = false;
    bool conflict = false;

    bool any() const { return ours || theirs; }
};

// Any masked bit that differs from base counts as a change by that side; a conflict needs both
// sides changed and their masked bits to disagree. Example: with mask 0x0F, base 0x01, ours 0x02
// and theirs 0x02, both sides changed and there is no conflict; theirs 0x03 would conflict.
Change changeUnder(std::uint8_t mask, std::uint8_t base, std::uint8_t ours, std::uint8_t theirs)
{
    Change c;
    c.ours = ((base ^ ours) & mask) != 0;
    c.theirs = ((base ^ theirs) & mask) != 0;
    c.conflict = c.ours && c.theirs && ((ours ^ theirs) & mask) != 0;
    return c;
}

// Compares a whole unit: the flags are ORed over the masked bytes, and the conflict is judged on
// the unit's combined value, not byte by byte. Example: ours changes byte 0 and theirs changes
// byte 1 of one unit; the sides then differ from each other at both bytes, so the unit conflicts
// although no single byte was changed by both.
Change changeUnder(const Bytes& mask, std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
                   std::span<const std::uint8_t> theirs)
{
    Change c;
    for (std::size_t k = 0; k < mask.size(); ++k) {
        if (!mask[k])
            continue;
        const Change byte = changeUnder(mask[k], base[k], ours[k], theirs[k]);
        c.ours = c.ours || byte.ours;
        c.theirs = c.theirs || byte.theirs;
        c.conflict = c.conflict || ((ours[k] ^ theirs[k]) & mask[k]) != 0;
    }
    c.conflict = c.conflict && c.ours && c.theirs;
    return c;
}

// The bits of the byte at `address` that merge as bytes: all of them outside
// the records, a record's undeclared bits inside one.
std::uint8_t bytewiseBits(std::uint64_t address, std::uint64_t size)
{
    // Returns the undeclared bits from the first table, in keyedTables() order, whose whole
    // records reach the address, and 0xFF when none does; a byte of a partial last record
    // therefore merges all eight bits.
    for (const KeyedTable& t : keyedTables()) {
        const Table& table = *t.table;
        if (address < table.base)
            continue;
        const std::uint64_t offset = address - table.base;
        if (offset / table.recordSize < std::uint64_t(wholeRecords(table, size)))
            return layoutFor(t).undeclared[offset % table.recordSize];
    }
    return 0xFF;
}

void addByte(std::vector<ByteMerge>& runs, std::uint64_t address, bool conflict)
{
    // Extends the last run only when the address follows it directly and the conflict kind
    // matches, so each run is either all clean or all conflicting; addresses that arrive out of
    // order start new runs, which joinRuns sorts and joins.
    if (!runs.empty() && runs.back().bytes.last + 1 == address && runs.back().conflict == conflict)
        runs.back().bytes.last = address;
    else
        runs.push_back({{address, address}, conflict, std::nullopt});
}

void addBytes(std::vector<ByteMerge>& runs, std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
              std::span<const std::uint8_t> theirs, std::uint64_t begin, std::uint64_t end)
{
    std::uint64_t i = begin;
    while (i < end) {
        // most of an image is alike on all three sides: skip it in blocks
        if (i + 64 <= end && std::memcmp(base.data() + i, ours.data() + i, 64) == 0
            && std::memcmp(base.data() + i, theirs.data() + i, 64) == 0) {
            i += 64;
            continue;
        }
        // Outside the records every bit counts, so the mask is 0xFF; a byte that both sides set to
        // the same value is added as a clean change.
        if (const Change c = changeUnder(0xFF, base[i], ours[i], theirs[i]); c.any())
            addByte(runs, i, c.conflict);
        ++i;
    }
}

// The entries a changed unit lists: the fields whose value reads differently
// on some side, a chest's raw word only when its type and value tell nothing;
// a unit whose bytes changed while every field reads alike (two apostrophes
// of a name) by its first field.
std::vector<const KeyedField*> listedFields(const Unit& unit, std::span<const std::uint8_t> base,
                                            std::span<const std::uint8_t> ours, std::span<const std::uint8_t> theirs)
{
    std::vector<const KeyedField*> shown;
    bool typeOrValue = false;
    for (const KeyedField* f : unit.fields) {
        const FieldValue b = readFieldValue(*f, base);
        // Compares decoded values, not bytes, so a change that reads alike on every side lists no
        // field here.
        if (b != readFieldValue(*f, ours) || b != readFieldValue(*f, theirs)) {
            shown.push_back(f);
            typeOrValue = typeOrValue || tellsChestWord(*f);
        }
    }
    // Keeps only the fields that listsChange accepts, given whether some changed field
    // tellsChestWord.
    std::erase_if(shown, [&](const KeyedField* f) { return !listsChange(*f, typeOrValue); });
    // A unit whose bits changed must still appear, so its first field stands for it; mergedImage
    // copies the whole unit whichever fields were listed.
    if (shown.empty())
        shown.push_back(unit.fields.front());
    return shown;
}

void mergeRecord(ImageMerge& merge, const KeyedTable& table, int index, std::span<const std::uint8_t> base,
                 std::span<const std::uint8_t> ours, std::span<const std::uint8_t> theirs, std::uint64_t at)
{
    const Layout& layout = layoutFor(table);
    for (std::size_t u = 0; u < layout.units.size(); ++u) {
        const Unit& unit = layout.units[u];
        // The flags are the unit's, so every entry listed for this unit gets the same
        // ours/theirs/conflict; that is what lets settle() and mergedImage treat the unit as one.
        const Change c = changeUnder(unit.mask, base, ours, theirs);
        if (!c.any())
            continue;
        for (const KeyedField* f : listedFields(unit, base, ours, theirs))
            merge.fields.push_back({&table, index, f, readFieldValue(*f, base), readFieldValue(*f, ours),
                                    readFieldValue(*f, theirs), valueLabel(*f, base), valueLabel(*f, ours),
                                    valueLabel(*f, theirs), c.ours, c.theirs, c.conflict, std::nullopt,
                                    static_cast<int>(u)});
    }
    // Undeclared bits go into the byte runs at their absolute address at + k; these runs come
    // table by table, so they are not in order with the runs added later.
    for (std::size_t k = 0; k < layout.undeclared.size(); ++k)
        if (layout.undeclared[k])
            if (const Change c = changeUnder(layout.undeclared[k], base[k], ours[k], theirs[k]); c.any())
                addByte(merge.outside, at + k, c.conflict);
}

// Runs that meet, of one kind, as one.
void joinRuns(std::vector<ByteMerge>& runs)
{
    // Record runs are appended table by table and the bytes outside the records after them, so
    // sorting by first address is what keeps `outside` in address order before touching runs of
    // one kind are joined.
    std::sort(runs.begin(), runs.end(), [](const ByteMerge& x, const ByteMerge& y) { return x.bytes.first < y.bytes.first; });
    std::vector<ByteMerge> joined;
    for (const ByteMerge& r : runs) {
        if (!joined.empty() && joined.back().bytes.last + 1 == r.bytes.first && joined.back().conflict == r.conflict)
            joined.back().bytes.last = r.bytes.last;
        else
            joined.push_back(r);
    }
    runs = std::move(joined);
}

bool sameUnit(const FieldMerge& a, const FieldMerge& b)
{
    // Compares table, record index and unit number, not the field itself.
    return a.table == b.table && a.index == b.index && a.unit == b.unit;
}

std::span<const std::uint8_t> sideBytes(MergeSide side, std::span<const std::uint8_t> ours,
                                        std::span<const std::uint8_t> theirs)
{
    return side == MergeSide::Ours ? ours : theirs;
}

}  // namespace

// Counts entries, so a conflicting unit listed by two fields counts twice, and a run counts once
// however many bytes it spans.
std::size_t ImageMerge::conflicts() const
{
    return std::size_t(std::count_if(fields.begin(), fields.end(), [](const FieldMerge& f) { return f.conflict; }))
           + std::size_t(std::count_if(outside.begin(), outside.end(), [](const ByteMerge& r) { return r.conflict; }));
}

// Settled conflicts no longer count; mergedImage refuses while this is above zero.
std::size_t ImageMerge::open() const
{
    const auto isOpen = [](const auto& entry) { return entry.conflict && !entry.settled; };
    return std::size_t(std::count_if(fields.begin(), fields.end(), isOpen))
           + std::size_t(std::count_if(outside.begin(), outside.end(), isOpen));
}

Result<ImageMerge> mergeImages(std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
                               std::span<const std::uint8_t> theirs)
{
    // Byte-wise comparison needs all three images aligned, so different lengths are refused before
    // any record is read.
    if (base.size() != ours.size() || base.size() != theirs.size())
        return Result<ImageMerge>::failure("The images differ in size (base " + std::to_string(base.size())
                                           + " bytes, ours " + std::to_string(ours.size()) + ", theirs "
                                           + std::to_string(theirs.size()) + "): only images of one size merge.");
    ImageMerge merge;
    for (const KeyedTable& t : keyedTables()) {
        const Table& table = *t.table;
        // wholeRecords, taken from the base's size, bounds the loop, which also stops at the first
        // record recordIn cannot give for any side.
        const int records = wholeRecords(table, base.size());
        for (int i = 0; i < records; ++i) {
            const auto rb = recordIn(base, table, i);
            const auto ro = recordIn(ours, table, i);
            const auto rt = recordIn(theirs, table, i);
            if (!rb || !ro || !rt)
                break;
            // Records equal on all three sides add nothing, which skips the per-unit work for
            // them.
            if (std::equal(rb->begin(), rb->end(), ro->begin()) && std::equal(rb->begin(), rb->end(), rt->begin()))
                continue;
            // The record's offset in the base becomes the address for its undeclared-bit runs;
            // since the three images have one size, it holds for every side.
            mergeRecord(merge, t, i, *rb, *ro, *rt, std::uint64_t(rb->data() - base.data()));
        }
    }
    // ByteRun is inclusive while addBytes takes an exclusive end, hence last + 1.
    for (const ByteRun& run : bytesOutsideRecords(base.size()))
        addBytes(merge.outside, base, ours, theirs, run.first, run.last + 1);
    joinRuns(merge.outside);
    return merge;
}

// An index past the end is ignored. Every conflicting entry with the same table, record and unit
// takes the side, so a unit listed by several fields is settled as one; clean entries keep
// `settled` empty.
void settle(ImageMerge& merge, std::size_t field, MergeSide side)
{
    if (field >= merge.fields.size())
        return;
    const FieldMerge chosen = merge.fields[field];
    for (FieldMerge& f : merge.fields)
        if (f.conflict && sameUnit(f, chosen))
            f.settled = side;
}

void settleAll(ImageMerge& merge, MergeSide side)
{
    for (FieldMerge& f : merge.fields)
        if (f.conflict)
            f.settled = side;
    // Runs stand alone; a run is settled without regard to any field.
    for (ByteMerge& r : merge.outside)
        if (r.conflict)
            r.settled = side;
}

Result<Bytes> mergedImage(const ImageMerge& merge, std::span<const std::uint8_t> base,
                          std::span<const std::uint8_t> ours, std::span<const std::uint8_t> theirs)
{
    // Checked again because the images passed here need not be the ones merged; open conflicts are
    // refused next, since their `settled` is dereferenced below.
    if (base.size() != ours.size() || base.size() != theirs.size())
        return Result<Bytes>::failure("The images differ in size: only images of one size merge.");
    if (const std::size_t open = merge.open(); open > 0)
        return Result<Bytes>::failure(std::to_string(open) + (open == 1 ? " conflict is" : " conflicts are")
                                      + " not settled: choose a side for each first.");
    // Starts from the base, so every bit that no entry names keeps the base's value.
    Bytes merged(base.begin(), base.end());
    for (std::size_t n = 0; n < merge.fields.size(); ++n) {
        const FieldMerge& f = merge.fields[n];
        // A clean entry takes ours when ours changed the unit, otherwise theirs; when both changed
        // it to one value, ours is taken, which equals theirs under the unit mask.
        const MergeSide side = f.conflict ? *f.settled : (f.oursChanged ? MergeSide::Ours : MergeSide::Theirs);
        // mergeRecord pushes the entries of a unit next to each other, so only the first entry
        // copies the unit; the rest check that their conflicts were settled on the same side,
        // which settle() keeps but a direct write to `settled` can break.
        if (n > 0 && sameUnit(f, merge.fields[n - 1])) {
            const FieldMerge& before = merge.fields[n - 1];
            if (f.conflict && before.settled != f.settled)
                return Result<Bytes>::failure(fieldPath(*f.table, f.index, *f.field) + " shares its bytes with "
                                              + before.field->key + ": settle both on one side.");
            continue;  // the unit is taken whole with its first entry
        }
        const auto from = recordIn(sideBytes(side, ours, theirs), *f.table->table, f.index);
        const auto into = writableRecordIn(merged, *f.table->table, f.index);
        const Layout& layout = layoutFor(*f.table);
        // A record or unit number that does not fit these images or this layout means the merge
        // came from other images.
        if (!from || !into || f.unit < 0 || std::size_t(f.unit) >= layout.units.size())
            return Result<Bytes>::failure("The merge does not belong to these images.");
        // The unit's fields together cover its whole mask, so all of the unit's bits come from one
        // side.
        for (const KeyedField* field : layout.units[std::size_t(f.unit)].fields)
            copyFieldValue(*field, *into, *from);
    }
    for (const ByteMerge& r : merge.outside) {
        // Runs hold absolute addresses, so a run past the end also marks a merge of other images.
        if (r.bytes.last >= merged.size())
            return Result<Bytes>::failure("The merge does not belong to these images.");
        for (std::uint64_t a = r.bytes.first; a <= r.bytes.last; ++a) {
            // Recomputes which bits of this byte merge bytewise: 0xFF outside the records, the
            // record's undeclared bits inside one.
            const std::uint8_t bits = bytewiseBits(a, merged.size());
            // In a clean run each byte chooses its own side: ours if ours changed any of those
            // bits, else theirs.
            const MergeSide side = r.conflict ? *r.settled
                                   : ((base[a] ^ ours[a]) & bits) ? MergeSide::Ours
                                                                   : MergeSide::Theirs;
            const std::uint8_t from = sideBytes(side, ours, theirs)[a];
            // Only `bits` are replaced, so field bits in the same byte keep what the unit copy
            // wrote. Example: with bits 0x0C, merged 0xA5 and from 0x5A, (0xA5 & 0xF3) | (0x5A &
            // 0x0C) = 0xA1 | 0x08 = 0xA9.
            merged[a] = static_cast<std::uint8_t>((merged[a] & ~bits) | (from & bits));
        }
    }
    return merged;
}
