/*
 * Exercises the edit history over a ROM image. It covers writeChecked and its failures on disk,
 * and the UndoStack recording saves that undo and redo through an ImageFileStore or a MemoryStore.
 * It also covers field-by-field change text, the tool's plan-then-apply path with ImageHistory,
 * the journal fold's cut, and kept steps turned to bytes and replayed by rebuildHistory. Most
 * cases save through writeChecked, play another program with poke or file operations, then compare
 * whole files. A refused or failed step must leave every byte as it was, and the history's cursor
 * where the checks expect it.
 */
#include "rom/edit_plan.h"
#include "rom/field_keys.h"
#include "rom/files.h"
#include "rom/game_text.h"
#include "rom/history/checked_write.h"
#include "rom/history/field_changes.h"
#include "rom/history/image_history.h"
#include "rom/history/journal_rules.h"
#include "rom/history/kept_steps.h"
#include "rom/history/undo_stack.h"
#include "rom/sample_image.h"
#include "rom/tables.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_folder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, or nothing if the file cannot be opened.
Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A sample image in a temporary folder, with the record of entry `index` of `table` at hand.
struct Fixture {
    // Members are built in the order they are declared: the folder, then the path inside it, then
    // the image over that path, then the store over the image. The sample file is only written in
    // the constructor's body, after all four exist.
    TempFolder dir;
    std::string path = dir.filePath("image.sfc");
    RomImage image{path};
    ImageFileStore store{image};

    // A failed sample write throws, which fails the test that built the fixture, since REQUIRE is
    // not used here.
    Fixture()
    {
        if (!writeSampleImage(path))
            throw std::runtime_error("cannot write the sample image");
    }

    // Reads the file afresh on every call, so it reports what is on disk now, including changes
    // made by poke. The index must be one the table holds, because the position is dereferenced
    // unchecked.
    Bytes record(const Table& table, int index) const
    {
        const Bytes all = fileBytes(path);
        const std::uint32_t at = *recordPosition(table, index);
        return Bytes(all.begin() + at, all.begin() + at + table.recordSize);
    }
    // Writes through image.write without any expected bytes, which is how the tests stand in for
    // another program changing the file.
    void poke(const Table& table, int index, const Bytes& bytes) const
    {
        REQUIRE(image.write(*recordPosition(table, index), bytes));
    }
};

// A one-record save whose label is "label <index>"; the refusal messages quote that label. Source
// defaults to "Weapon" and the time is now.
SaveEntry saveOf(const Table& table, int index, Bytes before, Bytes after, std::string source = "Weapon")
{
    return {{{&table, index, std::move(before), std::move(after)}}, "label " + std::to_string(index), std::move(source),
            std::chrono::system_clock::now()};
}

// Saves `after` over entry `index` as a window would, and records it.
void save(const Fixture& f, UndoStack& history, const Table& table, int index, const Bytes& after)
{
    // The before bytes are read from disk right before the checked write, so the recorded step
    // matches the file exactly.
    const Bytes before = f.record(table, index);
    REQUIRE(writeChecked(f.image, table, index, before, after));
    history.record(saveOf(table, index, before, after));
}

}  // namespace

TEST_CASE("checkedWriteWritesOnlyOverTheExpectedBytes")
{
    Fixture f;
    const Table& t = tables::weapons;
    const Bytes image = fileBytes(f.path);
    // The record is read once, so the later write that expects it still to be on disk becomes
    // stale once poke changes it.
    const Bytes read = f.record(t, 4);
    Bytes edited = read;
    edited[0] ^= 0x5A;

    // Only the record's bytes may change: the whole file must equal the old image with the edited
    // record copied in.
    REQUIRE(writeChecked(f.image, t, 4, read, edited));
    Bytes expected = image;
    std::copy(edited.begin(), edited.end(), expected.begin() + *recordPosition(t, 4));
    REQUIRE_EQ(fileBytes(f.path), expected);

    // another writer changes the record: the stale expectation is refused, nothing written
    Bytes outside = edited;
    outside[2] ^= 0x01;
    f.poke(t, 4, outside);
    const Bytes beforeRefusal = fileBytes(f.path);
    // The expected bytes passed are edited, but the disk now holds outside, which differs at byte
    // 2. The write is refused and found reports outside.
    const CheckedWrite refused = writeChecked(f.image, t, 4, edited, read);
    REQUIRE(!refused);
    REQUIRE(refused.changedOnDisk());
    REQUIRE_EQ(refused.found, outside);
    REQUIRE_MESSAGE(contains(refused.message, "entry 4 of the weapons table"), refused.message.c_str());
    REQUIRE(contains(refused.message, "nothing was saved"));
    REQUIRE_EQ(fileBytes(f.path), beforeRefusal);
}

