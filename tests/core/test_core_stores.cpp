/*
 * Checks the record stores through tables of cases. applyInputs turns typed text into the bytes of
 * one record under a Notation and a ValueFit. planEdits and applyPlan check a batch of field edits
 * against the file's bytes before any of them is written. diffImages sorts the bytes that differ
 * between two images into fields, runs outside tables, unshown records and missing entries.
 * writeCheckedAll writes several records only when each still holds what was read. Each case
 * states the exact bytes that must change, so a stray write fails a whole-record or whole-file
 * comparison.
 */
#include "rom/edit_plan.h"
#include "rom/field_keys.h"
#include "rom/field_values.h"
#include "rom/history/checked_write.h"
#include "rom/image_diff.h"
#include "rom/sample_image.h"
#include "rom/tables.h"

#include "tests/support/temp_folder.h"

#include <doctest/doctest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Typed text stored into records, one at a time and in batches; the
// difference of two images; the checked write of several records at once.

namespace {

// REQUIRE stops the test on an unknown key, so callers never dereference a null table.
const KeyedTable& keyedTable(const char* key)
{
    const KeyedTable* t = findKeyedTable(key);
    REQUIRE(t);
    return *t;
}

// Both the table key and the field key must exist; either miss ends the test here rather than
// crashing on a null field.
const KeyedField& keyedField(const char* table, const char* key)
{
    const KeyedField* f = keyedTable(table).find(key);
    REQUIRE(f);
    return *f;
}

// A record of `table` whose bytes all differ from each other and from 0, so
// that a byte changed where it should not be shows.
Bytes patterned(const char* table)
{
    // The record has the table's recordSize and byte i holds 0x10 + i, so byte 0 is 0x10, byte 2
    // is 0x12, and so on. The cast keeps only the low byte, so the values stay distinct only for
    // records up to 240 bytes.
    Bytes record(keyedTable(table).table->recordSize);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(0x10 + i);
    return record;
}

using ByteChanges = std::vector<std::pair<std::size_t, std::uint8_t>>;

// Takes the record by value and returns the edited copy, so the row's own record stays untouched
// for the "nothing changed" check. Each offset must lie inside the record, because operator[] does
// no bounds check.
Bytes changed(Bytes record, const ByteChanges& changes)
{
    for (const auto& [at, value] : changes)
        record[at] = value;
    return record;
}

// Reads the whole file as raw bytes. If the file cannot be opened, the stream fails at once and
// the result is empty.
Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The position is dereferenced without a check, so the index must be one the table holds. The copy
// spans exactly recordSize bytes from that position.
Bytes recordOf(const Bytes& image, const Table& table, int index)
{
    const std::uint32_t at = *recordPosition(table, index);
    return Bytes(image.begin() + at, image.begin() + at + table.recordSize);
}

// "Goba" in the game's code, padded with blanks to the slot's 11 bytes
const Bytes kGobaName{0xA6, 0xC8, 0xBB, 0xBA, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF};

}  // namespace

