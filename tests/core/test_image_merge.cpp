/*
 * Tests three-way merging of game images: mergeImages compares ours and theirs with a shared start
 * image, lists the table fields and the runs of bytes outside any table that changed, and counts
 * conflicts. settle and settleAll choose a side for a conflict, and mergedImage builds the result
 * only once no conflict stays open. Addresses come from at(), which places a byte by table base,
 * record index and offset. Edits are applied with changed() to copies of one sample image that is
 * built once. The table-driven case checks field paths, outside runs, conflict counts and merged
 * bytes; later cases cover conflict text, shared words, names that read alike, size mismatch and
 * images cut off inside a table.
 */
#include "rom/change_text.h"
#include "rom/field_keys.h"
#include "rom/image_merge.h"
#include "rom/sample_image.h"
#include "rom/tables.h"

#include <doctest/doctest.h>

#include <string>
#include <utility>
#include <vector>

// Two edited images merged over their base: fields from the side that
// changed them, conflicts found, listed and settled, the merged bytes.

namespace {

using ByteChanges = std::vector<std::pair<std::size_t, std::uint8_t>>;

// Takes the image by value, so the caller's bytes stay as they were; each pair writes one byte,
// and a later pair for the same address wins over an earlier one.
Bytes changed(Bytes image, const ByteChanges& changes)
{
    for (const auto& [at, value] : changes)
        image[at] = value;
    return image;
}

// Renders a merged field as table[index].key, the form the expected lists use, e.g.
// enemy-stats[3].hp.
std::string path(const FieldMerge& f) { return fieldPath(*f.table, f.index, *f.field); }

// Absolute address of one byte of a record: e.g. index 3, offset 2 gives base + 3 × recordSize +
// 2, the level byte of enemy 3 below.
std::size_t at(const Table& table, int index, std::size_t offset)
{
    return table.base + std::size_t(index) * table.recordSize + offset;
}

// Built on first use and kept for the rest of the run; tests only read it and copy it through
// changed(), so every case starts from the same bytes.
const Bytes& sample()
{
    static const Bytes image = makeSampleImage();
    return image;
}

}  // namespace

