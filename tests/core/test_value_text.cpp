/*
 * Tests how one keyed field's value is rendered as text in each ValueStyle, and how a changed
 * field becomes a change line for the tool, the history and the compare window. Rows give a table,
 * key and record bytes, and keyed() looks the field up. Differences found by diffImages must give
 * the same lines. jsonQuoted is compared with nlohmann's own dump, both on listed edge cases and
 * on 20000 random byte strings.
 */
#include "rom/change_text.h"
#include "rom/edit_plan.h"
#include "rom/field_keys.h"
#include "rom/image_diff.h"
#include "rom/value_text.h"

#include <doctest/doctest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// A field's value as text, in each style, and the change lines made of it.

namespace {

const KeyedField& keyed(const char* table, const char* key)
{
    // REQUIRE stops the test case here, so a missing table or key never reaches the dereference.
    const KeyedTable* t = findKeyedTable(table);
    REQUIRE(t);
    const KeyedField* f = t->find(key);
    REQUIRE(f);
    return *f;
}

// "Goba" in the game's code, padded with blanks to the slot's 11 bytes
const Bytes kGobaName{0xA6, 0xC8, 0xBB, 0xBA, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF};

// what the tool's JSON output writes for a text
std::string toolJson(const std::string& text)
{
    // The indent -1 gives compact output. ensure_ascii false leaves valid UTF-8 as it is, and the
    // replace handler puts U+FFFD for each invalid byte.
    return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

TEST_CASE("eachStyleShowsEachKindOfField")
{
    struct Row {
        const char* name;
        const char* table;
        const char* key;
        Bytes record;
        // Plain, Shown, Cell, Sentence, Compare
        std::vector<std::string> texts;
    };
    // The styles differ only where a value has a label, a bit or padding. Plain gives the bare
    // value, Shown adds the label in brackets, and Cell and Compare give the label alone. For
    // bits, Sentence and Compare say on/off, and for names they trim trailing blanks.
    const Row rows[] = {
        {"number", "weapons", "attack", {98, 0, 5, 0, 0}, {"98", "98", "98", "98", "98"}},
        {"word, shown unsigned", "enemy-stats", "hp", [] { Bytes b(23, 0); b[0] = 0xFF; b[1] = 0xFF; return b; }(),
         {"65535", "65535", "65535", "65535", "65535"}},
        {"list value with a label", "weapons", "inflicted-status", {98, 0, 5, 2, 0},
         {"2", "2 (Damage can vary)", "Damage can vary", "2 (Damage can vary)", "Damage can vary"}},
        {"list value no entry stands for", "weapons", "inflicted-status", {98, 0, 5, 3, 0}, {"3", "3", "3", "3", "3"}},
        {"label with quotes and a trailing blank, as it is", "armor", "inflicted-status", {10, 50, 0},
         {"50", "50 (Causes \"chaos\" )", "Causes \"chaos\" ", "50 (Causes \"chaos\" )", "Causes \"chaos\" "}},
        {"bit set", "consumables", "key-item", {0x08, 10, 0}, {"true", "true", "true", "on", "on"}},
        {"bit clear", "consumables", "use-in-menu", {0x08, 10, 0}, {"false", "false", "false", "off", "off"}},
        {"name with trailing blanks", "enemy-names", "name", kGobaName,
         {"Goba       ", "\"Goba       \"", "Goba       ", "\"Goba\"", "\"Goba\""}},
        {"name all blanks", "enemy-names", "name", Bytes(11, 0xEF),
         {"           ", "\"           \"", "           ", "\"\"", "\"\""}},
        {"chest type", "chests", "type", {1, 2, 0x11, 0x00}, {"item", "item", "item", "item", "item"}},
        {"chest item", "chests", "value", {1, 2, 0x11, 0x00},
         {"17", "17 ({Bow} Bow 1)", "{Bow} Bow 1", "17 ({Bow} Bow 1)", "{Bow} Bow 1"}},
        {"chest gold: a number, no label", "chests", "value", {1, 2, 0xF4, 0x81}, {"500", "500", "500", "500", "500"}},
        {"chest contents: the raw word", "chests", "contents", {1, 2, 0x11, 0x00}, {"17", "17", "17", "17", "17"}},
    };
    // The order must match the texts columns in each row.
    const ValueStyle styles[] = {ValueStyle::Plain, ValueStyle::Shown, ValueStyle::Cell, ValueStyle::Sentence,
                                 ValueStyle::Compare};
    for (const Row& row : rows) {
        const KeyedField& field = keyed(row.table, row.key);
        for (std::size_t s = 0; s < std::size(styles); ++s) {
            INFO(row.name, ", style ", s);
            CHECK_EQ(valueText(field, row.record, styles[s]), row.texts[s]);
        }
    }
}

TEST_CASE("changeLinesForEachReader")
{
    const KeyedTable& weapons = *findKeyedTable("weapons");
    const KeyedTable& names = *findKeyedTable("enemy-names");
    const KeyedTable& chests = *findKeyedTable("chests");
    struct Row {
        const char* name;
        const KeyedTable* table;
        Bytes before;
        Bytes after;
        // The tool line names no label and keeps name padding, while sentence and compare drop the
        // padding.
        std::string tool;      // "table[i].key: a -> b", for every changed field
        std::string sentence;  // the history's
        std::string compare;   // the compare window's
    };
    Bytes gobb = kGobaName;
    gobb[3] = 0xBB;
    const Row rows[] = {
        {"number", &weapons, {98, 0, 5, 0, 0}, {120, 0, 5, 0, 0}, "weapons[4].attack: 98 -> 120", "Attack 98 -> 120",
         "Attack: 98 -> 120"},
        {"list: the tool names no label", &weapons, {98, 0, 5, 0, 0}, {98, 0, 5, 2, 0}, "weapons[4].inflicted-status: 0 -> 2",
         "Inflicted Status 0 (None) -> 2 (Damage can vary)", "Inflicted Status: None -> Damage can vary"},
        {"list: one label for two values", &weapons, {98, 0, 5, 36, 0}, {98, 0, 5, 38, 0},
         "weapons[4].inflicted-status: 36 -> 38", "Inflicted Status 36 (Random 'stop') -> 38 (Random 'stop')",
         "Inflicted Status: Random 'stop' (36) -> Random 'stop' (38)"},
        {"list: to a value without a label", &weapons, {98, 0, 5, 2, 0}, {98, 0, 5, 3, 0},
         "weapons[4].inflicted-status: 2 -> 3", "Inflicted Status 2 (Damage can vary) -> 3",
         "Inflicted Status: Damage can vary -> 3"},
        {"name: the tool keeps the padding", &names, kGobaName, gobb,
         "enemy-names[4].name: \"Goba       \" -> \"Gobb       \"", "Enemy Name \"Goba\" -> \"Gobb\"",
         "Enemy Name: \"Goba\" -> \"Gobb\""},
        {"chest: type first", &chests, {1, 2, 0x11, 0x00}, {1, 2, 0xF4, 0x81},
         "chests[4].type: item -> gold\nchests[4].value: 17 -> 500\nchests[4].contents: 17 -> 33268",
         "Treasure Type item -> gold\nValue 17 ({Bow} Bow 1) -> 500\nContents 17 -> 33268",
         "Treasure Type: item -> gold\nValue: {Bow} Bow 1 -> 500\nContents: 17 -> 33268"},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        std::string tool;
        std::string sentence;
        std::string compare;
        for (const FieldChange& change : fieldChanges(*row.table, row.before, row.after)) {
            const auto add = [](std::string& lines, const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
            // The tool form takes the table and record index, 4 here. The other two forms take
            // only the change.
            add(tool, changeLine(*row.table, 4, change));
            add(sentence, changeLine(change, ValueStyle::Sentence));
            add(compare, changeLine(change, ValueStyle::Compare));
        }
        CHECK_EQ(tool, row.tool);
        CHECK_EQ(sentence, row.sentence);
        CHECK_EQ(compare, row.compare);
    }
}

TEST_CASE("aDifferenceOfTwoImagesIsToldAsTheSameChange")
{
    Bytes a(4 * 1024 * 1024, 0);
    Bytes b = a;
    const Table& weapons = *findKeyedTable("weapons")->table;
    // Record 2 of the weapons table is used. Byte 0 is attack and byte 3 is inflicted-status, as
    // in the record rows above.
    b[weapons.base + 2 * weapons.recordSize] = 77;
    b[weapons.base + 2 * weapons.recordSize + 3] = 36;
    const ImageDiff diff = diffImages(a, b);
    REQUIRE_EQ(diff.fields.size(), 2);
    CHECK_EQ(changeLine(diff.fields[0]), "weapons[2].attack: 0 -> 77");
    CHECK_EQ(changeLine(diff.fields[1]), "weapons[2].inflicted-status: 0 -> 36");
}

TEST_CASE("jsonQuotingAsTheToolsJsonOutputWritesIt")
{
    struct Row {
        const char* name;
        std::string text;
        std::string quoted;
    };
    const Row rows[] = {
        {"plain", "Goba   ", "\"Goba   \""},
        {"empty", "", "\"\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"other control characters", std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        {"delete and slash as they are", "\x7f/", "\"\x7f/\""},
        {"non-ASCII as it is", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"lone bytes", "a\xFF" "b\x80", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
        {"cut off at the end", "a\xE2\x82", "\"a\xEF\xBF\xBD\""},
        {"cut off before ASCII", "\xE2\x82" "A", "\"\xEF\xBF\xBD" "A\""},
        {"overlong", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong three bytes", "\xE0\x80\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        CHECK_EQ(jsonQuoted(row.text), row.quoted);
        // Each row must also equal the JSON library's output, so the listed expectations cannot
        // drift from it.
        CHECK_EQ(jsonQuoted(row.text), toolJson(row.text));
    }
    // a name is quoted in a change line as in the tool's JSON output
    const KeyedField& name = keyed("enemy-names", "name");
    // The 0xFF becomes U+FFFD and the newline becomes \n, inside the quotes that Shown adds.
    CHECK_EQ(valueText(name, FieldValue(std::string("Bat\xFF\n")), nullptr, ValueStyle::Shown), "\"Bat\xEF\xBF\xBD\\n\"");

    // and any bytes at all come out as the JSON library writes them
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::string text(std::size_t(length(random)), '\0');
        for (char& c : text) {
            const int b = byte(random);
            // mostly the bytes that start and continue sequences
            c = static_cast<char>(b < 64 ? b : b < 128 ? 0x80 + (b & 0x3F) : b < 160 ? 0xE0 + (b & 0x0F) : b);
        }
        INFO(i);
        REQUIRE_EQ(jsonQuoted(text), toolJson(text));
    }
}
