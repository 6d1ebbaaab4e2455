/*
 * Checks with doctest the rules every front end shares: relative changes of numbers, edit plans,
 * entry selection, conditions, chest contents words, record positions and label sets. Most cases
 * are tables of rows run in a loop, with INFO naming the row so that a failure shows which one.
 * Records come from recordWith, zero-filled to their table's record size, or from the sample
 * image. The label cases write files into TempFolder folders and read them back with
 * UserLabels::read.
 */
#include "rom/chest_contents.h"
#include "rom/edit_plan.h"
#include "rom/entry_selection.h"
#include "rom/field_keys.h"
#include "rom/field_lists.h"
#include "rom/label_data.h"
#include "rom/record_io.h"
#include "rom/relative_value.h"
#include "rom/sample_image.h"
#include "rom/user_labels.h"

#include "tests/support/temp_folder.h"

#include <doctest/doctest.h>

#include <fstream>
#include <string>

// The rules every front end shares: a change of a number typed as "+10",
// several entries chosen at once, a chest's contents, a label set, a record
// by its position.

namespace {

const KeyedField& fieldOf(std::string_view table, std::string_view key)
{
    // REQUIRE ends the test case on an unknown table or key, so a mistyped name fails there and is
    // never dereferenced.
    const KeyedTable* t = findKeyedTable(table);
    REQUIRE(t);
    const KeyedField* f = t->find(key);
    REQUIRE(f);
    return *f;
}

// a record of `table` with `bytes` at its start
Bytes recordWith(std::string_view table, std::initializer_list<std::uint8_t> bytes)
{
    // Zero-filled at the table's record size, so every byte past the given ones reads 0.
    Bytes record(findKeyedTable(table)->table->recordSize, 0);
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode writes "\r" and "\r\n" exactly as given, which the CR line-break cases need.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string numberedLines(int count, const std::string& stem)
{
    // Gives "stem0\n" to "stem{count-1}\n"; each line ends in LF, so the final break adds no empty
    // line.
    std::string out;
    for (int i = 0; i < count; ++i)
        out += stem + std::to_string(i) + "\n";
    return out;
}

}  // namespace

TEST_CASE("aRelativeChangeWorksOnTheNumberTheFieldHolds")
{
    struct Row {
        const char* name;
        const char* table;
        const char* key;
        Bytes record;
        const char* typed;
        std::int64_t made;   // -1: refused
        const char* reason;  // the refusal, whole
    };
    // a chest record: x, y, then the contents word (bit 15 gold, bit 14 event, else the item number)
    const Row rows[] = {
        {"plus", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 5}), "+10", 15, ""},
        {"minus", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 7}), "-5", 2, ""},
        {"blanks around", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 7}), "  * 2 ", 14, ""},
        {"a fraction", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 6}), "*1.5", 9, ""},
        {"half down to even", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 5}), "*1.5", 8, ""},
        {"half up to even", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 7}), "*1.5", 10, ""},
        {"a half added", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 2}), "+0.5", 2, ""},
        {"the top of the range", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 250}), "+5", 255, ""},
        {"above the range", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 250}), "+10", -1,
         "Level: 250 +10 makes 260, outside 0..255."},
        {"below the range", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 0}), "-5", -1,
         "Level: 0 -5 makes -5, outside 0..255."},
        {"a fraction outside", "enemy-stats", "level", recordWith("enemy-stats", {0, 0, 250}), "*1.5", -1,
         "Level: 250 *1.5 makes 375, outside 0..255."},
        {"a word", "enemy-stats", "hp", recordWith("enemy-stats", {0xE8, 0x03}), "*2.5", 2500, ""},
        {"past a word", "enemy-stats", "hp", recordWith("enemy-stats", {0xFF, 0xFF}), "+1", -1,
         "HP: 65535 +1 makes 65536, outside 0..65535."},
        {"a list field by its number", "weapons", "inflicted-status", recordWith("weapons", {0, 0, 0, 36}), "+2", 38, ""},
        {"a chest's gold", "chests", "value", recordWith("chests", {0, 0, 0x64, 0x80}), "*3", 300, ""},
        {"a chest past its range", "chests", "value", recordWith("chests", {0, 0, 0xFF, 0xFF}), "+1", -1,
         "Value: 32767 +1 makes 32768, outside 0..32767."},
        {"a bit", "accessory-equip", "key-item", recordWith("accessory-equip", {0xFF, 0xFF, 0xFF, 0xFF}), "+1", -1,
         "Key Item: +1 changes a number, and this field holds a bit (true or false)."},
        {"a name", "enemy-names", "name", recordWith("enemy-names", {}), "+1", -1,
         "Enemy Name: +1 changes a number, and this field holds no number."},
        {"a chest's type", "chests", "type", recordWith("chests", {}), "*2", -1,
         "Treasure Type: *2 changes a number, and this field holds no number."},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const KeyedField& field = fieldOf(row.table, row.key);
        // Every typed text here is a valid change, so each refusal comes from applyRelative and
        // the field it meets.
        const auto change = relativeChange(row.typed);
        REQUIRE(change);
        const auto made = applyRelative(field, row.record, *change);
        if (row.made < 0) {
            REQUIRE_FALSE(made);
            CHECK_EQ(made.error(), row.reason);
        } else {
            REQUIRE_MESSAGE(made, made.error());
            CHECK_EQ(*made, row.made);
        }
    }
}

