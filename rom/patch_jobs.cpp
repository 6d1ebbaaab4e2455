/*
 * Runs the patch jobs on files: making a patch from two images, applying a patch to an image, and
 * describing a patch. Each job reads whole files, checks them, and only then writes its output
 * through writeNewFile, passing `existing` on. Every failure returns as a Result failure with a
 * message, and each message names the path or step it concerns.
 */
#include "rom/patch_jobs.h"

#include "rom/formats/byte_stretches.h"
#include "rom/image_diff.h"
#include "rom/image_facts.h"
#include "rom/platform/path_text.h"

#include <cstdio>

namespace fs = std::filesystem;

Status requireSeparateOutput(const fs::path& output, std::initializer_list<fs::path> inputs)
{
    // Each input is compared with the output through sameFile; the first match ends the check with
    // a message that names both paths.
    for (const fs::path& input : inputs)
        if (sameFile(output, input))
            return Status::failure("cannot write " + pathToUtf8(output) + ": it is the input " + pathToUtf8(input)
                                   + ", which is only read; choose another output");
    return success();
}

Status requireGameImage(std::span<const std::uint8_t> bytes, const fs::path& path)
{
    // The copier header is checked before the identity, so an image that has a header gets the
    // message telling the user to strip it, not the plain "not a ROM".
    if (hasCopierHeader(bytes))
        return Status::failure(pathToUtf8(path)
                               + " carries a 512-byte copier header: write a copy without it (strip-header) first");
    if (!isGameImage(bytes))
        return Status::failure(pathToUtf8(path) + " is not a Veldra Saga ROM");
    return success();
}

Result<PatchMade> createPatchFile(const fs::path& original, const fs::path& modified, const fs::path& output,
                                  PatchFormat format, Existing existing)
{
    using R = Result<PatchMade>;
    const auto source = readWholeFile(original);
    if (!source)
        return R::failure(source.error());
    const auto target = readWholeFile(modified);
    if (!target)
        return R::failure(target.error());
    // The original is checked before the modified image, and each message names its own path.
    for (const auto& [bytes, path] : {std::pair{&*source, &original}, std::pair{&*target, &modified}})
        if (Status game = requireGameImage(*bytes, *path); !game)
            return R::failure(game.error());
    if (Status separate = requireSeparateOutput(output, {original, modified}); !separate)
        return R::failure(separate.error());
    // IPS has no room for the list of changes
    const std::string changes = format == PatchFormat::Bps ? patchChangesText(diffImages(*source, *target)) : std::string();
    const auto patch = createPatch(format, *source, *target, changes);
    if (!patch)
        return R::failure("cannot make the patch: " + patch.error());
    if (Status written = writeNewFile(output, *patch, existing); !written)
        return R::failure(written.error());
    // changedRuns is counted afresh from the two images by differingStretches; it is not read from
    // the patch bytes.
    return PatchMade{patch->size(), differingStretches(*source, *target).size()};
}

Result<PatchApplied> applyPatchFile(const fs::path& image, const fs::path& patch, const fs::path& output,
                                    Existing existing)
{
    using R = Result<PatchApplied>;
    const auto source = readWholeFile(image);
    if (!source)
        return R::failure(source.error());
    const auto patchBytes = readWholeFile(patch);
    if (!patchBytes)
        return R::failure(patchBytes.error());
    if (Status separate = requireSeparateOutput(output, {image, patch}); !separate)
        return R::failure(separate.error());
    // patchedImage checks the result, not the input image.
    const auto result = patchedImage(*source, *patchBytes);
    if (!result)
        return R::failure("cannot apply " + pathToUtf8(patch) + ": " + result.error());
    if (Status written = writeNewFile(output, *result, existing); !written)
        return R::failure(written.error());
    return PatchApplied{result->size()};
}

Result<Bytes> patchedImage(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch)
{
    auto result = applyPatch(image, patch);
    // A failed apply passes through with its own error unchanged; only a result that applied but
    // is not an image of the game gets this message.
    if (result && !isGameImage(*result))
        return Result<Bytes>::failure("the result is not a Veldra Saga ROM (a patch for another game or for an image "
                                      "with a copier header?)");
    return result;
}

Result<PatchDescription> describePatchFile(const fs::path& patch)
{
    using R = Result<PatchDescription>;
    const auto bytes = readWholeFile(patch);
    if (!bytes)
        return R::failure(bytes.error());
    auto contents = readPatchContents(*bytes);
    if (!contents)
        return R::failure("cannot read " + pathToUtf8(patch) + ": " + contents.error());
    // A metadata list that is Foreign or Broken does not make the description fail; it travels in
    // `changes` with its problem text.
    PatchChanges changes = readPatchChanges(contents->metadata);
    return PatchDescription{std::move(contents.value()), std::move(changes)};
}
