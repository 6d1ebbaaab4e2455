/*
 * Runs jobs on a whole image file: reading its facts, fixing its checksum and stripping its copier
 * header into a new file. planChecksumFix works on bytes alone and gives the changed field's
 * position, old and new bytes. fixChecksumFile reads the image under the writers' lock, plans the
 * fix and writes it through writeInPlace, optionally through a caller's `through` that can journal
 * the write. fixChecksumInHistory supplies one that makes the fix a step of the image's history.
 */
#include "rom/image_jobs.h"

#include "rom/files.h"
#include "rom/history/image_history.h"
#include "rom/history/image_write.h"
#include "rom/patch_jobs.h"
#include "rom/platform/path_text.h"
#include "rom/rom_image.h"

namespace fs = std::filesystem;

Result<ImageFacts> readImageFacts(const fs::path& path)
{
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return Result<ImageFacts>::failure(bytes.error());
    return describeImage(*bytes);
}

Result<ChecksumFix> planChecksumFix(std::span<const std::uint8_t> bytes, const std::string& name)
{
    const ImageFacts facts = describeImage(bytes);
    if (!facts.identityOk || !facts.header)
        return Result<ChecksumFix>::failure("cannot fix the checksum of " + name + ": it is not a Veldra Saga ROM");
    // The checksum as read, the one computed, and written false; an empty after tells
    // fixChecksumFile that nothing needs writing.
    ChecksumFix fix{{facts.header->checksum, facts.computedChecksum, false}, facts.copierHeader, 0, {}, {}};
    if (facts.checksumOk)
        return fix;
    const auto fields = checksumFieldBytes(facts.computedChecksum);
    // imageStart moves the position past a copier header when there is one; before holds as many
    // bytes, read there, as the new fields.
    fix.position = std::uint32_t(facts.imageStart() + kComplementPosition);
    fix.before.assign(bytes.begin() + fix.position, bytes.begin() + fix.position + fields.size());
    fix.after.assign(fields.begin(), fields.end());
    return fix;
}

Result<ChecksumFixed> fixChecksumFile(const fs::path& path, const ChecksumWrite& through)
{
    using R = Result<ChecksumFixed>;
    // the whole image is read, judged and written in one open under the
    // writers' lock; its identity is judged by the facts, with or without a
    // copier header
    const RomImage image(path, IdentityCheck::Skipped);
    const auto file = image.openForWriting();
    if (!file)
        return R::failure(file.error());
    // The size is checked before the whole file is read into memory.
    if (file->size() > kMaxInputSize)
        return R::failure("cannot fix the checksum of " + path.string() + ": it is larger than "
                          + std::to_string(kMaxInputSize >> 20) + " MiB, far larger than the game's image");
    const auto bytes = file->read(0, static_cast<std::size_t>(file->size()));
    if (!bytes)
        return R::failure(bytes.error());
    const auto plan = planChecksumFix(*bytes, pathToUtf8(path));
    if (!plan)
        return R::failure(plan.error());
    ChecksumFixed fixed = plan->checksum;
    if (plan->after.empty())
        return fixed;
    const Bytes& before = plan->before;
    const Bytes& after = plan->after;
    const std::uint32_t position = plan->position;
    const HistoryPlace place = HistoryPlace::of(file->path());
    const auto writeFields = [&](const BeforeWrite& journal) -> Status {
        const ExpectedWrite run{nullptr, 0, before, after, position};
        // The one run goes with the journal callback and the bytes read above.
        const CheckedWrite written = writeInPlace(*file, place, {{&run, 1}, journal, {}, *bytes});
        return written ? success() : Status::failure(written.message);
    };
    // With `through`, nothing is written unless it calls writeFields; without one, the write has
    // no journal callback.
    const Status done = through ? through(plan->headered, before, after, writeFields) : writeFields({});
    if (!done)
        return R::failure(done.error());
    fixed.written = true;
    return fixed;
}

Result<ChecksumFixed> fixChecksumInHistory(const fs::path& path, ImageHistory& history, const std::string& source)
{
    const RomImage image(path);
    return fixChecksumFile(path, [&](bool headered, const Bytes& before, const Bytes& after,
                                     const std::function<Status(const BeforeWrite&)>& write) {
        // A headered image is written with no history step.
        if (headered)
            return write({});
        // The fix is a step of the checksum record, labelled "checksum", never merged with the
        // save before it.
        return history.step(image, {{&checksumRecord(), 0, before, after}}, {"checksum", source, false}, write);
    });
}

Status stripHeaderFile(const fs::path& image, const fs::path& output, Existing existing)
{
    const auto bytes = readWholeFile(image);
    if (!bytes)
        return Status::failure(bytes.error());
    // An image without a header fails either way; the message tells whether it is the game's.
    if (!hasCopierHeader(*bytes)) {
        if (isGameImage(*bytes))
            return Status::failure(pathToUtf8(image) + " has no copier header: there is nothing to strip");
        return Status::failure(pathToUtf8(image) + " is not a Veldra Saga ROM");
    }
    if (Status separate = requireSeparateOutput(output, {image}); !separate)
        return separate;
    // The new file is the image without its first kCopierHeaderSize bytes.
    const std::span<const std::uint8_t> rest = std::span(*bytes).subspan(kCopierHeaderSize);
    return writeNewFile(output, rest, existing);
}