TEST_CASE("typedTextIsStoredByTheRuleOfItsFieldKind")
{
    using enum Notation;
    using enum ValueFit;
    // One row is one typed value for one field. A row either names the bytes it stores or the one
    // refusal it must produce, never both.
    struct Row {
        const char* name;
        const char* table;
        const char* key;
        Bytes record;
        const char* typed;
        Notation notation;
        // The rows show the difference: with Adjust, 300 for a byte becomes 255 and a label shared
        // by two values takes the first. With Exact, both are refused.
        ValueFit fit;
        ByteChanges stored;  // the bytes that change; none when refused
        const char* refusal;  // the reason, whole; empty when stored
    };
    const Bytes stats = patterned("enemy-stats");  // hp 0x1110, level 0x12
    const Bytes weapon = patterned("weapons");     // inflicted status 0x13
    const Bytes item = patterned("consumables");   // flags 0x10: only "not carried over" set
    // Bytes 2 and 3 form the word 0x0011, low byte first. Bits 15 and 14 are clear, so the chest
    // is of the item kind and the value is 17.
    const Bytes chest{1, 2, 0x11, 0x00};           // an item chest holding item 17
    // Worked cases. "500" is 0x01F4, stored low byte first as F4 01 at offsets 0 and 1. Setting
    // key-item adds bit 0x08 to the flag byte 0x10, giving 0x18. "gold" sets bit 15 of the chest
    // word, so byte 3 goes from 0x00 to 0x80 while byte 2 keeps 0x11. "&H" is read in either
    // notation, but "0x" is accepted only in Tool.
    const Row rows[] = {
        // a byte
        {"byte", "enemy-stats", "level", stats, "200", Window, Exact, {{2, 200}}, ""},
        {"byte, blanks around", "enemy-stats", "level", stats, " 7 ", Window, Exact, {{2, 7}}, ""},
        {"byte, the window's hexadecimal", "enemy-stats", "level", stats, "&HC8", Window, Exact, {{2, 200}}, ""},
        {"byte, the window's hexadecimal in the tool", "enemy-stats", "level", stats, "&HC8", Tool, Exact, {{2, 200}}, ""},
        {"byte, the tool's hexadecimal", "enemy-stats", "level", stats, "0xC8", Tool, Exact, {{2, 200}}, ""},
        {"byte, the tool's hexadecimal in a window", "enemy-stats", "level", stats, "0xC8", Window, Exact, {},
         "Level must be a whole number from 0 to 255; it holds \"0xC8\"."},
        {"byte, a half to the even neighbour", "enemy-stats", "level", stats, "2.5", Window, Exact, {{2, 2}}, ""},
        {"byte, the top", "enemy-stats", "level", stats, "255", Tool, Exact, {{2, 255}}, ""},
        {"byte, above the top: a script is refused", "enemy-stats", "level", stats, "300", Tool, Exact, {},
         "Level: 300 is outside 0..255."},
        {"byte, above the top: a window clamps", "enemy-stats", "level", stats, "300", Window, Adjust, {{2, 255}}, ""},
        {"byte, below 0", "enemy-stats", "level", stats, "-1", Tool, Exact, {},
         "Level must be a whole number from 0 to 255; it holds \"-1\"."},
        {"byte, letters", "enemy-stats", "level", stats, "abc", Window, Exact, {},
         "Level must be a whole number from 0 to 255; it holds \"abc\"."},
        // a word, low byte first
        {"word", "enemy-stats", "hp", stats, "500", Window, Exact, {{0, 0xF4}, {1, 0x01}}, ""},
        {"word, the tool's hexadecimal", "enemy-stats", "hp", stats, "0x1F4", Tool, Exact, {{0, 0xF4}, {1, 0x01}}, ""},
        {"word, the top", "enemy-stats", "hp", stats, "65535", Tool, Exact, {{0, 0xFF}, {1, 0xFF}}, ""},
        {"word, above the top", "enemy-stats", "hp", stats, "65536", Tool, Exact, {},
         "Error in conversion from Unsigned to nSigned Integer\n\nHP must be a whole number from 0 to 65535; it holds "
         "\"65536\"."},
        {"word, below 0", "enemy-stats", "hp", stats, "-1", Window, Adjust, {},
         "Error in conversion from Unsigned to nSigned Integer\n\nHP must be a whole number from 0 to 65535; it holds "
         "\"-1\"."},
        // a bit: only its own bit of the byte
        {"bit set", "consumables", "key-item", item, "true", Tool, Exact, {{0, 0x18}}, ""},
        {"bit set by 1", "consumables", "key-item", item, "1", Window, Exact, {{0, 0x18}}, ""},
        {"bit cleared, in any case", "consumables", "not-carried-over", item, "FALSE", Tool, Exact, {{0, 0x00}}, ""},
        {"bit, neither", "consumables", "key-item", item, "yes", Tool, Exact, {},
         "Key Item must be true or false; it holds \"yes\"."},
        // a list field, by its label or by its number
        {"list by label", "weapons", "inflicted-status", weapon, "Random 'slow'", Window, Exact, {{3, 39}}, ""},
        {"list by number", "weapons", "inflicted-status", weapon, "47", Window, Exact, {{3, 47}}, ""},
        {"list by the tool's hexadecimal number", "weapons", "inflicted-status", weapon, "0x2F", Tool, Exact, {{3, 47}}, ""},
        {"list, a label two values share: a window picks the first", "weapons", "inflicted-status", weapon,
         "Random 'stop'", Window, Adjust, {{3, 36}}, ""},
        {"list, a label two values share: a script is refused", "weapons", "inflicted-status", weapon, "Random 'stop'",
         Tool, Exact, {}, "Inflicted Status: \"Random 'stop'\" is the label of 36 and 38; give the number of the one meant."},
        // a name, padded with blanks to its slot
        {"name", "enemy-names", "name", kGobaName, "Gob", Tool, Exact, {{3, 0xEF}}, ""},
        {"name filling its slot", "enemy-names", "name", kGobaName, "GobaGobaGob", Window, Exact,
         {{4, 0xA6}, {5, 0xC8}, {6, 0xBB}, {7, 0xBA}, {8, 0xA6}, {9, 0xC8}, {10, 0xBB}}, ""},
        {"name too long", "enemy-names", "name", kGobaName, "GobaGobaGoba", Tool, Exact, {},
         "Enemy Name \"GobaGobaGoba\" has 12 characters; the slot holds 11."},
        // a chest: type and value live in one word (bit 15 gold, bit 14 event, else the item)
        {"chest type", "chests", "type", chest, "gold", Tool, Exact, {{3, 0x80}}, ""},
        {"chest type, none of the three", "chests", "type", chest, "coins", Tool, Exact, {},
         "Treasure Type must be gold, event or item; it holds \"coins\"."},
        {"chest value, an item by number", "chests", "value", chest, "5", Tool, Exact, {{2, 5}}, ""},
        {"chest contents, given as it is", "chests", "contents", chest, "17", Tool, Exact, {}, ""},
        {"chest contents, changed on its own", "chests", "contents", chest, "18", Tool, Exact, {},
         "Contents is shown, not settable: set type and value instead."},
    };
    // INFO attaches the row's name to any failing check, so a failure points at its case.
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        const KeyedField& field = keyedField(row.table, row.key);
        // Each call passes a span of exactly one input, so a refusal must carry input index 0.
        const FieldInput input{&field, row.typed};
        std::vector<InputRefusal> refusals;
        // applyInputs returns a new record and appends one refusal per rejected input to the
        // vector it is given.
        const Bytes after = applyInputs(row.record, std::span(&input, 1), refusals, row.notation, row.fit);
        // An empty refusal string marks a row that must be stored, so the first character decides
        // the branch.
        if (*row.refusal) {
            REQUIRE_EQ(refusals.size(), 1);
            CHECK_EQ(refusals[0].input, 0);
            CHECK_EQ(refusals[0].reason, std::string(row.refusal));
            CHECK_EQ(after, row.record);  // nothing of the record changed
        } else {
            // On a surprise refusal, the first reason is printed so the failing row shows why it
            // was rejected.
            REQUIRE_MESSAGE(refusals.empty(), (refusals.empty() ? "" : refusals[0].reason));
            CHECK_EQ(after, changed(row.record, row.stored));  // these bytes and no others
        }
    }
}