TEST_CASE("mergeTakesEachFieldFromTheSideThatChangedIt")
{
    const Bytes& base = sample();
    // hp is a two-byte word at offset 0 and level a byte at offset 2, as the expected paths show;
    // flags5 is a byte of single-bit fields; chest7 starts chest 7's record, whose word at offsets
    // 2–3 holds both type and value.
    const std::size_t hp3 = at(tables::enemyStats, 3, 0);
    const std::size_t level3 = at(tables::enemyStats, 3, 2);
    const std::size_t flags5 = at(tables::itemSecondary, 5, 0);
    const std::size_t chest7 = at(tables::chests, 7, 0);
    // Reads the base byte at an address, so the bit rows flip bits of whatever the sample holds
    // instead of assuming its value.
    const auto b = [&](std::size_t a) { return base[a]; };
    struct Row {
        const char* name;
        ByteChanges ours;
        ByteChanges theirs;
        ByteChanges merged;  // over the base; for a conflict: settled on ours
        std::vector<std::string> fields;
        // Expected number of conflicts, which is also how many are open before any settling.
        std::size_t conflicts;
        // Expected outside runs as inclusive first/last addresses; a byte changed two ways forms
        // its own run, apart from its clean neighbours.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> outside;
    };
    // E.g. the bits row flips 0x01 on ours and 0x02 on theirs: two fields, each changed on one
    // side, merge to base XOR 0x03 with no conflict. A word whose low byte changed on one side and
    // high byte on the other is one field changed two ways, so it is one conflict.
    const Row rows[] = {
        {"nothing changed", {}, {}, {}, {}, 0, {}},
        {"different fields of one record", {{hp3, 0xE7}, {hp3 + 1, 0x03}}, {{level3, 44}},
         {{hp3, 0xE7}, {hp3 + 1, 0x03}, {level3, 44}}, {"enemy-stats[3].hp", "enemy-stats[3].level"}, 0, {}},
        {"different bits of one byte", {{flags5, std::uint8_t(b(flags5) ^ 0x01)}},
         {{flags5, std::uint8_t(b(flags5) ^ 0x02)}}, {{flags5, std::uint8_t(b(flags5) ^ 0x03)}},
         {"item-secondary[5].unknown-1", "item-secondary[5].use-in-menu"}, 0, {}},
        {"one bit flipped on both sides: the same change", {{flags5, std::uint8_t(b(flags5) ^ 0x80)}},
         {{flags5, std::uint8_t(b(flags5) ^ 0x80)}}, {{flags5, std::uint8_t(b(flags5) ^ 0x80)}},
         {"item-secondary[5].use-in-battle"}, 0, {}},
        {"the same change on both sides", {{level3, 44}}, {{level3, 44}}, {{level3, 44}}, {"enemy-stats[3].level"}, 0, {}},
        {"outside bytes, one side each and one alike", {{0x100, 1}, {0x102, 3}}, {{0x101, 2}, {0x102, 3}},
         {{0x100, 1}, {0x101, 2}, {0x102, 3}}, {}, 0, {{0x100, 0x102}}},
        {"a field changed two ways", {{level3, 44}}, {{level3, 45}}, {{level3, 44}}, {"enemy-stats[3].level"}, 1, {}},
        {"the two bytes of one word changed one each: one field in conflict", {{hp3, 0xE7}}, {{hp3 + 1, 0x03}},
         {{hp3, 0xE7}}, {"enemy-stats[3].hp"}, 1, {}},
        {"outside bytes changed two ways beside a clean one", {{0x100, 1}, {0x101, 2}}, {{0x100, 9}},
         {{0x100, 1}, {0x101, 2}}, {}, 1, {{0x100, 0x100}, {0x101, 0x101}}},
        {"a chest's position on one side, its contents word on the other", {{chest7, 9}},
         {{chest7 + 2, 0x05}, {chest7 + 3, 0x00}}, {{chest7, 9}, {chest7 + 2, 0x05}, {chest7 + 3, 0x00}},
         {"chests[7].x-position", "chests[7].value"}, 0, {}},
        {"a chest's word changed two ways: its type and value in conflict", {{chest7 + 2, 0x05}, {chest7 + 3, 0x00}},
         {{chest7 + 2, 0x10}, {chest7 + 3, 0x80}}, {{chest7 + 2, 0x05}, {chest7 + 3, 0x00}},
         {"chests[7].type", "chests[7].value"}, 2, {}},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        // an item chest holding item 17, so that the chest rows know the word they start from
        Bytes start = changed(base, {{chest7 + 2, 17}, {chest7 + 3, 0}});
        // Both sides start from start, not base, so each row's merged column is also applied over
        // start.
        const Bytes ours = changed(start, row.ours);
        const Bytes theirs = changed(start, row.theirs);
        auto merge = mergeImages(start, ours, theirs);
        REQUIRE(merge);
        std::vector<std::string> fields;
        for (const FieldMerge& f : merge->fields)
            fields.push_back(path(f));
        CHECK_EQ(fields, row.fields);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> outside;
        // Outside runs are reduced to inclusive first/last addresses so they compare with the row.
        for (const ByteMerge& r : merge->outside)
            outside.emplace_back(r.bytes.first, r.bytes.last);
        CHECK_EQ(outside, row.outside);
        CHECK_EQ(merge->conflicts(), row.conflicts);
        // open() counts conflicts that have no chosen side yet, so before settling it equals
        // conflicts().
        CHECK_EQ(merge->open(), row.conflicts);
        if (row.conflicts) {
            // With conflicts open, mergedImage must refuse; settling all of them on ours then lets
            // it build the image that the merged column describes.
            const auto refused = mergedImage(*merge, start, ours, theirs);
            REQUIRE_FALSE(refused);
            CHECK(refused.error().find("not settled") != std::string::npos);
            settleAll(merge.value(), MergeSide::Ours);
            CHECK_EQ(merge->open(), 0);
        }
        // Reached for every row: rows without conflicts merge without any settling.
        const auto merged = mergedImage(*merge, start, ours, theirs);
        REQUIRE(merged);
        CHECK(*merged == changed(start, row.merged));  // these bytes and no others
    }
}

