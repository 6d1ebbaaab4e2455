#include "editors/common/history_notifier.h"

#include "rom/record_io.h"
#include "rom/tables.h"

#include <algorithm>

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
    const std::size_t count = history().entries().size();
    const std::size_t applied = history().applied();
    m_history.reload();
    if (history().entries().size() != count || history().applied() != applied)
        emit changed();
}

void HistoryNotifier::clear()
{
    m_history.close();
    emit changed();
}

CheckedWrite HistoryNotifier::save(const RomImage& image, std::span<const ExpectedWrite> writes, const SaveRequest& request)
{
    const QString source = QString::fromStdString(request.writer);
    CheckedWrite written = m_history.save(image, writes, request);
    if (!written)
        return written;
    tell(writes, source, source, false);
    emit changed();
    return written;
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