TEST_CASE("checkedWriteReportsFilesThatFail")
{
    TempFolder dir;
    const Table& t = tables::armor;
    const Bytes record(t.recordSize, 7);
    const std::string missing = dir.filePath("gone.sfc");
    // The path was never created. The write fails without reporting a change on disk, and it must
    // not create the file.
    const CheckedWrite gone = writeChecked(RomImage(missing), t, 0, record, record);
    REQUIRE((!gone && !gone.changedOnDisk()));
    REQUIRE(contains(gone.message, "no such file"));
    REQUIRE(!fs::exists(missing));

    // Index t.count is one past the last entry, so the position check refuses it before any file
    // is touched.
    const CheckedWrite outside = writeChecked(RomImage(missing), t, t.count, record, record);
    REQUIRE((!outside && contains(outside.message, "not in the armor table")));

    // a file too short for the table: refused, not grown
    const std::string shortFile = dir.filePath("short.sfc");
    // A 16-byte file is too short to hold armor entry 0. The write is refused and the size stays
    // 16, so the file is not grown.
    std::ofstream(shortFile, std::ios::binary) << std::string(16, '\0');
    REQUIRE(!writeChecked(RomImage(shortFile), t, 0, record, record));
    REQUIRE_EQ(fs::file_size(shortFile), std::uintmax_t(16));
}

TEST_CASE("undoAndRedoRestoreTheRecordOnly")
{
    Fixture f;
    UndoStack history;
    const Table& t = tables::enemyStats;
    const Bytes original = fileBytes(f.path);
    Bytes first = f.record(t, 9);
    first[0] = 0x34;
    // Two saves to enemy-stats entry 9: first byte 0 becomes 0x34, then byte 14 becomes 99 on top
    // of it.
    save(f, history, t, 9, first);
    Bytes second = first;
    second[14] = 99;
    save(f, history, t, 9, second);
    const Bytes afterSaves = fileBytes(f.path);
    REQUIRE_EQ(history.entries().size(), std::size_t(2));

    // undo returns the step it took back. The newest step is undone first, so its after bytes are
    // second and the record returns to first.
    auto undone = history.undo(f.store);
    REQUIRE_MESSAGE(undone, undone.error().c_str());
    REQUIRE_EQ((*undone)->records[0].after, second);
    REQUIRE_EQ(f.record(t, 9), first);
    REQUIRE(history.canRedo());
    REQUIRE(history.undo(f.store));
    // Undoing both steps restores the whole file, and with nothing left, a further undo is
    // refused.
    REQUIRE_EQ(fileBytes(f.path), original);  // every byte, inside and outside the record
    REQUIRE(!history.canUndo());
    REQUIRE(!history.undo(f.store));

    // Each redo reapplies one step in order. After both, the file matches afterSaves and the
    // cursor is back at 2.
    REQUIRE(history.redo(f.store));
    REQUIRE_EQ(f.record(t, 9), first);
    REQUIRE(history.redo(f.store));
    REQUIRE_EQ(fileBytes(f.path), afterSaves);
    REQUIRE(!history.canRedo());
    REQUIRE(!history.redo(f.store));
    REQUIRE_EQ(history.applied(), std::size_t(2));
}

TEST_CASE("undoAndRedoAreRefusedAfterAnOutsideChange")
{
    Fixture f;
    UndoStack history;
    const Table& t = tables::chests;
    Bytes saved = f.record(t, 3);
    saved[1] ^= 0xFF;
    // Chest entry 3 is saved with byte 1 inverted. Poking byte 0 afterwards means the disk no
    // longer holds what the save left.
    save(f, history, t, 3, saved);

    Bytes outside = saved;
    outside[0] ^= 0x10;
    f.poke(t, 3, outside);
    const Bytes changed = fileBytes(f.path);
    auto refused = history.undo(f.store);
    REQUIRE(!refused);
    // The refusal quotes the save's label and the entry, the cursor stays at 1, and the file keeps
    // the outside change.
    REQUIRE_MESSAGE(contains(refused.error(), "Undo refused: label 3 (entry 3 of the chests table)"), refused.error().c_str());
    REQUIRE(contains(refused.error(), "Nothing was written"));
    REQUIRE_EQ(fileBytes(f.path), changed);
    REQUIRE_EQ(history.applied(), std::size_t(1));

    // put back what the save left: the undo goes through; then a change before the redo refuses it
    f.poke(t, 3, saved);
    REQUIRE(history.undo(f.store));
    f.poke(t, 3, outside);
    const Bytes beforeRedo = fileBytes(f.path);
    auto redo = history.redo(f.store);
    REQUIRE(!redo);
    REQUIRE(contains(redo.error(), "Redo refused"));
    REQUIRE_EQ(fileBytes(f.path), beforeRedo);
    REQUIRE_EQ(history.applied(), std::size_t(0));

    // a file that is gone: the undo fails with the reason, and stays to be undone
    Fixture g;
    UndoStack h2;
    Bytes edit = g.record(t, 0);
    edit[0] ^= 1;
    save(g, h2, t, 0, edit);
    // The file is removed after the save. The undo fails with a reason, does not recreate the
    // file, and keeps the step available to undo.
    REQUIRE(fs::remove(g.path));
    auto gone = h2.undo(g.store);
    REQUIRE((!gone && contains(gone.error(), "no such file")));
    REQUIRE(!fs::exists(g.path));
    REQUIRE(h2.canUndo());
}

