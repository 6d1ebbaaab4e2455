#include "editors/common/history_notifier.h"

#include "rom/record_io.h"
#include "rom/tables.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// the name an undo or a redo of the windows is kept under in the journal
const std::string kWindowsSource = "Edit menu";

}  // namespace

void HistoryNotifier::open(const std::filesystem::path& image)
{
    m_history.open(image);
    emit changed();
}

void HistoryNotifier::reload()
{
    // each step is known by its time; the journal may have dropped steps from its front meanwhile
    std::vector<std::chrono::system_clock::time_point> times;
    for (const SaveEntry& entry : history().entries())
        times.push_back(entry.time);
    const std::size_t applied = history().applied();
    const std::uint64_t folded = m_history.folded();
    m_history.reload();

    const auto entries = history().entries();
    const std::size_t dropped = std::size_t(std::min<std::uint64_t>(m_history.folded() - folded, times.size()));
    std::size_t same = 0;  // the steps both readings hold alike, from the front
    while (dropped + same < times.size() && same < entries.size() && entries[same].time == times[dropped + same])
        ++same;
    const std::size_t appliedBefore = applied > dropped ? applied - dropped : 0;
    if (same == entries.size() && dropped + same == times.size() && history().applied() == applied)
        return;
    // what moved: the steps taken anew, and those an undo or redo crossed
    tellStepsSince(std::min({same, appliedBefore, history().applied()}), same);
    emit changed();
}

void HistoryNotifier::tellStepsSince(std::size_t first, std::size_t same)
{
    const auto entries = history().entries();
    if (m_history.image().empty())
        return;
    const RomImage image(m_history.image());
    std::vector<std::pair<const Table*, int>> told;
    // the newest step names the writer of a record that several steps changed
    for (std::size_t i = entries.size(); i-- > first;) {
        for (const SavedRecord& record : entries[i].records) {
            if (!record.table)  // a run of bytes no table names
                continue;
            const std::pair<const Table*, int> which{record.table, record.index};
            if (std::find(told.begin(), told.end(), which) != told.end())
                continue;
            told.push_back(which);
            // a step now undone was crossed by an undo, one in effect since `applied` by a redo
            const QString writer = i >= history().applied() ? QStringLiteral("Undo")
                                   : i < same              ? QStringLiteral("Redo")
                                                           : QString::fromStdString(entries[i].source);
            if (auto now = readRecord(image, *record.table, record.index))
                emit recordChanged({record.table, record.index, std::move(*now), writer, QString(), false});
        }
    }
}

void HistoryNotifier::clear()
{
    m_history.close();
    emit changed();
}

CheckedWrite HistoryNotifier::save(const RomImage& image, std::span<const ExpectedWrite> writes, const SaveRequest& request)
{
    // a window's own save: it is both the writer and the source
    return saveBatch(image, writes, request, QString::fromStdString(request.writer));
}

CheckedWrite HistoryNotifier::saveBatch(const RomImage& image, std::span<const ExpectedWrite> writes,
                                        const SaveRequest& request, const QString& writer, bool dropsEdits)
{
    const QString source = QString::fromStdString(request.writer);
    CheckedWrite written = m_history.save(image, writes, request);
    if (!written)
        return written;
    tell(writes, writer, source, dropsEdits);
    emit changed();
    return written;
}

void HistoryNotifier::tell(std::span<const ExpectedWrite> writes, const QString& writer, const QString& source, bool dropsEdits)
{
    // the checked write found `expected` on disk: a record written with the
    // same bytes did not change
    for (const ExpectedWrite& w : writes)
        if (w.expected != w.record)
            emit recordChanged({w.table, w.index, w.record, writer, source, dropsEdits});
}

Result<ChecksumFixed> HistoryNotifier::fixChecksum(const std::filesystem::path& image, const std::string& source)
{
    auto fixed = fixChecksumInHistory(image, m_history, source);
    emit changed();
    return fixed;
}

Result<const SaveEntry*> HistoryNotifier::undo(const RomImage& image) { return move(image, true); }

Result<const SaveEntry*> HistoryNotifier::redo(const RomImage& image) { return move(image, false); }

Result<const SaveEntry*> HistoryNotifier::move(const RomImage& image, bool undo)
{
    auto moved = undo ? m_history.undo(image, kWindowsSource) : m_history.redo(image, kWindowsSource);
    if (moved)
        for (const SavedRecord& record : (*moved)->records)
            emit recordChanged({record.table, record.index, undo ? record.before : record.after,
                                undo ? QStringLiteral("Undo Save") : QStringLiteral("Redo Save"), QString(), false});
    // a refused step may still have read the journal again: the menu follows it
    emit changed();
    return moved;
}

void HistoryNotifier::imageReplaced(const Bytes& before, const Bytes& after)
{
    for (const Table* table : tables::all()) {
        for (int i = 0; i < table->count; ++i) {
            const auto was = recordIn(before, *table, i);
            const auto now = recordIn(after, *table, i);
            if (!now || (was && std::equal(was->begin(), was->end(), now->begin())))
                continue;
            emit recordChanged({table, i, Bytes(now->begin(), now->end()), QStringLiteral("Restore"), QString(), false});
        }
    }
    emit changed();
}
