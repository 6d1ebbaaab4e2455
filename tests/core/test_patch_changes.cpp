/*
 * Tests that a diff between two images survives as a list of changes: patchChangesText writes the
 * diff as JSON and readPatchChanges reads it back, telling whether the text was ours, foreign or
 * broken. editedPair builds one pair of images with a change of each kind, and described()
 * flattens a diff into lines so two diffs compare as lists. The cases round-trip the text, carry
 * it inside a BPS patch that still applies while an IPS patch carries none, and feed malformed
 * metadata that must be refused whole.
 */
#include "rom/change_text.h"
#include "rom/files.h"
#include "rom/formats/patch_format.h"
#include "rom/image_diff.h"
#include "rom/patch_changes.h"
#include "rom/patch_jobs.h"
#include "rom/sample_image.h"
#include "rom/tables.h"

#include "tests/support/temp_folder.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A run as its inclusive first and last addresses, in decimal.
std::string runLine(const ByteRun& run) { return std::to_string(run.first) + "-" + std::to_string(run.last); }

// Every difference as one line, so that two diffs compare as lists.
std::vector<std::string> described(const ImageDiff& diff)
{
    std::vector<std::string> lines;
    for (const FieldDifference& d : diff.fields)
        lines.push_back(changeLine(d));
    // Unshown differences are named by their table's first field, since no field shows them.
    for (const UnshownDifference& d : diff.unshown)
        lines.push_back("unshown " + fieldPath(*d.table, d.index, d.table->fields.front()) + " " + runLine(d.bytes));
    // onlyInA marks entries that only the first image holds, written as source; otherwise target.
    for (const MissingEntries& m : diff.missing)
        lines.push_back("missing " + std::string(m.table->key()) + " " + std::to_string(m.first) + ".."
                        + std::to_string(m.last) + " " + runLine(m.bytes) + (m.onlyInA ? " source" : " target"));
    for (const ByteRun& run : diff.outside)
        lines.push_back("outside " + runLine(run));
    return lines;
}

// The sample with a number, a bit, a chest, a name whose bytes differ where
// no field shows it (the game's two apostrophes read alike), and a byte outside
// every table changed.
struct EditedPair {
    Bytes before;
    Bytes after;
};

EditedPair editedPair()
{
    EditedPair pair{makeSampleImage(), {}};
    const std::size_t name4 = tables::enemyNames.base + 4 * tables::enemyNames.recordSize;
    // Name 4 opens with an apostrophe, and the rest is filled with one repeated byte; the only
    // later edit to it swaps the second byte for the other apostrophe, so its text stays the same
    // and the diff lists it as unshown.
    const Bytes quoted{0xA6, 0xE2, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF};
    std::copy(quoted.begin(), quoted.end(), pair.before.begin() + std::ptrdiff_t(name4));
    pair.after = pair.before;
    pair.after[name4 + 1] = 0xE7;
    // Adds 22 to byte 0 of weapon 4, its attack, and flips one bit of item 5's flag byte.
    pair.after[tables::weapons.base + 4 * tables::weapons.recordSize] += 22;
    pair.after[tables::itemSecondary.base + 5 * tables::itemSecondary.recordSize] ^= 0x08;
    pair.after[tables::chests.base + 2] ^= 0x80;
    // Every bit of 0x200 flips, so the byte changes whatever its value.
    pair.after[0x200] ^= 0xFF;
    // a name changed in full: its text, trailing blanks and all
    const std::size_t name7 = tables::enemyNames.base + 7 * tables::enemyNames.recordSize;
    // Switching between two values changes the first byte whatever the sample holds there.
    pair.after[name7] = pair.after[name7] == 0xA0 ? 0xA1 : 0xA0;
    return pair;
}

}  // namespace