TEST_CASE("aSaveAfterAnUndoDropsTheRedo")
{
    Fixture f;
    UndoStack history;
    const Table& t = tables::weapons;
    Bytes a = f.record(t, 1);
    a[0] ^= 1;
    save(f, history, t, 1, a);
    Bytes b = f.record(t, 2);
    b[0] ^= 1;
    save(f, history, t, 2, b);
    // Undoing the save of entry 2 and then saving entry 3 replaces the undone step: two entries
    // remain, the second for entry 3, and nothing is left to redo.
    REQUIRE(history.undo(f.store));
    Bytes c = f.record(t, 3);
    c[0] ^= 1;
    save(f, history, t, 3, c);
    REQUIRE_EQ(history.entries().size(), std::size_t(2));
    REQUIRE_EQ(history.entries()[1].records[0].index, 3);
    REQUIRE(!history.canRedo());
    // clear empties the history, so there is nothing to undo or redo.
    history.clear();
    REQUIRE((!history.canUndo() && !history.canRedo()));
    REQUIRE(history.entries().empty());
}

TEST_CASE("unchangedAndMergedWrites")
{
    const Table& names = tables::enemyNames;
    UndoStack history;
    const Bytes start(names.recordSize, 0xEF);
    // before equals after, so record keeps nothing.
    history.record(saveOf(names, 5, start, start, "Monster"));
    REQUIRE(history.entries().empty());  // a write that changed nothing is no step

    Bytes typed1 = start;
    typed1[0] = 0xA0;
    Bytes typed2 = typed1;
    typed2[1] = 0xA1;
    // With the merge flag, the second save of the same record from the same source joins the
    // first. The one entry spans from start to typed2.
    history.record(saveOf(names, 5, start, typed1, "Monster"), true);
    history.record(saveOf(names, 5, typed1, typed2, "Monster"), true);
    REQUIRE_EQ(history.entries().size(), std::size_t(1));
    REQUIRE_EQ(history.entries()[0].records[0].before, start);
    REQUIRE_EQ(history.entries()[0].records[0].after, typed2);

    // another enemy, or another source, starts a new save
    Bytes other = start;
    other[3] = 0xA3;
    // A different enemy index starts a new entry, and so does the same record from a different
    // source.
    history.record(saveOf(names, 6, start, other, "Monster"), true);
    REQUIRE_EQ(history.entries().size(), std::size_t(2));
    history.record(saveOf(names, 6, other, start, "veldra-cli set"), true);
    REQUIRE_EQ(history.entries().size(), std::size_t(3));
    // typing back to where the save began drops it
    history.record(saveOf(names, 6, start, other, "veldra-cli set"), true);
    REQUIRE_EQ(history.entries().size(), std::size_t(2));
    REQUIRE_EQ(history.applied(), std::size_t(2));
}

TEST_CASE("aSaveOfTwoRecordsIsUndoneWhole")
{
    Fixture f;
    UndoStack history;
    const Table& effects = tables::accessoryEffects;
    const Table& equip = tables::accessoryEquip;
    const Bytes original = fileBytes(f.path);
    Bytes effect = f.record(effects, 7);
    effect[2] ^= 0x0F;
    Bytes price = f.record(equip, 7);
    price[1] ^= 0x40;
    Bytes unchanged = f.record(effects, 8);
    // Three records: equip 7 first, effects 7, and effects 8 with before equal to after. Only the
    // two written records are checked against disk first.
    SaveEntry save{{{&equip, 7, f.record(equip, 7), price}, {&effects, 7, f.record(effects, 7), effect},
                    {&effects, 8, unchanged, unchanged}},
                   "ring", "Accessory", std::chrono::system_clock::now()};
    REQUIRE(writeChecked(f.image, equip, 7, save.records[0].before, price));
    REQUIRE(writeChecked(f.image, effects, 7, save.records[1].before, effect));
    history.record(save);
    REQUIRE_EQ(history.entries().size(), std::size_t(1));
    // record drops the unchanged effects 8 record and keeps the other two as one step.
    REQUIRE_EQ(history.entries()[0].records.size(), std::size_t(2));  // the unchanged record is not kept
    const Bytes saved = fileBytes(f.path);

    // one of the two changed since: neither is written back
    Bytes outside = effect;
    outside[3] ^= 1;
    // Only effects 7 is changed on disk. The undo checks both records before writing either, so
    // equip 7 keeps its saved bytes too.
    f.poke(effects, 7, outside);
    const Bytes changed = fileBytes(f.path);
    auto refused = history.undo(f.store);
    REQUIRE(!refused);
    REQUIRE_MESSAGE(contains(refused.error(), "ring (entry 7 of the accessory effects table) has been changed"), refused.error().c_str());
    REQUIRE_EQ(fileBytes(f.path), changed);

    // Restoring effects 7 makes both expectations hold again: the undo brings back the original
    // file, and the redo the saved one.
    f.poke(effects, 7, effect);
    REQUIRE(history.undo(f.store));
    REQUIRE_EQ(fileBytes(f.path), original);
    REQUIRE(history.redo(f.store));
    REQUIRE_EQ(fileBytes(f.path), saved);
}