TEST_CASE("onlyASignAndAnUnsignedNumberAreAChange")
{
    // Refused: a sign alone, doubled signs, a blank after '*', no sign at all, trailing letters
    // and '/' as an operator.
    for (const char* text : {"+", "-", "*", "*x", "--3", "+-3", "* -2", "42", "", "  ", "+3x", "/2"}) {
        INFO(text);
        CHECK_FALSE(relativeChange(text));
    }
    const auto change = relativeChange(" -2.5 ");
    REQUIRE(change);
    CHECK_EQ(change->op, '-');
    CHECK_EQ(change->operand, 2.5);
    // The change keeps its text trimmed of the blanks around it.
    CHECK_EQ(change->text, "-2.5");
    // the tool's notation takes 0x hexadecimal, the windows' &H only
    CHECK_EQ(relativeChange("+0x10", Notation::Tool)->operand, 16.0);
    CHECK_FALSE(relativeChange("+0x10", Notation::Window));
    // Called without a notation, &H10 is read as 16.
    CHECK_EQ(relativeChange("+&H10")->operand, 16.0);
}

TEST_CASE("aPlanTakesChangesOfEveryEntryOverItsOwnValue")
{
    Bytes image = makeSampleImage();
    const KeyedTable& stats = *findKeyedTable("enemy-stats");
    const KeyedField& level = fieldOf("enemy-stats", "level");
    const KeyedField& hp = fieldOf("enemy-stats", "hp");
    for (const auto& [index, value] : {std::pair{3, 10}, std::pair{4, 200}, std::pair{5, 250}})
        (*writableRecordIn(image, tables::enemyStats, index))[2] = std::uint8_t(value);

    // Record 3 holds level 10, so *1.5 makes 15; record 4 holds 200, so +50 makes 250, and its hp
    // "7" is stored as typed. Both edits of record 4 land in one change, hence two changes.
    const std::vector<FieldEdit> edits{
        {&stats, 3, &level, "*1.5", {}, true},
        {&stats, 4, &level, "+50", {}, true},
        {&stats, 4, &hp, "7", {}, false},
    };
    const EditPlan plan = planEdits(image, edits);
    REQUIRE(plan.refusals.empty());
    REQUIRE_EQ(plan.changes.size(), 2);
    CHECK_EQ(plan.changes[0].after[2], 15);
    CHECK_EQ(plan.changes[1].after[2], 250);
    CHECK_EQ(plan.changes[1].after[0], 7);

    // one change out of range refuses the plan, naming the entry and the field; the other refusals are listed too
    const std::vector<FieldEdit> over{
        {&stats, 3, &level, "+1", {}, true},
        {&stats, 5, &level, "+10", {}, true},
        {&stats, 5, &hp, "x", {}, false},
        {&stats, 6, &level, "+x", {}, true},
    };
    const EditPlan refused = planEdits(image, over);
    REQUIRE_EQ(refused.refusals.size(), 3);
    CHECK_EQ(refused.refusals[0].where, "enemy-stats[5].level");
    CHECK_EQ(refused.refusals[0].reason, "Level: 250 +10 makes 260, outside 0..255.");
    CHECK_EQ(refused.refusals[1].where, "enemy-stats[5].hp");
    CHECK_EQ(refused.refusals[2].where, "enemy-stats[6].level");
    CHECK_NE(refused.refusals[2].reason.find("no change of a number"), std::string::npos);
}