TEST_CASE("aBatchIsCheckedWholeAndOneRefusalWritesNothing")
{
    TempFolder dir;
    const std::string path = dir.filePath("image.sfc");
    // The sample image is written into the temporary folder, so every run starts from the same
    // bytes and leaves no file behind.
    REQUIRE(writeSampleImage(path));
    const RomImage image(path);
    const Bytes original = fileBytes(path);
    const KeyedTable& weapons = keyedTable("weapons");
    const KeyedTable& stats = keyedTable("enemy-stats");
    const KeyedField& attack = *weapons.find("attack");
    const KeyedField& critical = *weapons.find("critical-hit");
    const KeyedField& hp = *stats.find("hp");
    const KeyedField& level = *stats.find("level");
    // Snapshots of the two target records, used at the end to prove the expected edits really
    // differ from the original.
    const Bytes weapon3 = recordOf(original, *weapons.table, 3);
    const Bytes stats7 = recordOf(original, *stats.table, 7);

    struct Row {
        const char* name;
        std::vector<FieldEdit> edits;
        std::vector<std::string> refusals;  // "where: reason"; none: the batch is written
    };
    // Four edits touch two records: weapon 3 at offsets 0 and 2, and enemy-stats 7 at offsets 0 to
    // 2. The hp is given in the tool's notation.
    const std::vector<FieldEdit> good{
        {&weapons, 3, &attack, "77", {}},
        {&stats, 7, &hp, "0x1F4", {}},
        {&weapons, 3, &critical, "9", {}},
        {&stats, 7, &level, "40", {}},
    };
    // Copies the good batch and appends one more edit, so each failing row differs from the
    // passing batch by that single edit.
    const auto with = [&](FieldEdit extra) {
        std::vector<FieldEdit> edits = good;
        edits.push_back(std::move(extra));
        return edits;
    };
    // The row with no refusals must stay last, because the loop breaks after applying it and the
    // file then holds the written batch.
    const Row rows[] = {
        {"a value out of range", with({&weapons, 5, &attack, "256", {}}),
         {"weapons[5].attack: Attack: 256 is outside 0..255."}},
        {"an entry outside its table", with({&weapons, 86, &attack, "1", {}}),
         {"weapons[86].attack: the weapons table has no entry 86 (0 to 85)"}},
        {"a field given twice", with({&weapons, 3, &attack, "78", {}}),
         {"weapons[3].attack: attack is given twice (also at weapons[3].attack)"}},
        {"every refusal is listed", [&] {
             // Two bad edits on top of the good batch: the plan must list both refusals, in the
             // order the edits were given.
             std::vector<FieldEdit> edits = with({&weapons, 5, &attack, "x", {}});
             edits.push_back({&stats, 2, &hp, "70000", {}});
             return edits;
         }(),
         {"weapons[5].attack: Attack must be a whole number from 0 to 255; it holds \"x\".",
          "enemy-stats[2].hp: Error in conversion from Unsigned to nSigned Integer\n\nHP must be a whole number from 0 "
          "to 65535; it holds \"70000\"."}},
        {"all of them stored", good, {}},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        // The plan is made against the file's current bytes. Because no refused row writes
        // anything, every row sees the original image.
        const EditPlan plan = planEdits(fileBytes(path), row.edits);
        std::string refusals;
        // Each refusal is joined as "where: reason" with a newline, so the order and the count are
        // compared together.
        for (const Refusal& r : plan.refusals)
            refusals += r.where + ": " + r.reason + "\n";
        std::string expected;
        for (const std::string& r : row.refusals)
            expected += r + "\n";
        CHECK_EQ(refusals, expected);
        // applyPlan is called on every row. A plan that holds refusals must fail as a whole and
        // leave the file byte for byte as it was.
        const Status applied = applyPlan(image, plan);
        if (row.refusals.empty())
            break;
        REQUIRE(!applied);
        // The error counts the refusals: the "every refusal is listed" row must report "2 values
        // were refused".
        CHECK_EQ(applied.error(), "nothing was written: " + std::to_string(row.refusals.size()) + " values were refused");
        REQUIRE(fileBytes(path) == original);
    }

    // the batch that went through: two records, each with its own fields, nothing else
    Bytes expected = original;
    // Builds the expected file by overwriting only the two records the batch touched. Every other
    // byte stays the original's, so any stray write shows in the final comparison.
    const auto put = [&](const Table& table, int index, const ByteChanges& changes) {
        const Bytes record = changed(recordOf(original, table, index), changes);
        std::copy(record.begin(), record.end(), expected.begin() + *recordPosition(table, index));
    };
    // Weapon 3 gets attack 77 at offset 0 and critical-hit 9 at offset 2. Enemy-stats 7 gets hp
    // 0x01F4 as F4 01 and level 40 at offset 2.
    put(*weapons.table, 3, {{0, 77}, {2, 9}});
    put(*stats.table, 7, {{0, 0xF4}, {1, 0x01}, {2, 40}});
    // Guards against a vacuous check: if the sample already held these values, the final
    // comparison would prove nothing.
    REQUIRE(weapon3 != recordOf(expected, *weapons.table, 3));
    REQUIRE(stats7 != recordOf(expected, *stats.table, 7));
    CHECK(fileBytes(path) == expected);
}