TEST_CASE("anUndoThatFailsPartWayPutsBackWhatItWrote")
{
    Fixture f;
    UndoStack history;
    // the first record lies low in the image, the second past a file size limit
    const Table& low = tables::weapons;
    const Table& high = tables::chests;
    Bytes a = f.record(low, 0);
    a[0] ^= 0xFF;
    Bytes b = f.record(high, 0);
    b[0] ^= 0xFF;
    // The weapons record lies low in the image and the chests record higher, so a size limit
    // placed at the chests record stops only the second write.
    SaveEntry save{{{&low, 0, f.record(low, 0), a}, {&high, 0, f.record(high, 0), b}}, "both", "test",
                   std::chrono::system_clock::now()};
    REQUIRE(writeChecked(f.image, low, 0, save.records[0].before, a));
    REQUIRE(writeChecked(f.image, high, 0, save.records[1].before, b));
    history.record(save);
    const Bytes saved = fileBytes(f.path);
    // With the limit at chests entry 0, the undo can restore the weapons record but not the chests
    // one. The message must give the size limit as the cause.
    const std::string said = inChild([&] {
        const FileSizeLimit limit(*recordPosition(high, 0));
        auto undone = history.undo(f.store);
        return undone ? std::string("undone") : undone.error();
    });
    REQUIRE_MESSAGE((contains(said, "Undo failed") && contains(said, "size limit for files")), said.c_str());
    // The file must equal the saved state, so whatever the undo wrote before it stopped was put
    // back, and the message must not report a failed put-back.
    REQUIRE_MESSAGE(!contains(said, "could not be put back"), said.c_str());
    REQUIRE_EQ(fileBytes(f.path), saved);
}

TEST_CASE("changesAreDescribedByField")
{
    struct Row {
        const char* name;
        std::string table;
        Bytes before;
        Bytes after;
        std::string text;
    };
    // Worked cases. Attack is byte 0, so 98 becomes 120. For the chest, the word goes from 0x0011
    // to 0x81F4: bit 15 makes it gold and the remaining 0x01F4 is 500. The last chest row sets bit
    // 9, turning 0x0011 into 0x0211, which is 529, reported as raw contents.
    const Row rows[] = {
        {"weapon attack", "weapons", Bytes{98, 0, 5, 0, 0}, Bytes{120, 0, 5, 0, 0}, "Attack 98 -> 120"},
        {"two fields, in field order", "weapons", Bytes{98, 0, 5, 0, 0}, Bytes{98, 0, 9, 2, 0}, "Critical Hit % 5 -> 9, Inflicted Status 0 (None) -> 2 (Damage can vary)"},
        {"word shown unsigned", "enemy stats", Bytes(23, 0), [] {
                Bytes b(23, 0);
                b[0] = 0xFF;
                b[1] = 0xFF;
                return b;
            }(), "HP 0 -> 65535"},
        {"bits", "consumables", Bytes{0x08, 10, 0}, Bytes{0x82, 10, 0}, "Use in Menu off -> on, Key Item on -> off, Use in Battle off -> on"},
        {"name", "enemy names", Bytes{0xA6, 0xC8, 0xBB, 0xBA, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF}, Bytes{0xA6, 0xC8, 0xBB, 0xBB, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF}, "Enemy Name \"Goba\" -> \"Gobb\""},
        {"chest: type and value, not the raw word", "chests", Bytes{1, 2, 0x11, 0x00}, Bytes{1, 2, 0xF4, 0x81}, "Treasure Type item -> gold, Value 17 ({Bow} Bow 1) -> 500"},
        {"chest: bits no control shows", "chests", Bytes{1, 2, 0x11, 0x00}, Bytes{1, 2, 0x11, 0x02}, "Contents 17 -> 529"},
        {"nothing", "chests", Bytes{1, 2, 3, 4}, Bytes{1, 2, 3, 4}, "no change"},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const auto& table = row.table;
        const auto& before = row.before;
        const auto& after = row.after;
        const auto& text = row.text;

        // Searches every table by its display name. The loop does not stop at a match, so a
        // repeated name would yield the last table.
        const Table* found = nullptr;
        for (const Table* t : tables::all())
            if (t->name == table)
                found = t;
        REQUIRE(found);
        REQUIRE_EQ(describeChanges(*found, before, after), text);
    }
}

// writing new files whole or not at all, a size limit included, is tested
// with the other file jobs (test_image_files.cpp)

TEST_CASE("aWriteStoppedPartWayPutsTheRecordBack")
{
    struct Row {
        const char* name;
        // How many bytes past the record's start the limit sits: 0 stops the first byte, 2 lets
        // two bytes in before stopping.
        int limitIntoRecord;
        std::string outcome;
    };
    const Row rows[] = {
        {"limit before the record: nothing goes in", 0, "entry 4 of the enemy stats table is as it was"},
        {"limit inside the record: two bytes go in", 2, "the write stopped part-way, and entry 4 of the enemy stats table was put back as it was"},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const auto& limitIntoRecord = row.limitIntoRecord;
        const auto& outcome = row.outcome;

        Fixture f;
        const Table& t = tables::enemyStats;
        const Bytes before = fileBytes(f.path);
        const Bytes read = f.record(t, 4);
        keepNoHistory(f.path);  // the limit is meant for the record, not for a restore point kept first
        Bytes edited = read;
        // Inverting every byte makes each edited byte differ from the original, so any byte left
        // half-written would show in the file comparison.
        for (auto& b : edited)
            b = static_cast<std::uint8_t>(~b);
        // The write runs under the size limit, and its message is brought back as a string so the
        // checks below can read it.
        const std::string said = inChild([&] {
            const FileSizeLimit limit(*recordPosition(t, 4) + limitIntoRecord);
            const CheckedWrite written = writeChecked(f.image, t, 4, read, edited);
            return written ? std::string("written") : written.message;
        });
        REQUIRE_MESSAGE(contains(said, "size limit for files"), said.c_str());
        REQUIRE_MESSAGE(contains(said, outcome), said.c_str());
        // In both rows the file must end byte for byte as it began, whether nothing went in or two
        // bytes were written and put back.
        REQUIRE_EQ(fileBytes(f.path), before);
    }
}