TEST_CASE("entriesAreNamedByNumbersRangesAndAll")
{
    struct Row {
        const char* text;
        std::vector<int> entries;
        const char* reason;  // part of the refusal; empty when taken
    };
    // Weapons has 86 entries, 0 to 85; "8,0-2,1,8" comes back sorted without repeats as 0, 1, 2,
    // 8, and "0x0A" reads as 10.
    const Row rows[] = {
        {"3", {3}, ""},
        {"0x0A", {10}, ""},
        {"0-3", {0, 1, 2, 3}, ""},
        {"8,0-2,1,8", {0, 1, 2, 8}, ""},
        {" 84 - 85 , 0 ", {0, 84, 85}, ""},
        {"86", {}, "has no entry 86 (0 to 85)"},
        {"80-90", {}, "has no entry 90 (0 to 85)"},
        {"5-2", {}, "runs backwards"},
        {"x", {}, "\"x\" names no entry"},
        {"1-", {}, "\"1-\" names no entry"},
        {"-1", {}, "\"-1\" names no entry"},
        {"1,,2", {}, "\"\" names no entry"},
        {"", {}, "\"\" names no entry"},
    };
    for (const Row& row : rows) {
        INFO(row.text);
        const auto named = entriesNamed(tables::weapons, row.text);
        if (*row.reason) {
            REQUIRE_FALSE(named);
            CHECK_NE(named.error().find(row.reason), std::string::npos);
        } else {
            REQUIRE_MESSAGE(named, named.error());
            CHECK_EQ(*named, row.entries);
        }
    }
    // "all" names every entry, 86 of them, ending at 85.
    const auto all = entriesNamed(tables::weapons, "all");
    REQUIRE(all);
    CHECK_EQ(all->size(), 86);
    CHECK_EQ(all->back(), 85);
}

TEST_CASE("conditionsCompareAFieldWithAValue")
{
    const KeyedTable& stats = *findKeyedTable("enemy-stats");
    const KeyedTable& weapons = *findKeyedTable("weapons");
    const KeyedTable& names = *findKeyedTable("enemy-names");
    const KeyedTable& equip = *findKeyedTable("accessory-equip");
    Bytes name(tables::enemyNames.recordSize, 0);
    const auto* nameField = names.find("name");
    std::vector<InputRefusal> refusals;
    const FieldInput input{nameField, "Big Slime"};
    // The name record is built through applyInputs, so it holds "Big Slime" as the table stores
    // names.
    name = applyInputs(name, std::span(&input, 1), refusals);
    REQUIRE(refusals.empty());
    struct Row {
        const KeyedTable* table;
        const char* condition;
        Bytes record;
        bool holds;
    };
    // hp is the first two bytes, 0x10 0x00 = 16, and level the third, 30; 0x1F is 31, so
    // level<0x1F holds.
    const Bytes level30 = recordWith("enemy-stats", {0x10, 0x00, 30});
    const Bytes stopping = recordWith("weapons", {0, 0, 0, 36});
    const Bytes keyItem = recordWith("accessory-equip", {0x08, 0, 0, 0});
    const Row rows[] = {
        {&stats, "level>=30", level30, true},
        {&stats, "level>30", level30, false},
        {&stats, "level<=30", level30, true},
        {&stats, "level<0x1F", level30, true},
        {&stats, "level=30", level30, true},
        {&stats, "level!=30", level30, false},
        {&stats, " hp = 16 ", level30, true},
        {&stats, "s2=30", level30, true},  // a control name names the field as well
        {&stats, "level~3", level30, true},
        {&weapons, "inflicted-status=random 'STOP'", stopping, true},
        {&weapons, "inflicted-status!=Random 'stop'", stopping, false},
        {&weapons, "inflicted-status=36", stopping, true},
        {&weapons, "inflicted-status~stop", stopping, true},
        {&weapons, "inflicted-status~slow", stopping, false},
        {&names, "name~slime", name, true},
        {&names, "name~SLIM", name, true},
        {&names, "name=big slime", name, true},
        {&names, "name~bat", name, false},
        {&equip, "key-item=true", keyItem, true},
        {&equip, "key-item=0", keyItem, false},
        {&equip, "key-item!=false", keyItem, true},
        {&equip, "use-in-menu=false", keyItem, true},
    };
    for (const Row& row : rows) {
        INFO(row.condition);
        const auto condition = parseCondition(*row.table, row.condition);
        REQUIRE_MESSAGE(condition, condition.error());
        CHECK_EQ(conditionHolds(*condition, row.record), row.holds);
    }
    struct Fault {
        const KeyedTable* table;
        const char* condition;
        const char* reason;
    };
    // Each reason is a part of the refusal, found anywhere within it.
    const Fault faults[] = {
        {&stats, "level", "is no condition"},
        {&stats, ">=3", "is no condition"},
        {&stats, "power>=3", "has no field \"power\""},
        {&stats, "level>=high", ">= takes a number"},
        {&stats, "level=high", "holds a number"},
        {&names, "name>3", "holds no number to compare"},
        {&equip, "key-item=maybe", "is a bit"},
    };
    for (const Fault& fault : faults) {
        INFO(fault.condition);
        const auto condition = parseCondition(*fault.table, fault.condition);
        REQUIRE_FALSE(condition);
        CHECK_NE(condition.error().find(fault.reason), std::string::npos);
    }
}