TEST_CASE("twoImagesDifferByFieldByteRunAndSize")
{
    // A 4 MiB image of zeros, so a single changed byte marks exactly one difference.
    const Bytes base(4 * 1024 * 1024, 0);
    const Table& weapons = tables::weapons;
    const Table& names = tables::enemyNames;
    const Table& gato = tables::gatoSlot;
    struct Row {
        const char* name;
        Bytes b;
        std::vector<std::string> fields;  // "table[i].key"
        std::vector<std::pair<std::uint64_t, std::uint64_t>> outside;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> unshown;  // of enemy name 4
        bool sizesDiffer;
        int missing;  // entries of the Gato slot only in A
    };
    const auto edited = [&](const ByteChanges& changes) { return changed(base, changes); };
    // Offset of weapon record 2. Attack is byte 0 of the record, and the row's second edit at +3
    // lands on inflicted-status.
    const std::size_t attack2 = weapons.base + 2 * weapons.recordSize;
    const std::size_t name4 = names.base + 4 * names.recordSize;
    Bytes longer = base;
    longer.resize(base.size() + 16, 0);
    // B ends exactly where the Gato slot begins, so the slot's entries lie past B's end.
    Bytes shorter(base.begin(), base.begin() + gato.base);
    // Runs are inclusive pairs. Bytes 0x100 to 0x102 change together, and 0x103 does not, so 0x104
    // forms a second run of one byte. The longer B adds 16 bytes, giving the run from size to size
    // + 15.
    const Row rows[] = {
        {"the same", base, {}, {}, {}, false, 0},
        {"a field", edited({{attack2, 77}}), {"weapons[2].attack"}, {}, {}, false, 0},
        {"two fields of one record", edited({{attack2, 77}, {attack2 + 3, 36}}),
         {"weapons[2].attack", "weapons[2].inflicted-status"}, {}, {}, false, 0},
        {"a run outside every table", edited({{0x100, 1}, {0x101, 2}, {0x102, 3}, {0x104, 4}}), {},
         {{0x100, 0x102}, {0x104, 0x104}}, {}, false, 0},
        {"a longer B: its extra bytes differ", longer, {}, {{base.size(), base.size() + 15}}, {}, true, 0},
        {"a shorter B: the entries past its end are missing from it", shorter, {}, {{gato.base + 1, base.size() - 1}}, {},
         true, 1},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        const ImageDiff diff = diffImages(base, row.b);
        std::vector<std::string> fields;
        for (const FieldDifference& d : diff.fields)
            fields.push_back(std::string(d.table->table->key) + "[" + std::to_string(d.index) + "]." + d.field->key);
        CHECK_EQ(fields, row.fields);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> outside;
        for (const ByteRun& run : diff.outside)
            outside.emplace_back(run.first, run.last);
        CHECK_EQ(outside, row.outside);
        // None of these rows leaves a record that differs without any field showing it; that case
        // is tested below.
        CHECK(diff.unshown.empty());
        CHECK_EQ(diff.sizesDiffer, row.sizesDiffer);
        REQUIRE_EQ(diff.missing.size(), std::size_t(row.missing));
        // The missing Gato entry is entry 0 only, found only in A, and its bytes are reported as
        // the single byte at gato.base. The outside run of the shorter row therefore starts one
        // byte later.
        if (row.missing) {
            CHECK_EQ(diff.missing[0].table->table, &gato);
            CHECK((diff.missing[0].first == 0 && diff.missing[0].last == 0 && diff.missing[0].onlyInA));
            CHECK((diff.missing[0].bytes.first == gato.base && diff.missing[0].bytes.last == gato.base));
        }
        // For these rows, equal() holds exactly when there are no field differences, no outside
        // runs and the sizes match.
        CHECK_EQ(diff.equal(), row.fields.empty() && row.outside.empty() && !row.sizesDiffer);
    }

    // the two apostrophes of the game's text read alike: the record differs, no field shows it
    Bytes a = base;
    // Both images hold the same name in enemy record 4. Only the second byte differs, and the two
    // values there are the two apostrophes named above.
    Bytes b = base;
    const Bytes quoted{0xA6, 0xE2, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF};
    std::copy(quoted.begin(), quoted.end(), a.begin() + name4);
    std::copy(quoted.begin(), quoted.end(), b.begin() + name4);
    b[name4 + 1] = 0xE7;
    const ImageDiff unshown = diffImages(a, b);
    CHECK(unshown.fields.empty());
    CHECK(unshown.outside.empty());
    REQUIRE_EQ(unshown.unshown.size(), 1);
    CHECK_EQ(unshown.unshown[0].table->table, &names);
    CHECK_EQ(unshown.unshown[0].index, 4);
    // An unshown difference covers the whole record, from its first byte to its last, not only the
    // byte that changed.
    CHECK_EQ(unshown.unshown[0].bytes.first, name4);  // the record's bytes
    CHECK_EQ(unshown.unshown[0].bytes.last, name4 + names.recordSize - 1);
    CHECK(!unshown.equal());
}

