/*
 * Names places in the image for messages and routes every checked save into writeInPlace.
 * writeCheckedAll resolves the position of each record first, then opens the image for writing. It
 * works out the history folder unless the caller gave one, and passes the writes and the
 * before-write step on. writeChecked wraps one table record in the same path.
 */
#include "rom/history/checked_write.h"

#include "rom/history/data_folder.h"
#include "rom/history/image_write.h"
#include "rom/image_facts_text.h"

std::string entryName(const Table& table, int index)
{
    return "entry " + std::to_string(index) + " of the " + std::string(table.name) + " table";
}

Result<std::uint32_t> placeOf(const Table* table, int index, std::uint32_t position)
{
    return table ? recordPosition(*table, index) : Result<std::uint32_t>(position);
}

std::string placeName(const Table* table, int index, std::uint32_t position, std::size_t size)
{
    if (table)
        return entryName(*table, index);
    // The range is inclusive: size 256 from 0x1F0000 ends at 0x1F00FF, and size 0 names one byte.
    return "bytes " + hexWord(position, 6) + ".." + hexWord(position + (size ? size - 1 : 0), 6);
}

CheckedWrite writeChecked(const RomImage& image, const Table& table, int index, std::span<const std::uint8_t> expected,
                          std::span<const std::uint8_t> record)
{
    const ExpectedWrite write{&table, index, Bytes(expected.begin(), expected.end()), Bytes(record.begin(), record.end())};
    return writeCheckedAll(image, {&write, 1});
}

CheckedWrite writeCheckedAll(const RomImage& image, std::span<const ExpectedWrite> writes, const BeforeWrite& beforeWrite,
                             const HistoryPlace* place)
{
    // Every position is resolved before the image is opened. A failure reports the index of that
    // write, and nothing is opened or written.
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (const auto position = placeOf(writes[i].table, writes[i].index, writes[i].position); !position)
            return {CheckedWrite::Outcome::Failed, position.error(), {}, i};
    // one open holds the writers' lock from the first check to the last
    // write, so no other writer can change a record between the two
    const auto opened = image.openForWriting();
    if (!opened)
        return {CheckedWrite::Outcome::Failed, opened.error(), {}, 0};
    // A place given by the caller skips HistoryPlace::of, which searches the history folders and
    // may add to their records of image names.
    const HistoryPlace found = place ? HistoryPlace{} : HistoryPlace::of(opened->path());
    return writeInPlace(*opened, place ? *place : found, {writes, beforeWrite, {}, {}});
}
