/*
 * Reads the three images of a merge whole and checks that they can be merged. It refuses, with a
 * message naming the files, when a file cannot be read, when a copier header is on some images but
 * not all, when requireGameImage rejects one, or when the sizes differ, checked in that order.
 */
#include "rom/merge_jobs.h"

#include "rom/files.h"
#include "rom/image_facts.h"
#include "rom/patch_jobs.h"
#include "rom/platform/path_text.h"

#include <array>

namespace fs = std::filesystem;

namespace {

// "a", "a and b"
std::string names(const std::vector<std::string>& list)
{
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i)
        text += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + list[i];
    return text;
}

}  // namespace

Result<MergeInputs> readMergeInputs(const fs::path& base, const fs::path& ours, const fs::path& theirs)
{
    using R = Result<MergeInputs>;
    MergeInputs inputs;
    // Pairing each path with the member it fills lets one loop read all three; the first read
    // error is returned as it stands.
    const std::array<std::pair<const fs::path*, Bytes*>, 3> files{
        {{&base, &inputs.base}, {&ours, &inputs.ours}, {&theirs, &inputs.theirs}}};
    for (const auto& [path, bytes] : files) {
        auto read = readWholeFile(*path);
        if (!read)
            return R::failure(read.error());
        *bytes = std::move(read.value());
    }
    std::vector<std::string> headered;
    std::vector<std::string> plain;
    for (const auto& [path, bytes] : files)
        (hasCopierHeader(*bytes) ? headered : plain).push_back(pathToUtf8(*path));
    // The header test runs before requireGameImage, so a mixed set gets this message; each verb
    // agrees with the number of names in its list.
    if (!headered.empty() && !plain.empty())
        return R::failure(names(headered) + (headered.size() == 1 ? " carries" : " carry")
                          + " a 512-byte copier header and " + names(plain) + (plain.size() == 1 ? " does" : " do")
                          + " not: write a copy without it (strip-header) first");
    for (const auto& [path, bytes] : files)
        if (Status game = requireGameImage(*bytes, *path); !game)
            return R::failure(game.error());
    if (inputs.ours.size() != inputs.base.size() || inputs.theirs.size() != inputs.base.size())
        return R::failure("the images differ in size (" + pathToUtf8(base) + " " + std::to_string(inputs.base.size())
                          + " bytes, " + pathToUtf8(ours) + " " + std::to_string(inputs.ours.size()) + ", "
                          + pathToUtf8(theirs) + " " + std::to_string(inputs.theirs.size())
                          + "): only images of one size merge");
    return inputs;
}