TEST_CASE("mergeConflictsAreListedAndSettledPerSide")
{
    const Bytes& base = sample();
    const std::size_t hp3 = at(tables::enemyStats, 3, 0);
    const std::size_t effect2 = at(tables::weapons, 2, 3);
    const std::size_t chest7 = at(tables::chests, 7, 2);
    // The start gives each field a known value: hp bytes 92 6D read as 0x6D92 = 28050, the effect
    // is 0 and chest 7 holds item 17.
    const Bytes start = changed(base, {{hp3, 0x92}, {hp3 + 1, 0x6D}, {effect2, 0}, {chest7, 17}, {chest7 + 1, 0}});
    // ours: hp 999, effect 36, chest item 5; theirs: hp 500, effect 1, chest gold 16; both: byte 0x200
    const Bytes ours =
        changed(start, {{hp3, 0xE7}, {hp3 + 1, 0x03}, {effect2, 36}, {chest7, 5}, {chest7 + 1, 0}, {0x200, 0xAB}});
    const Bytes theirs =
        changed(start, {{hp3, 0xF4}, {hp3 + 1, 0x01}, {effect2, 1}, {chest7, 0x10}, {chest7 + 1, 0x80}, {0x200, 0xCD}});
    // Every edit differs between the sides, so there are five conflicts: hp, effect, the chest's
    // type and value (one word read two ways), and byte 0x200.
    auto merge = mergeImages(start, ours, theirs);
    REQUIRE(merge);
    std::vector<std::string> lines;
    for (const FieldMerge& f : merge->fields)
        lines.push_back(conflictLine(f));
    for (const ByteMerge& r : merge->outside)
        lines.push_back(conflictLine(r, start, ours, theirs));
    // Builds the expected status text with valueText on a zeroed weapons record in which only
    // offset 3 is set, so the test follows the field's labels instead of spelling them out.
    const auto effect = [](int value) {
        const KeyedField* f = findKeyedTable("weapons")->find("inflicted-status");
        Bytes record(tables::weapons.recordSize, 0);
        record[3] = std::uint8_t(value);
        return valueText(*f, record, ValueStyle::Shown);
    };
    // Field lines come first, then outside runs. The chest value line shows labels for items 17
    // and 5 and none for theirs, gold 16; the byte line spells the base as two hex digits, since
    // start leaves 0x200 unchanged.
    CHECK_EQ(lines, std::vector<std::string>{
                        "enemy-stats[3].hp: base 28050, ours 999, theirs 500",
                        "weapons[2].inflicted-status: base " + effect(0) + ", ours " + effect(36) + ", theirs " + effect(1),
                        "chests[7].type: base item, ours item, theirs gold",
                        "chests[7].value: base 17 (" + *merge->fields[3].baseLabel + "), ours 5 ("
                            + *merge->fields[3].oursLabel + "), theirs 16",
                        "bytes 0x000200-0x000200 (1 byte): base " + std::string(1, "0123456789ABCDEF"[base[0x200] >> 4])
                            + std::string(1, "0123456789ABCDEF"[base[0x200] & 15]) + ", ours AB, theirs CD",
                    });
    CHECK(effect(36).find('(') != std::string::npos);  // the list value is shown with its label
    REQUIRE_EQ(merge->conflicts(), 5);

    // settling the chest's type settles its value with it: one word
    settle(merge.value(), 2, MergeSide::Theirs);
    // fields[2] is the type and fields[3] the value; settling the type by index also settled the
    // value, so open falls from 5 to 3.
    CHECK(merge->fields[3].settled == MergeSide::Theirs);
    CHECK_EQ(merge->open(), 3);
    // The remaining three are settled by direct assignment: hp from theirs, effect from ours, byte
    // 0x200 from theirs.
    merge.value().fields[0].settled = MergeSide::Theirs;
    merge.value().fields[1].settled = MergeSide::Ours;
    merge.value().outside[0].settled = MergeSide::Theirs;
    auto merged = mergedImage(*merge, start, ours, theirs);
    REQUIRE(merged);
    // hp from theirs, F4 01 = 500; effect 36 from ours; the chest word from theirs, 0x8010, which
    // reads as gold 16; byte 0x200 from theirs.
    CHECK(*merged == changed(start, {{hp3, 0xF4}, {hp3 + 1, 0x01}, {effect2, 36}, {chest7, 0x10}, {chest7 + 1, 0x80},
                                     {0x200, 0xCD}}));

    // the two views of one word settled on different sides take neither
    merge.value().fields[3].settled = MergeSide::Ours;
    merged = mergedImage(*merge, start, ours, theirs);
    // mergedImage refuses, naming the value field and the type whose bytes it shares.
    REQUIRE_FALSE(merged);
    CHECK(merged.error().find("chests[7].value shares its bytes with type") != std::string::npos);
}