TEST_CASE("aChestStoresItsTypeAndValueByOneRule")
{
    const std::uint16_t itemWithUnshownBits = 0x2A05;  // item 5, bits 9..13 set
    struct Row {
        const char* name;
        ChestChoice choice;
        std::uint16_t before;
        std::uint16_t word;  // 0 with a reason
        int item;            // -1: no typed item
        const char* reason;
    };
    // The word keeps 0x2A00 for an item (9 gives 0x2A09) and drops it for gold (0x8009); an event
    // sets bit 14 (7 gives 0x4007). 40000 gold is over the 32767 a chest value may hold.
    const Row rows[] = {
        {"gold", {true, false, "300", std::nullopt}, 0, 0x8000 | 300, -1, ""},
        {"an event", {false, true, "7", std::nullopt}, 0, 0x4007, -1, ""},
        {"an item keeps the unshown bits", {false, false, "9", std::nullopt}, itemWithUnshownBits, 0x2A09, -1, ""},
        {"gold drops them", {true, false, "9", std::nullopt}, itemWithUnshownBits, 0x8009, -1, ""},
        {"an item typed by its number", {false, false, "12", 5}, itemWithUnshownBits, 0x2A0C, 12, ""},
        {"an item past the list", {false, false, "400", 5}, 0, 400, 400, ""},
        {"gold out of range", {true, false, "40000", std::nullopt}, 0, 0, -1, "The gold amount"},
        {"an item out of range", {false, false, "600", std::nullopt}, 0, 0, -1, "The item number"},
        {"a typed item that is none", {false, false, "Sword of Nothing", 5}, 0, 0, -1,
         "If Chest holds an Item: \"Sword of Nothing\" is neither an entry of the list nor an item number"},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const auto stored = storeChestContents(row.before, row.choice);
        if (*row.reason) {
            REQUIRE_FALSE(stored);
            CHECK_NE(stored.error().find(row.reason), std::string::npos);
            continue;
        }
        REQUIRE_MESSAGE(stored, stored.error());
        CHECK_EQ(stored->word, row.word);
        CHECK_EQ(stored->item.value_or(-1), row.item);
    }
    // a typed label picks its item
    const std::string label = builtinLabels("items")[17];
    const auto picked = storeChestContents(0, {false, false, label, 0});
    REQUIRE(picked);
    CHECK_EQ(picked->item.value_or(-1), 17);
    CHECK_EQ(picked->word, 17);
}

TEST_CASE("aRecordIsReachedByItsPositionAndNeverPastTheFile")
{
    Bytes image = makeSampleImage();
    const auto record = recordIn(image, tables::weapons, 3);
    REQUIRE(record);
    CHECK_EQ(record->data(), image.data() + *recordPosition(tables::weapons, 3));
    CHECK_EQ(record->size(), tables::weapons.recordSize);
    (*writableRecordIn(image, tables::weapons, 3))[0] = 0xAB;
    CHECK_EQ(image[*recordPosition(tables::weapons, 3)], 0xAB);
    CHECK_EQ(recordIn(image, tables::weapons, 86).error(), "entry 86 is not in the weapons table (0 to 85)");
    // a file that ends one byte into the record
    const Bytes cut(image.begin(), image.begin() + *recordPosition(tables::weapons, 3) + 1);
    CHECK_EQ(recordIn(cut, tables::weapons, 3).error(), "the file ends before this entry of the weapons table");
    CHECK(recordIn(cut, tables::weapons, 2));
}

