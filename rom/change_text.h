#pragma once

#include "rom/edit_plan.h"
#include "rom/image_diff.h"
#include "rom/image_merge.h"
#include "rom/value_text.h"

#include <cstddef>
#include <string>

// The words in which the tool and the windows list changes, before or after
// they are written. Every "before -> after" of a field is put together here.

// "enemy-stats[3].hp"
std::string fieldPath(const KeyedTable& table, int index, const KeyedField& field);

// One changed field as the tool prints it: "enemy-stats[3].hp: 100 -> 110",
// the values in the Shown style; a name quoted, its trailing blanks inside
// the quotes. The tool's set, import and diff, the grid's save question and
// the page's changes panel list changes so. `withLabels` (the tool's
// --labels) adds a list value's label: "weapons[2].effect: 0 (None) -> 36 (Random 'stop')".
std::string changeLine(const KeyedTable& table, int index, const FieldChange& change, bool withLabels = false);
// The same for a field that differs between two images (a to b).
std::string changeLine(const FieldDifference& difference, bool withLabels = false);

// A run of bytes by address: "0x0C4900-0x0C4916 (23 bytes)".
std::string byteRunText(const ByteRun& run);

// The bytes of a run in `image` in hex, "00 12 FF": the first 16, then "...".
std::string runBytes(const ByteRun& run, std::span<const std::uint8_t> image);

// One conflict of a merge as the tool prints it, the three values in the
// Shown style, a list value with its entry's label:
// "enemy-stats[3].hp: base 28050, ours 999, theirs 500",
// "weapons[2].effect: base 0 (None), ours 36 (Random 'stop'), theirs 1 (Poison)".
std::string conflictLine(const FieldMerge& merge, bool withLabels = true);
// A run of bytes outside the fields in conflict, by address, with the three
// sides' bytes in hex (the first 16, then "..."):
// "bytes 0x1F0000-0x1F0001 (2 bytes): base 00 00, ours 12 34, theirs 56 78".
std::string conflictLine(const ByteMerge& run, std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
                         std::span<const std::uint8_t> theirs);

// One changed field named by its label, for a window: "Attack 98 -> 120" in
// the Sentence style (the history), "Attack: Sword -> Axe" in the others (the
// compare window, with the Compare style). In the Compare style a list value
// whose label is the same on both sides shows its number too, "Sword (98) ->
// Sword (99)", so that the row tells what changed.
std::string changeLine(const FieldChange& change, ValueStyle style);

// Whether a list of one record's changes shows the change of `field`: a
// chest's raw word is left out where the chest's type or value changed too
// (`typeOrValueChanged`), since they tell the same change in words.
bool listsChange(const KeyedField& field, bool typeOrValueChanged);
// A chest's type or value field: the fields whose change tells a raw word's.
bool tellsChestWord(const KeyedField& field);
// listsChange for one difference of two images, judged against the other
// differences of its record.
bool listsDifference(const ImageDiff& diff, const FieldDifference& difference);

// "1 field in 1 record", "12 fields in 4 records"
std::string changeCount(std::size_t fields, std::size_t records);