// A text slot is written by the same steps as a record: a write stopped
// part-way leaves no half-written name behind.
TEST_CASE("aTextSlotWriteStoppedPartWayIsPutBack")
{
    Fixture f;
    const Bytes before = fileBytes(f.path);
    keepNoHistory(f.path);  // the limit is meant for the slot, not for a restore point kept first
    constexpr std::int32_t slot = 0x0C6700;
    const std::string said = inChild([&] {
        // The limit falls two bytes into the slot, so the write of "Renamed" into its 11-byte slot
        // stops part-way and must be undone.
        const FileSizeLimit limit(slot + 2);
        const Status written = WriteGameText(f.image, slot, "Renamed", 11);
        return written ? std::string("written") : written.error();
    });
    REQUIRE_MESSAGE(contains(said, "size limit for files"), said.c_str());
    REQUIRE_MESSAGE(contains(said, "was put back as it was"), said.c_str());
    REQUIRE_EQ(fileBytes(f.path), before);
}

TEST_CASE("filesChangedBetweenReadAndSave")
{
    Fixture f;
    const Table& t = tables::armor;
    const Bytes read = f.record(t, 2);
    Bytes edited = read;
    edited[0] ^= 0x21;

    {  // read-only since it was read: refused with the reason, nothing written
        // Made read-only after the record was read. The write is refused with the permission
        // reason, is not reported as a change on disk, and writes nothing.
        const Bytes before = fileBytes(f.path);
        const ReadOnlyFile readOnly(f.path);
        const CheckedWrite refused = writeChecked(f.image, t, 2, read, edited);
        REQUIRE((!refused && !refused.changedOnDisk()));
        REQUIRE_MESSAGE(contains(refused.message, "permission denied (is the file read-only?)"), refused.message.c_str());
        REQUIRE_EQ(fileBytes(f.path), before);
    }

    // replaced by a file whose record differs: the other file is not overwritten
    const std::string other = f.dir.filePath("other.sfc");
    REQUIRE(fs::copy_file(f.path, other));
    RomImage(other).write(*recordPosition(t, 2), edited);
    REQUIRE(fs::remove(f.path));
    REQUIRE_EQ(std::rename(other.c_str(), f.path.c_str()), 0);
    Bytes mine = read;
    mine[1] ^= 0x01;
    const Bytes replaced = fileBytes(f.path);
    const CheckedWrite changed = writeChecked(f.image, t, 2, read, mine);
    REQUIRE(changed.changedOnDisk());
    REQUIRE_EQ(fileBytes(f.path), replaced);

    // removed, or a folder in its place: nothing is created, nothing written
    REQUIRE(fs::remove(f.path));
    const CheckedWrite gone = writeChecked(f.image, t, 2, read, mine);
    REQUIRE((!gone && contains(gone.message, "no such file")));
    REQUIRE(!fs::exists(f.path));
    REQUIRE(fs::create_directory(f.path));
    const CheckedWrite folder = writeChecked(f.image, t, 2, read, mine);
    REQUIRE_MESSAGE((!folder && contains(folder.message, "folder")), folder.message.c_str());
    REQUIRE(fs::is_directory(f.path));
}

// The command-line tool's road: values planned against the file, then written.
TEST_CASE("aToolBatchIsSavedWholeOrRefused")
{
    Fixture f;
    const KeyedTable& weapons = *findKeyedTable("weapons");
    const KeyedField& attack = *weapons.find("attack");
    const std::vector<FieldEdit> edits{{&weapons, 3, &attack, "77", {}}, {&weapons, 9, &attack, "78", {}}};
    // Reads the file each time it is called, so a plan made later sees changes made in between.
    const auto plan = [&] {
        const Bytes all = fileBytes(f.path);
        return planEdits(all, edits);
    };

    // another program changes the second record after the plan was made:
    // neither record is written
    const EditPlan stale = plan();
    // The stale plan holds two changes, weapons 3 and 9. Weapons 9 is then changed on disk, so the
    // plan's expectation for it no longer holds.
    REQUIRE_EQ(stale.changes.size(), std::size_t(2));
    Bytes other = f.record(*weapons.table, 9);
    other[0] ^= 0x40;
    f.poke(*weapons.table, 9, other);
    const Bytes changedByOther = fileBytes(f.path);
    ImageHistory history;
    // A refused plan writes neither record and adds nothing to the run's history.
    const Status refused = applyPlan(f.image, stale, &history, "veldra-cli set");
    REQUIRE(!refused);
    REQUIRE_MESSAGE(contains(refused.error(), "entry 9 of the weapons table was changed"), refused.error().c_str());
    REQUIRE_EQ(fileBytes(f.path), changedByOther);
    REQUIRE(history.history().entries().empty());

    // planned afresh it goes through and is one save in the run's history,
    // which takes both records back at once
    const EditPlan fresh = plan();
    REQUIRE(applyPlan(f.image, fresh, &history, "veldra-cli set"));
    REQUIRE_EQ(history.history().entries().size(), std::size_t(1));
    REQUIRE_EQ(history.history().entries()[0].records.size(), std::size_t(2));
    REQUIRE_EQ(history.history().entries()[0].source, std::string("veldra-cli set"));
    REQUIRE_EQ(readFieldValue(attack, f.record(*weapons.table, 3)), FieldValue(std::int64_t(77)));
    // One undo takes both records back, so the file returns to the state just before the fresh
    // plan was applied.
    REQUIRE(history.undo(f.image, "test"));
    REQUIRE_EQ(fileBytes(f.path), changedByOther);
}