TEST_CASE("mergeTakesANameWhoseChangedBytesReadAlike")
{
    // the two apostrophes of the game's text read alike: the field reads the same, its bytes differ
    const Bytes& base = sample();
    const std::size_t name4 = at(tables::enemyNames, 4, 0);
    const std::size_t level3 = at(tables::enemyStats, 3, 2);
    // Ours replaces the name's second byte with the apostrophe that reads alike, while theirs only
    // changes a level elsewhere.
    const Bytes start = changed(base, {{name4, 0xA6}, {name4 + 1, 0xE2}});
    const Bytes ours = changed(start, {{name4 + 1, 0xE7}});
    const Bytes theirs = changed(start, {{level3, 44}});
    auto merge = mergeImages(start, ours, theirs);
    REQUIRE(merge);
    REQUIRE_EQ(merge->fields.size(), 2);
    CHECK_EQ(path(merge->fields[0]), "enemy-names[4].name");
    // As text the name is unchanged on ours, yet oursChanged records that its bytes moved, so the
    // merge takes them instead of dropping the edit; nothing lands among the outside bytes either.
    CHECK(merge->fields[0].ours == merge->fields[0].base);
    CHECK(merge->fields[0].oursChanged);
    CHECK(merge->outside.empty());
    const auto merged = mergedImage(*merge, start, ours, theirs);
    REQUIRE(merged);
    CHECK(*merged == changed(start, {{name4 + 1, 0xE7}, {level3, 44}}));
}

TEST_CASE("mergeRefusesImagesOfDifferentSizes")
{
    const Bytes base(0x1000, 0);
    const Bytes longer(0x1001, 0);
    // Both orders are checked: a longer ours and a longer theirs are each refused with a size
    // message.
    for (const auto& [ours, theirs] : {std::pair{&longer, &base}, std::pair{&base, &longer}}) {
        const auto merge = mergeImages(base, *ours, *theirs);
        REQUIRE_FALSE(merge);
        CHECK(merge.error().find("differ in size") != std::string::npos);
    }
    // a merge made of some images is not applied to others
    const auto merge = mergeImages(base, base, base);
    REQUIRE(merge);
    // The merge of three equal images has nothing to apply, yet mergedImage still refuses a side
    // longer than the images it was made from.
    CHECK_FALSE(mergedImage(*merge, base, longer, base));
}

TEST_CASE("mergeOfImagesThatEndWithinATable")
{
    // a small image ends before most tables: its bytes merge as bytes, the last record cut off included
    const Table& weapons = tables::weapons;
    // The image ends at byte 3 of weapons record 1, so record 0 is whole and record 1 is cut after
    // three bytes.
    const std::size_t size = at(weapons, 1, 3);
    const Bytes base(sample().begin(), sample().begin() + std::ptrdiff_t(size));
    const Bytes ours = changed(base, {{at(weapons, 0, 0), 7}, {size - 1, 1}});
    // size - 1 and size - 2 fall in the cut record, so they merge as one two-byte outside run,
    // theirs' byte before ours', while record 0's attack stays a field.
    const Bytes theirs = changed(base, {{size - 2, 2}});
    const auto merge = mergeImages(base, ours, theirs);
    REQUIRE(merge);
    REQUIRE_EQ(merge->fields.size(), 1);
    CHECK_EQ(path(merge->fields[0]), "weapons[0].attack");
    REQUIRE_EQ(merge->outside.size(), 1);
    CHECK_EQ(merge->outside[0].bytes.first, size - 2);
    CHECK_EQ(merge->outside[0].bytes.last, size - 1);
    const auto merged = mergedImage(*merge, base, ours, theirs);
    REQUIRE(merged);
    CHECK(*merged == changed(base, {{at(weapons, 0, 0), 7}, {size - 1, 1}, {size - 2, 2}}));
}
