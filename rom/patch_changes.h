#pragma once

#include "rom/image_diff.h"

#include <string>
#include <string_view>

// The changes a BPS patch of this program carries in its metadata block, as
// JSON, so that a reader can tell what the patch does without the images:
//
//   {"veldra-forge-changes": 1,
//    "fields":  [{"table": "weapons", "entry": 4, "key": "attack", "before": 98, "after": 120}],
//    "unshown": [{"table": "enemy-names", "entry": 4, "address": 812844, "length": 11}],
//    "missing": [{"table": "gato", "first": 0, "last": 0, "address": 3670768, "length": 1,
//                 "only_in": "target"}],
//    "outside": [{"address": 512, "length": 1}]}
//
// The values are written as the tool's JSON output writes them (a number,
// true/false, or a name with its trailing blanks); "unshown" are records
// whose bytes differ where no field shows it, "missing" entries that only the
// longer image holds, "outside" runs of bytes outside every table. The marker
// key tells this list from another program's metadata, its number the shape.

inline constexpr std::string_view kPatchChangesMarker = "veldra-forge-changes";
inline constexpr int kPatchChangesVersion = 1;

// The metadata text for a patch from image a (the source) to image b.
std::string patchChangesText(const ImageDiff& diff);

struct PatchChanges {
    enum class Found {
        None,     // the patch has no metadata
        Ours,     // `diff` holds the changes (sizesDiffer is left to the reader)
        Foreign,  // metadata of another kind
        Broken,   // a list of ours that cannot be read whole
    };
    Found found = Found::None;
    ImageDiff diff;
    std::string problem;  // for Foreign and Broken: one line that says what is wrong
};

// Reads metadata as patchChangesText writes it. Anything else, whatever its
// bytes, is reported as Foreign or Broken, never read in part.
PatchChanges readPatchChanges(std::string_view metadata);
