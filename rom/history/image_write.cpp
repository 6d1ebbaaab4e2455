#include "rom/history/image_write.h"

#include "rom/files.h"
#include "rom/history/image_state.h"
#include "rom/history/record_store.h"
#include "rom/history/restore_points.h"
#include "rom/platform/path_text.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

// Adds (sign +1) or takes away (-1) the hash shares of the image's blocks as they are now.
bool shareOfBlocks(const RomImage::Writer& file, const std::set<std::size_t>& blocks, std::uint64_t& hash, int sign)
{
    for (const std::size_t block : blocks) {
        const std::uint64_t at = block * kImageBlock;
        const auto bytes = file.read(static_cast<std::uint32_t>(at), static_cast<std::size_t>(std::min<std::uint64_t>(kImageBlock, file.size() - at)));
        if (!bytes)
            return false;
        const std::uint64_t share = imageBlockShare(*bytes, block);
        hash = sign > 0 ? hash + share : hash - share;
    }
    return true;
}

// The image's blocks the runs touch.
std::set<std::size_t> blocksOf(std::span<const ExpectedWrite> runs)
{
    std::set<std::size_t> blocks;
    for (const ExpectedWrite& w : runs) {
        const auto position = placeOf(w.table, w.index, w.position);
        if (!position)
            continue;
        const std::size_t end = std::size_t(*position) + std::max(w.record.size(), w.expected.size());
        for (std::size_t at = *position; at < end; at = (at / kImageBlock + 1) * kImageBlock)
            blocks.insert(at / kImageBlock);
    }
    return blocks;
}

}  // namespace

CheckedWrite writeInPlace(const RomImage::Writer& file, const HistoryPlace& place, const InPlaceWrite& write)
{
    // with the history kept: the state the writes leave is recorded, worked
    // out from the state before and the blocks they touch
    const bool tracked = place.kept() && file.size() <= kMaxInputSize;
    ImageState state;
    const std::set<std::size_t> blocks = tracked ? blocksOf(write.runs) : std::set<std::size_t>();
    std::optional<std::string> refused;  // the step before the journal entry that refused, in its own words
    const auto refuse = [&](Status why) {
        refused = why.error();
        return why;
    };
    const BeforeWrite steps = [&]() -> Status {
        std::span<const std::uint8_t> whole = write.whole;
        Bytes read;
        const auto readWhole = [&]() -> Status {
            auto bytes = file.read(0, static_cast<std::size_t>(file.size()));
            if (!bytes)
                return Status::failure(bytes.error());
            read = std::move(bytes.value());
            whole = read;
            return success();
        };
        bool asLeft = false;
        if (tracked) {
            const auto mark = readImageMark(*place.folder);
            const std::int64_t time = imageWriteTime(file.path());
            // the size and last write time recorded: taken as left without reading it whole
            const bool unchanged = whole.empty() && mark && time != 0 && mark->writeTime == time && mark->state.size == file.size();
            if (unchanged) {
                state = mark->state;
            } else {
                if (whole.empty())
                    if (Status done = readWhole(); !done)
                        return refuse(done);
                state = imageStateOf(whole);
            }
            asLeft = unchanged || (mark && mark->state == state);
            // the point needs the image's bytes only when it is kept: as left, when there is none yet
            if (whole.empty() && !hasRestorePoint(place))
                if (Status done = readWhole(); !done)
                    return refuse(done);
        }
        if (Status kept = keepRestorePointBeforeWrite(file, place, whole, asLeft); !kept)
            return refuse(kept);
        if (tracked && !shareOfBlocks(file, blocks, state.hash, -1))
            return refuse(Status::failure("cannot read " + pathToUtf8(file.path())));
        return write.beforeWrite ? write.beforeWrite() : success();
    };
    OpenImageStore store(file);
    CheckedWrite written = writeRunsChecked(store, write.runs, steps);
    if (!written) {
        if (refused)
            written.message = *refused;
        return written;
    }
    if (write.afterWrite)
        if (Status done = write.afterWrite(); !done)
            return {CheckedWrite::Outcome::Failed, done.error(), {}, 0};
    if (tracked && shareOfBlocks(file, blocks, state.hash, +1))
        recordImageState(*place.folder, file.path(), state);
    return written;
}
