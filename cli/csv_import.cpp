// The CSV import reader (the JSON one is in json_import.cpp).
#include "cli/import_reader.h"

#include "cli/csv.h"
#include "rom/field_keys.h"
#include "rom/value_text.h"

#include <charconv>
#include <set>

namespace {

// Spaces, but not tabs, are trimmed from both ends before parsing. The text counts only when
// from_chars reads all of it and the value fits std::int64_t. So " 12 " gives 12, while "", "12a",
// "1.5" and "+3" are refused.
bool indexFromText(std::string_view text, std::int64_t& index)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Only the letters A to Z are lowered. Every other byte, including the bytes of multibyte UTF-8,
// is kept as it is, so names compare without case only for ASCII letters.
std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return lower;
}

}  // namespace

// The name must be longer than the four-byte extension, so ".csv" alone is not taken, while
// "Items.CSV" is.
bool isCsvName(std::string_view fileName) { return fileName.size() > 4 && lowerAscii(fileName).ends_with(".csv"); }

std::string tableOfCsvName(std::string_view fileName)
{
    if (!isCsvName(fileName))
        return {};
    // The table is looked up by the lowercased name without its last four bytes, so "Weapons.CSV"
    // looks up "weapons". An unknown name gives an empty string, just as a name that is not CSV
    // does.
    const KeyedTable* table = findKeyedTable(lowerAscii(fileName.substr(0, fileName.size() - 4)));
    return table ? std::string(table->key()) : std::string();
}

// A fault in the file as a whole ends the read at once. Header faults are all gathered before
// returning. A bad row skips only that row, so a single reading lists every faulty row together.
ImportReading readCsvImport(std::string_view text, std::string_view tableKey)
{
    ImportReading out;
    const KeyedTable* table = findKeyedTable(tableKey);
    if (!table) {
        out.refusals.push_back({"the file", "there is no table named " + jsonQuoted(tableKey)});
        return out;
    }
    std::string converted;
    if (auto fault = readAsUtf8(text, converted)) {
        out.refusals.push_back(std::move(*fault));
        return out;
    }
    // spreadsheets for languages with a decimal comma separate with semicolons
    auto records = parseCsv(text, csvSeparator(text));
    if (!records) {
        out.refusals.push_back({"the file", records.error()});
        return out;
    }
    if (records->empty()) {
        out.refusals.push_back({"line 1", "the file is empty: it needs a header \"index,<key>,...\""});
        return out;
    }
    const CsvRecord& header = records->front();
    // The field for header column c; slot 0, the index column, stays null.
    std::vector<const KeyedField*> columns(header.size(), nullptr);
    bool headerOk = true;
    if (header[0].text != "index") {
        out.refusals.push_back({"line 1, column 1", "the first column must be \"index\""});
        headerOk = false;
    }
    // Repeats are found by field pointer, so two header texts that find the same field count as
    // one column given twice.
    std::set<const KeyedField*> seen;
    for (std::size_t c = 1; c < header.size(); ++c) {
        // Columns are reported from 1, so c = 1 is told as "column 2".
        const std::string where = "line " + std::to_string(header[c].line) + ", column " + std::to_string(c + 1);
        columns[c] = table->find(header[c].text);
        if (!columns[c]) {
            out.refusals.push_back({where, "the " + std::string(table->key()) + " table has no field named "
                                               + jsonQuoted(header[c].text)});
            headerOk = false;
        } else if (!seen.insert(columns[c]).second) {
            out.refusals.push_back({where, "the column " + columns[c]->key + " is given twice"});
            headerOk = false;
        }
    }
    if (!headerOk)
        return out;
    for (std::size_t r = 1; r < records->size(); ++r) {
        const CsvRecord& row = (*records)[r];
        const std::string line = "line " + std::to_string(row.front().line);
        // One empty field is taken as a blank line. This is checked before the field count, so
        // such a line is never refused for being short.
        if (row.size() == 1 && row.front().text.empty())
            continue;  // a blank line
        if (row.size() != header.size()) {
            out.refusals.push_back({line, "the row has " + std::to_string(row.size())
                                              + (row.size() == 1 ? " field" : " fields") + "; the header has "
                                              + std::to_string(header.size())});
            continue;
        }
        std::int64_t index = 0;
        // The index must only be a whole number here; it is not checked against the table's count.
        if (!indexFromText(row[0].text, index)) {
            out.refusals.push_back({line + ", column 1", "the index must be a whole number; it is " + jsonQuoted(row[0].text)});
            continue;
        }
        // Each non-index cell becomes one edit with the raw cell text, the field its header column
        // found, and the place of that cell (its line and its column counted from 1).
        for (std::size_t c = 1; c < row.size(); ++c)
            out.edits.push_back({table, index, columns[c], row[c].text,
                                 {EditPlace::Kind::CsvCell, static_cast<std::uint32_t>(row[c].line),
                                  static_cast<std::uint32_t>(c + 1)}});
    }
    return out;
}