TEST_CASE("aLabelSetIsReadAndCheckedInTheCore")
{
    TempFolder folder;
    const int enemies = int(builtinLabels("enemies").size());
    const int items = int(builtinLabels("items").size());
    // enemies.txt starts with a byte-order mark and ends its lines in LF; items.txt alternates CR
    // (even i) and CR LF (odd i); npcs.txt is absent, so its list is null.
    writeFile(folder.filePath("enemies.txt"), "\xEF\xBB\xBF" + numberedLines(enemies, "Foe "));
    std::string itemLines;
    for (int i = 0; i < items; ++i)
        itemLines += "Thing " + std::to_string(i) + (i % 2 ? "\r\n" : "\r");
    writeFile(folder.filePath("items.txt"), itemLines);
    auto set = UserLabels::read(folder.path());
    REQUIRE_MESSAGE(set, set.error());
    CHECK_EQ(set->list("enemies")->front(), "Foe 0");
    CHECK_EQ(set->list("items")->at(7), "Thing 7");
    CHECK_FALSE(set->list("npcs"));

    // in use, the lists of list fields and the entry names take its texts; after it, the built-in ones again
    const std::string builtIn = valueList(ValueListId::Items)[7].label;
    {
        // Within this block the set's texts are in use; npcs, which the set lacks, still comes
        // from the built-in list, and after the block the built-in item labels are back.
        const LabelsInUse inUse(std::move(set.value()));
        CHECK_EQ(valueList(ValueListId::Items)[7].label, "Thing 7");
        CHECK_EQ(valueList(ValueListId::Enemies)[3].label, "Foe 3");
        CHECK_EQ(listLabels("npcs"), builtinLabels("npcs"));
        CHECK_EQ(resolveStoredValue(valueList(ValueListId::Items), "Thing 9", 0, "Item").value(), 9);
    }
    CHECK_EQ(valueList(ValueListId::Items)[7].label, builtIn);

    struct Row {
        const char* name;
        const char* file;
        std::string contents;
        std::string reason;  // after the file's path
    };
    std::string latin1 = numberedLines(256, "N");
    latin1.replace(latin1.find("N16\n"), 4, "Caf\xE9 16\n");
    std::string longName = "A\nB\nC\n";
    for (int i = 0; i < 17; ++i)
        longName += "\xC3\xA9";  // 17 characters in 34 bytes
    longName += "\nE\nF\nG\n";
    const Row rows[] = {
        {"a line short", "enemies.txt", numberedLines(enemies - 1, "E"),
         ", line 256: the file ends here, but it needs 256 labels, one a line"},
        {"a line too many", "items.txt", numberedLines(items + 1, "I"),
         ", line 261: one line too many; the file needs 260 labels, one a line"},
        {"not UTF-8", "npcs.txt", latin1, ", line 17: this line is not UTF-8 text"},
        {"an overlong sequence", "characters.txt", "A\nB\n\xC0\xAF\nD\nE\nF\nG\n", ", line 3: this line is not UTF-8 text"},
        {"a character name of 17", "characters.txt", longName,
         ", line 4: this label has 17 characters; a label of this list may have at most 16, so that the windows "
         "showing it still fit on the screen"},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        TempFolder bad;
        writeFile(bad.filePath(row.file), row.contents);
        const auto refused = UserLabels::read(bad.path());
        REQUIRE_FALSE(refused);
        // Each refusal starts with the file's path as given to read, then the row's reason.
        CHECK_EQ(refused.error(), bad.filePath(row.file) + row.reason);
    }
    TempFolder empty;
    // The names follow labelFileNames' order, each with ".txt", after the folder's path.
    CHECK_EQ(UserLabels::read(empty.path()).error(),
             empty.path() + " holds none of the label files (characters.txt, npcs.txt, enemies.txt, items.txt, gato_place.txt)");
    // A folder that does not exist is named as given, before any file is looked for.
    CHECK_EQ(UserLabels::read(empty.filePath("none")).error(),
             "the label set folder " + empty.filePath("none") + " does not exist");
}
