/*
 * Lists the saves of the image's journal, newest first, with each row's text built by
 * historyRowText. The window reads from the HistoryNotifier it is given. refresh rebuilds the
 * whole list from the notifier's undo stack whenever the notifier emits changed. Activating the
 * window asks the notifier to reload the journal. Saves past the applied count are marked undone,
 * applied saves the notifier no longer holds are marked as gone, and both kinds are greyed.
 */
#include "app/history_window.h"

#include "editors/common/history_notifier.h"
#include "rom/entry_names.h"
#include "rom/history/checked_write.h"
#include "rom/history/field_changes.h"

#include <QDateTime>
#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// A middle dot between two spaces separates the three parts of a row.
const QString kSeparator = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");

// Converts to milliseconds since the epoch and shows only the local time of day, without the date.
QString timeText(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// Joins the distinct table captions of the records with " + ", then the label, then one change
// description per record joined by commas. The label is the entry's own when set, otherwise "entry
// N" from the first record's index, and empty when there are no records.
QString historyRowText(const SaveEntry& entry)
{
    QStringList titles;
    QStringList changes;
    for (const SavedRecord& record : entry.records) {
        titles << QString::fromStdString(tableCaption(*record.table));
        changes << QString::fromStdString(describeChanges(*record.table, record.before, record.after));
    }
    // A save touching several records of one table names that table once, while the changes keep
    // one part per record.
    titles.removeDuplicates();
    const QString label = !entry.entryLabel.empty() ? QString::fromStdString(entry.entryLabel)
                          : entry.records.empty()    ? QString()
                                                     : QStringLiteral("entry %1").arg(entry.records.front().index);
    return titles.join(QStringLiteral(" + ")) + kSeparator + label + kSeparator + changes.join(QStringLiteral(", "));
}

HistoryWindow::HistoryWindow(HistoryNotifier& log) : QWidget(nullptr, Qt::Window), m_log(log)
{
    setObjectName(QStringLiteral("History"));
    setWindowTitle(QStringLiteral("History"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("HistoryList"));
    m_list->setAccessibleName(QStringLiteral("History"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(560, 300);
    connect(&m_log, &HistoryNotifier::changed, this, &HistoryWindow::refresh);
    refresh();
}

bool HistoryWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        m_log.reload();  // refreshes through changed() when the journal moved on
    return QWidget::event(event);
}

void HistoryWindow::refresh()
{
    m_list->clear();
    // entries is indexed oldest first and applied counts the saves in effect, so index i is undone
    // when i >= applied. For example, with 5 entries and applied 3, the rows for indexes 4 and 3
    // are undone.
    const auto entries = m_log.history().entries();
    const std::size_t applied = m_log.history().applied();
    // Counts down from the last index so the newest save becomes the top row; the i-- > 0 form
    // ends after index 0 without wrapping the unsigned index.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const SaveEntry& entry = entries[i];
        const bool undone = i >= applied;
        // a save in effect whose records another program (or a restore) overwrote since
        const bool gone = !undone && !m_log.held(i);
        auto* row = new QListWidgetItem(historyRowText(entry)
                                            + (undone ? QStringLiteral(" (undone)")
                                               : gone ? QStringLiteral(" (no longer in the image)")
                                                      : QString()),
                                        m_list);
        QStringList where;
        for (const SavedRecord& record : entry.records)
            where << QString::fromStdString(entryName(*record.table, record.index));
        // The tooltip adds what the row leaves out: the source of the save, its time, and the name
        // of each record it touched.
        row->setToolTip(QStringLiteral("Saved by %1 at %2: %3")
                            .arg(QString::fromStdString(entry.source), timeText(entry.time), where.join(QStringLiteral(", "))));
        if (undone || gone)
            row->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    }
}