TEST_CASE("theListOfChangesReadsBackAsTheDiffItWasWrittenFrom")
{
    const EditedPair pair = editedPair();
    // shorter ends where the gatoSlot table begins, so the diff against it gains missing entries.
    const Bytes shorter(pair.before.begin(), pair.before.begin() + std::ptrdiff_t(tables::gatoSlot.base));
    for (const Bytes* after : {&pair.after, &shorter}) {
        const ImageDiff diff = diffImages(pair.before, *after);
        REQUIRE(!diff.equal());
        const std::string text = patchChangesText(diff);
        // The text must open with the format key, version 1 and the fields list; a writer that
        // reordered the keys would fail here.
        CHECK_MESSAGE(text.rfind("{\"veldra-forge-changes\":1,\"fields\":[", 0) == 0, text);
        const PatchChanges read = readPatchChanges(text);
        REQUIRE_MESSAGE(read.found == PatchChanges::Found::Ours, read.problem);
        CHECK(read.problem.empty());
        // Comparing the flattened lines checks every kind, missing and outside included, not only
        // the fields.
        CHECK_EQ(described(read.diff), described(diff));
    }
    // each kind of difference is there: the lists above are not empty by accident
    const ImageDiff diff = diffImages(pair.before, pair.after);
    CHECK_EQ(diff.fields.size(), std::size_t(5));  // attack, key item, the chest's type or value and word, a name
    // The name-4 edit is the one unshown difference, and byte 0x200 is the one outside run.
    CHECK_EQ(diff.unshown.size(), std::size_t(1));
    CHECK_EQ(diff.outside.size(), std::size_t(1));
    CHECK_EQ(diffImages(pair.before, shorter).missing.size(), std::size_t(1));

    // no changes: empty lists, still ours
    const PatchChanges none = readPatchChanges(patchChangesText(diffImages(pair.before, pair.before)));
    CHECK(none.found == PatchChanges::Found::Ours);
    CHECK(none.diff.equal());
}

TEST_CASE("aBpsPatchFileCarriesItsChangesAndStillApplies")
{
    TempFolder dir;
    const EditedPair pair = editedPair();
    const std::string original = dir.filePath("original.sfc");
    const std::string modified = dir.filePath("modified.sfc");
    REQUIRE(writeNewFile(original, pair.before));
    REQUIRE(writeNewFile(modified, pair.after));
    // The same pair is written in both formats; only the BPS file carries the change list as
    // metadata.
    REQUIRE(createPatchFile(original, modified, dir.filePath("hack.bps"), PatchFormat::Bps));
    REQUIRE(createPatchFile(original, modified, dir.filePath("hack.ips"), PatchFormat::Ips));

    const auto bps = describePatchFile(dir.filePath("hack.bps"));
    REQUIRE_MESSAGE(bps.ok(), bps.error());
    REQUIRE(bps->changes.found == PatchChanges::Found::Ours);
    // The list read back from the patch must give the same lines as diffing the images directly.
    CHECK_EQ(described(bps->changes.diff), described(diffImages(pair.before, pair.after)));
    // the metadata is opaque to the applier: the result is the modified image
    REQUIRE(applyPatchFile(original, dir.filePath("hack.bps"), dir.filePath("result.sfc")));
    CHECK(*readWholeFile(dir.filePath("result.sfc")) == pair.after);

    const auto ips = describePatchFile(dir.filePath("hack.ips"));
    REQUIRE(ips.ok());
    // IPS holds no metadata, so no changes are found, though its writes still carry the edit.
    CHECK(ips->changes.found == PatchChanges::Found::None);
    CHECK(ips->contents.metadata.empty());
    CHECK(!ips->contents.writes.empty());

    // A file that does not exist is an error, not a patch without changes.
    const auto missing = describePatchFile(dir.filePath("missing.bps"));
    REQUIRE(!missing.ok());
    CHECK_MESSAGE(contains(missing.error(), "cannot read"), missing.error());
}

