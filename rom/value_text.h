#pragma once

#include "rom/field_values.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A field's value as text. Who reads the text decides how it is written, and
// the styles differ on purpose:
//
//            number  list value  bit         name               for whom
//   Plain    98      98          true/false  Bat     (as held)   the tool's CSV cells and typed values:
//                                                                 read back, they store the same bytes
//   Shown    98      98 (Sword)  true/false  "Bat   " (quoted)   the tool's lines for people (get, and the
//                                                                 change lines of set, import, diff, the grid's
//                                                                 save question, the page's changes panel)
//   Cell     98      Sword       true/false  Bat     (as held)   a grid cell and the page's cell: what is
//                                                                 typed over, a list field by its label
//   Sentence 98      98 (Sword)  on/off      "Bat"   (trimmed)   the history (window and `veldra-cli
//                                                                 history`): "Attack 98 -> 120"
//   Compare  98      Sword       on/off      "Bat"   (trimmed)   the compare window's rows (and "Sword (98)"
//                                                                 where both sides share the label: see changeLine)
//
// A list value without a label (a number no entry stands for) is its number in
// every style. A name is quoted as a JSON string (jsonQuoted) where it is
// quoted at all; the tool keeps its trailing blanks, which `set` must be given
// to store the same bytes, while a sentence drops the padding, which says
// nothing to a reader. The chest type ("item") is its word in every style.
enum class ValueStyle : std::uint8_t {
    Plain,
    Shown,
    Cell,
    Sentence,
    Compare,
};

// `label` is the list entry that shows the value, if any (valueLabel).
std::string valueText(const KeyedField& field, const FieldValue& value, const std::string* label, ValueStyle style);
// The value `record` holds, with its entry's label.
std::string valueText(const KeyedField& field, std::span<const std::uint8_t> record, ValueStyle style);

// `text` as a JSON string, quotes included, as the tool's JSON output writes
// it: the quote, the backslash and control characters escaped ("\n", "\u001f"),
// everything else as it is, and each broken UTF-8 sequence one U+FFFD, so that
// the result is always valid UTF-8.
std::string jsonQuoted(std::string_view text);