namespace {

// A journal entry of the given kind for one weapons record, whose byte 0 goes from `from` to `to`
// and whose other bytes are zero.
JournalEntry weaponStep(JournalKind kind, int index, std::uint8_t from, std::uint8_t to)
{
    Bytes before(tables::weapons.recordSize, 0);
    Bytes after = before;
    before[0] = from;
    after[0] = to;
    return {kind, {{{&tables::weapons, index, before, after}}, "", "test", {}}};
}

}  // namespace

// The fold's cut: never where the entries kept, replayed alone, would give
// another history than all of them (less the saves dropped).
TEST_CASE("theFoldCutsWhereReplayingStaysTheSame")
{
    using enum JournalKind;
    // A cancel mark holds no save; the "not between a step and its cancel mark" case shows the cut
    // must not separate it from the step before.
    const JournalEntry cancel{Cancelled, {}};
    struct Case {
        const char* what;
        std::vector<JournalEntry> entries;
        std::size_t least;
        std::size_t cut;
    };
    // Each case gives the entries, the fewest to keep, and the expected cut. With three plain
    // saves and 2 asked, the cut is 2, so only the last save is kept. With saves that are undone,
    // the cut stays at 0 and nothing is dropped.
    const std::vector<Case> cases{
        {"plain saves: as asked", {weaponStep(Save, 0, 1, 2), weaponStep(Save, 1, 1, 2), weaponStep(Save, 2, 1, 2)}, 2, 2},
        {"not between a step and its cancel mark",
         {weaponStep(Save, 0, 1, 2), weaponStep(Save, 1, 1, 2), cancel, weaponStep(Save, 2, 1, 2)}, 2, 3},
        {"not before a save that joins the one dropped",
         {weaponStep(Save, 0, 1, 2), weaponStep(JoinedSave, 0, 2, 3), weaponStep(Save, 1, 1, 2)}, 1, 2},
        {"not where a later undo reaches back over it, then a redo",
         {weaponStep(Save, 0, 1, 2), weaponStep(Save, 1, 1, 2), weaponStep(Save, 2, 1, 2), weaponStep(Undo, 2, 2, 1),
          weaponStep(Undo, 1, 2, 1), weaponStep(Redo, 1, 1, 2)},
         2, 1},
        {"none where saves are undone: nothing is dropped",
         {weaponStep(Save, 0, 1, 2), weaponStep(Undo, 0, 2, 1), weaponStep(Save, 1, 1, 2)}, 1, 0},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        CAPTURE(what);
        // the last entry is the one being appended; the bound is what the file holds
        const std::size_t cut = foldCut(c.entries, c.entries.size() - 1, c.least, c.entries.size() - 1);
        CHECK(cut == c.cut);
        // the kept entries replay to the newest saves of the whole history, each as much in effect
        const std::span<const JournalEntry> all(c.entries);
        std::vector<JournalEntry> kept(all.begin() + static_cast<std::ptrdiff_t>(cut), all.end());
        std::vector<JournalEntry> everything(all.begin(), all.end());
        // Drops the entries deadEntries marks, then builds an UndoStack from the rest, so both the
        // whole history and the tail are compared as replayed histories.
        const auto live = [](const std::vector<JournalEntry>& entries) {
            std::vector<JournalEntry> out;
            const std::vector<bool> dead = deadEntries(entries);
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (!dead[i])
                    out.push_back(entries[i]);
            return historyFrom(out);
        };
        const UndoStack whole = live(everything);
        const UndoStack tail = live(kept);
        // Each dropped entry may take at most one applied save with it. For three plain saves cut
        // at 2: whole applied 3, tail applied 1, dropped 2, so 1 + min(2, 3) = 3.
        const std::size_t dropped = whole.entries().size() - tail.entries().size();
        CHECK(tail.applied() + std::min(dropped, whole.applied()) == whole.applied());
    }
}