TEST_CASE("metadataThatIsNotOursOrIsBrokenIsToldNotRead")
{
    using Found = PatchChanges::Found;
    // head and empty frame a document so that each row breaks one thing; withField wraps a single
    // entry of the fields list.
    const std::string head = "{\"veldra-forge-changes\":1,";
    const std::string empty = "\"unshown\":[],\"missing\":[],\"outside\":[]}";
    auto withField = [&](const std::string& field) { return head + "\"fields\":[" + field + "]," + empty; };
    // The largest valid entry, used in the expected message; an entry equal to count is one past
    // the end.
    const std::string lastWeapon = std::to_string(tables::weapons.count - 1);
    struct Row {
        const char* name;
        std::string metadata;
        Found found;
        std::string problem;
    };
    // Text or JSON without the format key is Foreign; anything with the key that this version
    // cannot read is Broken, and its problem names the bad element, e.g. fields[0]. Both 1e30 and
    // -1 are numbers, but neither is a whole number usable as an address or an entry.
    const Row rows[] = {
        {"none", "", Found::None, ""},
        {"text", "hi!", Found::Foreign, "its metadata (3 bytes) is not a list of changes this program wrote"},
        {"another program's JSON", "{\"author\":\"someone\"}", Found::Foreign, "is not a list of changes"},
        {"a JSON list", "[1,2]", Found::Foreign, "is not a list of changes"},
        {"a later version", "{\"veldra-forge-changes\":2,\"fields\":[]}", Found::Broken, "of another version (2)"},
        {"cut off", head + "\"fields\":[{\"table\":\"weap", Found::Broken, "it is not valid JSON"},
        {"no fields", head + empty, Found::Broken, "\"fields\" is not a list"},
        {"a field not an object", withField("3"), Found::Broken, "fields[0] is not an object"},
        {"unknown table", withField("{\"table\":\"spells\",\"entry\":0,\"key\":\"attack\",\"before\":1,\"after\":2}"),
         Found::Broken, "fields[0] names no table of the game"},
        {"entry past the table",
         withField("{\"table\":\"weapons\",\"entry\":" + std::to_string(tables::weapons.count)
                   + ",\"key\":\"attack\",\"before\":1,\"after\":2}"),
         Found::Broken, "fields[0]'s \"entry\" is " + std::to_string(tables::weapons.count) + ", more than " + lastWeapon},
        {"negative entry", withField("{\"table\":\"weapons\",\"entry\":-1,\"key\":\"attack\",\"before\":1,\"after\":2}"),
         Found::Broken, "\"entry\" is not a whole number"},
        {"unknown key", withField("{\"table\":\"weapons\",\"entry\":0,\"key\":\"speed\",\"before\":1,\"after\":2}"),
         Found::Broken, "fields[0] names no field of weapons"},
        {"text for a number", withField("{\"table\":\"weapons\",\"entry\":0,\"key\":\"attack\",\"before\":\"1\",\"after\":2}"),
         Found::Broken, "fields[0]'s \"before\" is not a value of the field attack"},
        {"no after", withField("{\"table\":\"weapons\",\"entry\":0,\"key\":\"attack\",\"before\":1}"), Found::Broken,
         "fields[0] has no \"after\""},
        {"a run of nothing", head + "\"fields\":[],\"unshown\":[],\"missing\":[],\"outside\":[{\"address\":5,\"length\":0}]}",
         Found::Broken, "outside[0] is a run of no bytes"},
        {"a run far past any image",
         head + "\"fields\":[],\"unshown\":[],\"missing\":[],\"outside\":[{\"address\":1e30,\"length\":1}]}", Found::Broken,
         "outside[0]'s \"address\" is not a whole number"},
        {"missing in neither",
         head + "\"fields\":[],\"unshown\":[],\"missing\":[{\"table\":\"weapons\",\"first\":1,\"last\":2,\"address\":5,"
                "\"length\":1,\"only_in\":\"a\"}],\"outside\":[]}",
         Found::Broken, "missing[0]'s \"only_in\" is neither \"source\" nor \"target\""},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const PatchChanges read = readPatchChanges(row.metadata);
        CHECK(read.found == row.found);
        CHECK_MESSAGE(contains(read.problem, row.problem), read.problem);
        CHECK(read.diff.equal());  // nothing read in part
    }

    // a number is a number, a bit true or false, a name text: a value of
    // another kind is refused for a bit as for a number
    const std::string keyItem = "{\"table\":\"item-secondary\",\"entry\":5,\"key\":\"key-item\",";
    // key-item is a single bit, so the numbers 0 and 1 are refused; it takes JSON booleans.
    const PatchChanges bitAsNumber = readPatchChanges(withField(keyItem + "\"before\":0,\"after\":1}"));
    CHECK(bitAsNumber.found == Found::Broken);
    CHECK_MESSAGE(contains(bitAsNumber.problem, "is not a value of the field key-item"), bitAsNumber.problem);
    // One valid entry of each kind: a number, a bit as true/false, and a name as text with its
    // trailing blanks kept.
    const PatchChanges good = readPatchChanges(withField(
        "{\"table\":\"weapons\",\"entry\":0,\"key\":\"attack\",\"before\":1,\"after\":2}," + keyItem
        + "\"before\":false,\"after\":true},"
          "{\"table\":\"enemy-names\",\"entry\":1,\"key\":\"name\",\"before\":\"Bat  \",\"after\":\"Rat  \"}"));
    REQUIRE_MESSAGE(good.found == Found::Ours, good.problem);
    REQUIRE_EQ(good.diff.fields.size(), std::size_t(3));
    // changeLine prints the values in their field's form: numbers bare, bits as words, names
    // quoted.
    CHECK_EQ(changeLine(good.diff.fields[0]), "weapons[0].attack: 1 -> 2");
    CHECK_EQ(changeLine(good.diff.fields[1]), "item-secondary[5].key-item: false -> true");
    CHECK_EQ(changeLine(good.diff.fields[2]), "enemy-names[1].name: \"Bat  \" -> \"Rat  \"");
}
