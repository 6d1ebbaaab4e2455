#pragma once

#include "rom/image_diff.h"
#include "rom/rom_image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A merge of two edited images ("ours" and "theirs") over the image both were
// made from (the base), field by field on the declared tables: each field
// comes from the side that changed it. A field both sides changed to the same
// value is taken once; one they changed to different values is a conflict
// that someone settles by choosing a side. The bytes that no field covers
// (outside every table, or in a record between its fields) are merged the same
// way one byte at a time.

enum class MergeSide : std::uint8_t { Ours, Theirs };

// One field that at least one side changed.
struct FieldMerge {
    const KeyedTable* table;
    int index;
    const KeyedField* field;
    FieldValue base;
    FieldValue ours;
    FieldValue theirs;
    const std::string* baseLabel;  // list entries, where the field has them
    const std::string* oursLabel;
    const std::string* theirsLabel;
    bool oursChanged;
    bool theirsChanged;
    bool conflict;                     // both changed it, to different values
    std::optional<MergeSide> settled;  // the side a conflict takes, once chosen
    // Fields of one record that share bits are one unit and merge as one: a
    // chest's type, value and contents are views of one contents word (its
    // contents are listed only when neither its type nor its value tells the
    // change). The entries of one unit are settled together (settle()).
    int unit;
};

// A run of bytes no field covers, first..last, that at least one side changed:
// clean (each byte changed by one side, or alike by both) or, when every byte
// of it was changed two different ways, a conflict. A byte a record shares
// between bit fields and bits no field declares merges only its undeclared bits
// here.
struct ByteMerge {
    ByteRun bytes;
    bool conflict;
    std::optional<MergeSide> settled;
};

struct ImageMerge {
    std::vector<FieldMerge> fields;  // in table order, then entry order
    std::vector<ByteMerge> outside;  // by address

    // Conflicting entries (a field or a run each), settled or not.
    std::size_t conflicts() const;
    // Conflicts not settled yet: while any is, there is no merged image.
    std::size_t open() const;
};

// The merge of `ours` and `theirs` over `base`. Refused for images of
// different sizes. Only the records an image holds whole merge by fields; the
// bytes of a record the image ends within merge as bytes.
Result<ImageMerge> mergeImages(std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
                               std::span<const std::uint8_t> theirs);

// Settles conflict `field` (an index into merge.fields), and the other entries
// of its unit with it, on `side`.
void settle(ImageMerge& merge, std::size_t field, MergeSide side);
// Settles every conflict, fields and bytes, on `side`.
void settleAll(ImageMerge& merge, MergeSide side);

// The merged image: the base with each field and byte taken from the side that
// changed it, a conflict from the side it was settled on. Refused while a
// conflict is open, for images other than those merged (of other sizes), and
// for a unit whose entries were settled on different sides.
Result<Bytes> mergedImage(const ImageMerge& merge, std::span<const std::uint8_t> base,
                          std::span<const std::uint8_t> ours, std::span<const std::uint8_t> theirs);
// The same made in the base's own bytes, which it takes (a merge of files
// need not copy a fourth image).
Result<Bytes> mergedImage(const ImageMerge& merge, Bytes&& base, std::span<const std::uint8_t> ours,
                          std::span<const std::uint8_t> theirs);