// The undo stack over bytes in memory (the web page's store): one rule for
// every front end. Each case runs steps on a 16-byte image and checks what the
// image holds after them, byte for byte, and where the cursor stands.
TEST_CASE("theUndoStackOverBytesInMemory")
{
    struct Run {
        std::uint32_t at;
        Bytes bytes;
    };
    struct Step {
        // Poke writes straight into the image, bypassing the stack. Save and Merge write checked
        // and record the step; Merge also asks it to join the previous one.
        enum Kind { Save, Merge, Undo, Redo, Poke } kind;
        std::vector<Run> runs;  // Save, Merge, Poke
        bool ok = true;         // Undo, Redo
    };
    using enum Step::Kind;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Run> image;  // the start image with these runs written over it
        std::size_t entries;
        std::size_t applied;
    };
    const std::vector<Case> cases{
        {"undo puts back, redo puts again", {{Save, {{4, {1, 2}}}}, {Undo}, {Redo}}, {{4, {1, 2}}}, 1, 1},
        {"undo to the start", {{Save, {{4, {1, 2}}}}, {Save, {{9, {3}}}}, {Undo}, {Undo}, {Undo, {}, false}}, {}, 2, 0},
        {"undo refused where the image no longer holds what the step left: nothing written",
         {{Save, {{4, {1, 2}}}}, {Poke, {{5, {9}}}}, {Undo, {}, false}}, {{4, {1, 9}}}, 1, 1},
        {"redo refused over a change made after the undo", {{Save, {{4, {1, 2}}}}, {Undo}, {Poke, {{4, {7}}}}, {Redo, {}, false}},
         {{4, {7}}}, 1, 0},
        {"a step of two runs is put back whole or not at all",
         {{Save, {{2, {1}}, {10, {2}}}}, {Poke, {{10, {5}}}}, {Undo, {}, false}}, {{2, {1}}, {10, {5}}}, 1, 1},
        {"a new save drops the steps undone", {{Save, {{0, {1}}}}, {Save, {{1, {2}}}}, {Undo}, {Save, {{2, {3}}}}, {Redo, {}, false}},
         {{0, {1}}, {2, {3}}}, 2, 2},
        {"saves of one run by one writer join", {{Merge, {{4, {1}}}}, {Merge, {{4, {2}}}}, {Undo}, {Redo}}, {{4, {2}}}, 1, 1},
        {"a joined save back where it began is dropped", {{Merge, {{4, {1}}}}, {Merge, {{4, {4}}}}, {Undo, {}, false}}, {}, 0, 0},
        {"a run that grows the image at its end, undone and redone",
         {{Save, {{14, {1, 2, 3, 4}}}}, {Undo}, {Redo}}, {{14, {1, 2, 3, 4}}}, 1, 1},
        {"a run that grows the image, undone", {{Save, {{14, {1, 2, 3, 4}}}}, {Undo}}, {}, 1, 0},
    };
    // The start image's byte i holds i, so every position starts with a distinct value and a
    // restore to the wrong value shows.
    Bytes start(16);
    for (std::size_t i = 0; i < start.size(); ++i)
        start[i] = static_cast<std::uint8_t>(i);
    // Copies runs over a copy of the bytes, growing it when a run reaches past the end; a run at
    // 14 of four bytes makes 18 bytes.
    const auto over = [](Bytes bytes, const std::vector<Run>& runs) {
        for (const Run& r : runs) {
            if (r.at + r.bytes.size() > bytes.size())
                bytes.resize(r.at + r.bytes.size());
            std::copy(r.bytes.begin(), r.bytes.end(), bytes.begin() + r.at);
        }
        return bytes;
    };
    for (const Case& c : cases) {
        INFO(c.name);
        Bytes image = start;
        // The store works on `image` itself, so a Poke into `image` is what the store then finds,
        // and the checks read `image` directly.
        MemoryStore store(image);
        UndoStack stack;
        for (const Step& step : c.steps) {
            if (step.kind == Poke) {
                image = over(image, step.runs);
            } else if (step.kind == Save || step.kind == Merge) {
                // as the page saves: the runs written checked, then kept
                SaveEntry entry{{}, "", "page", std::chrono::system_clock::now()};
                std::vector<ExpectedWrite> writes;
                for (const Run& r : step.runs) {
                    // The before bytes are clipped at the image's end: for a run of four bytes at
                    // 14, before holds only bytes 14 and 15. Undoing that run must therefore
                    // shrink the image back to 16.
                    const std::size_t end = std::min<std::size_t>(image.size(), r.at + r.bytes.size());
                    const Bytes before(image.begin() + r.at, image.begin() + end);
                    writes.push_back({nullptr, 0, before, r.bytes, r.at});
                    entry.records.push_back({nullptr, 0, before, r.bytes, r.at});
                }
                // Each run is written checked against what was just read, so the save itself
                // cannot be refused here.
                const CheckedWrite written = store.writeChecked(writes, {});
                REQUIRE_MESSAGE(written, written.message.c_str());
                stack.record(entry, step.kind == Merge);
            } else {
                // A refused undo or redo must leave the image byte for byte as it was before the
                // attempt.
                const Bytes was = image;
                const auto moved = step.kind == Undo ? stack.undo(store) : stack.redo(store);
                CHECK_MESSAGE(bool(moved) == step.ok, (moved ? std::string("moved") : moved.error()));
                if (!moved)
                    CHECK(image == was);  // a refusal writes nothing
            }
        }
        // Example: the case "undo refused where the image no longer holds what the step left"
        // saves {1, 2} at 4 and pokes 9 at 5. The stack expects {1, 2}, finds {1, 9}, and refuses,
        // so the image ends as start with {1, 9} at 4.
        CHECK(image == over(start, c.image));
        CHECK(stack.entries().size() == c.entries);
        CHECK(stack.applied() == c.applied);
    }
}

