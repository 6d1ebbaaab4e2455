#pragma once

#include "rom/image_merge.h"

#include <filesystem>

// The files of a merge: the one road the tool and the windows take from three
// paths to three images that can be merged.

struct MergeInputs {
    Bytes base;
    Bytes ours;
    Bytes theirs;
};

// The base and the two edited images read whole and checked: each must be an
// image of the game without copier header (a header on some of them only is
// named as such, since the merge would compare bytes 512 apart), and all three
// of one size.
Result<MergeInputs> readMergeInputs(const std::filesystem::path& base, const std::filesystem::path& ours,
                                    const std::filesystem::path& theirs);