TEST_CASE("severalRecordsAreWrittenAllOrNone")
{
    TempFolder dir;
    const std::string path = dir.filePath("image.sfc");
    REQUIRE(writeSampleImage(path));
    const RomImage image(path);
    const Bytes original = fileBytes(path);
    struct Target {
        const Table* table;
        int index;
    };
    // Three records in three tables, so a stale record can be placed first, in the middle or last.
    const Target targets[] = {{&tables::weapons, 1}, {&tables::armor, 2}, {&tables::enemyStats, 5}};
    // Each expected write holds the record as read from onDisk and a copy with every byte XORed
    // with 0x5A. Because 0x5A is nonzero, every byte of every record changes.
    const auto writesOf = [&](const Bytes& onDisk) {
        std::vector<ExpectedWrite> writes;
        for (const Target& t : targets) {
            Bytes record = recordOf(onDisk, *t.table, t.index);
            Bytes edited = record;
            for (auto& b : edited)
                b = static_cast<std::uint8_t>(b ^ 0x5A);
            writes.push_back({t.table, t.index, std::move(record), std::move(edited)});
        }
        return writes;
    };

    struct Row {
        const char* name;
        int stale;  // the record another program changed since it was read; -1: none
        const char* entry;
    };
    const Row rows[] = {
        {"the first changed on disk", 0, "entry 1 of the weapons table"},
        {"the middle one", 1, "entry 2 of the armor table"},
        {"the last one", 2, "entry 5 of the enemy stats table"},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        // The expectations are taken from the original before the outside change, so exactly one
        // of the three is stale.
        const std::vector<ExpectedWrite> writes = writesOf(original);
        // another program changes one record after it was read
        const Target& t = targets[row.stale];
        Bytes other = recordOf(original, *t.table, t.index);
        // Flipping bit 0 of byte 0 stands for another program's edit. The write goes through
        // image.write, which checks nothing.
        other[0] ^= 0x01;
        REQUIRE(image.write(*recordPosition(*t.table, t.index), other));
        const Bytes before = fileBytes(path);

        // A refusal names the index of the stale write and the bytes found there. It must leave
        // the file as it was just before, so the records ahead of the stale one are not written
        // either.
        const CheckedWrite refused = writeCheckedAll(image, writes);
        REQUIRE(!refused);
        CHECK(refused.changedOnDisk());
        CHECK_EQ(refused.which, std::size_t(row.stale));
        CHECK_EQ(refused.found, other);
        CHECK_MESSAGE(refused.message.find(row.entry) != std::string::npos, refused.message);
        CHECK_MESSAGE(refused.message.find("nothing was saved") != std::string::npos, refused.message);
        CHECK(fileBytes(path) == before);  // not one record written
        // Puts the original record back, so the next row starts from the unchanged image.
        REQUIRE(image.write(*recordPosition(*t.table, t.index), recordOf(original, *t.table, t.index)));
    }

    // nothing changed in between: every record written, nothing else
    const std::vector<ExpectedWrite> writes = writesOf(original);
    // With nothing stale, all three writes go in. The expected file copies each write's record
    // over the original and nothing else.
    REQUIRE(writeCheckedAll(image, writes));
    Bytes expected = original;
    for (const ExpectedWrite& w : writes)
        std::copy(w.record.begin(), w.record.end(), expected.begin() + *recordPosition(*w.table, w.index));
    CHECK(fileBytes(path) == expected);
}