TEST_CASE("keptStepsRebuildTheHistoryWhereItStopped")
{
    const Bytes opened = makeSampleImage();
    Bytes image = opened;
    MemoryStore store(image);
    UndoStack made;
    // Record positions are dereferenced unchecked, so only indexes the tables hold are used.
    const auto at = [&](const Table& table, int index) { return std::size_t(*recordPosition(table, index)); };
    const auto recordOf = [&](const Table& table, int index) {
        return Bytes(image.begin() + long(at(table, index)), image.begin() + long(at(table, index) + table.recordSize));
    };
    // Each step is written checked and then recorded as its own history entry with a fixed label
    // and the page as source.
    const auto save = [&](SavedRecord record) {
        const CheckedWrite written = store.writeChecked(
            std::vector<ExpectedWrite>{{record.table, record.index, record.before, record.after, record.position}}, {});
        REQUIRE_MESSAGE(written, written.message.c_str());
        made.record({{std::move(record)}, "{Sword} Sword 4", "page", std::chrono::system_clock::now()});
    };
    // a table's record, the checksum record, and a run that grows the image at its end
    Bytes weapon = recordOf(tables::weapons, 4);
    weapon[1] ^= 0x5A;
    save({&tables::weapons, 4, recordOf(tables::weapons, 4), weapon});
    const std::size_t sum = at(checksumRecord(), 0);
    // The checksum record's four bytes are replaced with {1, 2, 3, 4}.
    save({&checksumRecord(), 0, Bytes(image.begin() + long(sum), image.begin() + long(sum) + 4), {1, 2, 3, 4}});
    // The last two bytes are replaced with four bytes at size - 2, so this step grows the image by
    // 2.
    save({nullptr, 0, Bytes(image.end() - 2, image.end()), {9, 9, 9, 9}, std::uint32_t(image.size() - 2)});
    // Undoing the growing step leaves two steps applied, and the image, now called edited, at its
    // original size.
    REQUIRE(made.undo(store));
    const Bytes edited = image;

    std::vector<SaveEntry> kept;
    for (const SaveEntry& step : made.entries()) {
        // Each step must survive the trip to bytes and back: table, before, after, position and
        // label exactly, and time to the millisecond.
        const Bytes bytes = keptStepBytes(step);
        const auto back = keptStepFrom(bytes);
        REQUIRE_MESSAGE(back, back.error().c_str());
        REQUIRE(back->records.size() == step.records.size());
        CHECK(back->records[0].table == step.records[0].table);
        CHECK(back->records[0].before == step.records[0].before);
        CHECK(back->records[0].after == step.records[0].after);
        CHECK(back->records[0].position == step.records[0].position);
        CHECK(back->entryLabel == step.entryLabel);
        CHECK(std::chrono::floor<std::chrono::milliseconds>(back->time) == std::chrono::floor<std::chrono::milliseconds>(step.time));
        kept.push_back(*back);
    }

    Bytes rebuilt = opened;
    UndoStack history;
    // Replays the kept steps on a fresh copy with two applied, which must reproduce edited and a
    // history of three entries with the cursor at 2.
    const Status done = rebuildHistory(rebuilt, history, kept, 2);
    REQUIRE_MESSAGE(done, done.error().c_str());
    CHECK(rebuilt == edited);
    CHECK(history.entries().size() == 3);
    CHECK(history.applied() == 2);
    // Undo and Redo go on where they stopped: the redo grows the image
    MemoryStore again(rebuilt);
    // The rebuilt history must keep working: the redo reapplies the growing step, and three undos
    // return to the image as opened.
    REQUIRE(history.redo(again));
    CHECK(rebuilt.size() == opened.size() + 2);
    REQUIRE(history.undo(again));
    REQUIRE(history.undo(again));
    REQUIRE(history.undo(again));
    CHECK(rebuilt == opened);

    SUBCASE("a history that does not fit the image changes nothing")
    {
        // Byte 1 of weapons record 4 is inverted, so the first step's before bytes do not match.
        // The refusal names step 1, and neither the image nor the history is touched.
        Bytes other = opened;
        other[at(tables::weapons, 4) + 1] ^= 0xFF;  // not what the first step found there
        const Bytes was = other;
        UndoStack untouched;
        const Status refused = rebuildHistory(other, untouched, kept, 3);
        CHECK_FALSE(refused);
        CHECK(refused.error().find("step 1 ") != std::string::npos);
        CHECK(other == was);
        CHECK(untouched.entries().empty());
        CHECK_FALSE(rebuildHistory(other, untouched, kept, 4));
    }

    SUBCASE("bytes that hold no step are refused")
    {
        // All bad inputs start from the first step's bytes. Each must be refused: emptied, first
        // byte changed, one byte short, one byte extra, or the table key altered.
        const Bytes good = keptStepBytes(made.entries()[0]);
        Bytes unknownTable = good;
        unknownTable[1 + 8 + 2 + 4 + 2 + 15 + 2 + 1] = 'X';  // the table key's first letter
        const std::vector<std::pair<const char*, Bytes>> cases{
            {"empty", {}},
            {"another layout", [&] { Bytes b = good; b[0] = 2; return b; }()},
            {"cut short", Bytes(good.begin(), good.end() - 1)},
            {"with bytes after", [&] { Bytes b = good; b.push_back(0); return b; }()},
            {"an unknown table", unknownTable},
        };
        for (const auto& [what, bytes] : cases) {
            INFO(what);
            CHECK_FALSE(keptStepFrom(bytes));
        }
    }
}
