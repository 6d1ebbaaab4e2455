/*
 * Compares the loaded image field by field with another image file, or with the loaded image after
 * a patch is applied, and writes chosen field values from the other side back. compareWith decides
 * what the other file is and keeps what refresh needs. refresh reads both images again, and
 * listDifferences turns the diff into m_rows and list texts kept index for index, grouped under
 * bold heading rows per table. The buttons act on m_rows by selected index. Take Value writes
 * through the shared history notifier, whose changed signal runs refresh again.
 */
#include "editors/compare/compare_window.h"

#include "editors/common/counted.h"
#include "editors/common/editor_host.h"
#include "editors/common/entry_opener.h"
#include "editors/common/labels.h"
#include "editors/common/platform.h"
#include "editors/common/history_notifier.h"
#include "rom/change_text.h"
#include "rom/entry_names.h"
#include "rom/history/checked_write.h"
#include "rom/files.h"
#include "rom/identity.h"
#include "rom/image_facts.h"
#include "rom/image_diff.h"
#include "rom/image_facts_text.h"
#include "rom/patch_jobs.h"
#include "rom/record_io.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Separator between the parts of a row's text: a middle dot with a space on each side.
const QString kDot = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The entry as its window's list shows it, from the label set in use.
class EntryTexts {
public:
    // Labels are fetched once per table for each EntryTexts object and cached by the table's
    // address. An index outside the cached list falls back to entryListText.
    QString text(const Table& table, int index)
    {
        auto found = m_lists.find(&table);
        if (found == m_lists.end())
            found = m_lists.emplace(&table, entryLabels(table)).first;
        if (index >= 0 && index < found->second.size())
            return found->second[index];
        return qs(entryListText(table, index));
    }

private:
    std::map<const Table*, QStringList> m_lists;
};

}  // namespace

CompareWindow::CompareWindow(EditorHost& host) : QWidget(nullptr, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("Compare"));
    setWindowTitle(QStringLiteral("Compare"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_files = new QLabel(this);
    m_files->setObjectName(QStringLiteral("Files"));
    m_files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_files->setWordWrap(true);
    layout->addWidget(m_files);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CompareList"));
    m_list->setAccessibleName(QStringLiteral("Differences"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    // Each button gets its object name, tooltip and click handler, and is returned so
    // enableButtons can switch it later.
    auto addButton = [this, buttons](const char* name, const QString& text, const QString& tip, void (CompareWindow::*handler)()) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tip);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    m_previous = addButton("PreviousDifference", QStringLiteral("&Previous"), QStringLiteral("The difference above (Alt+P)"),
                           &CompareWindow::PreviousDifference_Click);
    m_next = addButton("NextDifference", QStringLiteral("&Next"), QStringLiteral("The difference below (Alt+N)"),
                       &CompareWindow::NextDifference_Click);
    buttons->addStretch(1);
    m_take = addButton("TakeValue", QStringLiteral("&Take Value"),
                       QStringLiteral("Writes the other image's value of the selected fields into the image being edited"),
                       &CompareWindow::TakeValue_Click);
    m_open = addButton("OpenEntry", QStringLiteral("&Open Entry"), QStringLiteral("Opens the entry's editor on it"),
                       &CompareWindow::OpenEntry_Click);
    layout->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("bar"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    resize(720, 420);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CompareWindow::enableButtons);
    // Activating a row (a double click or Enter) opens its entry, as the Open Entry button does.
    connect(m_list, &QListWidget::itemActivated, this, &CompareWindow::OpenEntry_Click);
    // a save, an undo or a redo anywhere changes what differs
    connect(&m_host.historyNotifier(), &HistoryNotifier::changed, this, &CompareWindow::refresh);
    // another image loaded is compared from then on (a patch applied to it anew)
    connect(&m_host, &EditorHost::imageAccepted, this, [this] {
        // Clearing the patched bytes makes readOther apply the patch again to the newly accepted
        // image.
        m_patched.clear();
        refresh();
    });
    enableButtons();
}

bool CompareWindow::compareWith(const QString& other)
{
    const QString name = QFileInfo(other).fileName();
    const auto file = readWholeFile(other.toStdString());
    // A file counts as a patch by its extension or its contents, and is applied to the loaded
    // image as it reads now. Failing to read either file or to apply the patch shows a message and
    // returns before m_other changes, so the previous comparison stays.
    if (patchFormatFromExtension(other.toStdString()) || (file && patchFormatOf(*file))) {
        const auto loaded = RomImage(m_host.romPath().toStdString()).readAll();
        const auto patched = !file ? Result<Bytes>::failure(file.error())
                             : !loaded ? Result<Bytes>::failure(loaded.error())
                                       : patchedImage(*loaded, *file);
        if (!patched) {
            m_host.platform().showMessage(
                this, QStringLiteral("%1 cannot be applied to this image: %2. Nothing was compared.").arg(name, qs(patched.error())));
            return false;
        }
        m_otherHeadered = false;
        // The patch bytes are kept so readOther can apply them again; m_patched holds the result
        // until another image is accepted.
        m_patch = *file;
        m_patched = *patched;
    } else {
        const auto identity = readIdentityValue(other.toStdString());
        // the game behind a 512-byte copier header, as File > Load recognises
        // it: compared without the header
        const bool headered = identity && !isGameIdentity(*identity) && file && hasCopierHeader(*file);
        // An identity that cannot be read is refused with its error in brackets. One that reads
        // but is not the game's is refused plainly, unless the file has a copier header.
        if (!headered && (!identity || !isGameIdentity(*identity))) {
            const QString why = identity ? QString() : QStringLiteral(" (%1)").arg(qs(identity.error()));
            m_host.platform().showMessage(
                this, QStringLiteral("%1 is not a Veldra Saga ROM%2; nothing was compared.").arg(name, why));
            return false;
        }
        m_otherHeadered = headered;
        m_patch.clear();
        m_patched.clear();
    }
    // The list and rows are cleared before refresh, so listDifferences finds no selection to carry
    // over from the previous file.
    m_other = QFileInfo(other).absoluteFilePath();
    m_list->clear();
    m_rows.clear();
    refresh();
    return true;
}

bool CompareWindow::event(QEvent* event)
{
    // another program (or Fix Checksum) may have changed either file meanwhile
    if (event->type() == QEvent::WindowActivate && !m_other.isEmpty())
        refresh();
    return QWidget::event(event);
}

void CompareWindow::refresh()
{
    // Nothing is compared before compareWith has accepted a file.
    if (m_other.isEmpty())
        return;
    const QString loaded = m_host.romPath();
    m_files->setText(isPatch() ? QStringLiteral("This image: %1\nOther image: this image with the patch %2 applied")
                                     .arg(loaded, m_other)
                               : QStringLiteral("This image: %1\nOther image: %2").arg(loaded, m_other));
    auto a = RomImage(loaded.toStdString()).readAll();
    auto b = a ? readOther(*a) : Result<Bytes>::failure(a.error());
    // Either read failing clears the bytes, rows and list together, so no row points into stale
    // bytes and every button but none is disabled.
    if (!a || !b) {
        m_loaded.clear();
        m_otherBytes.clear();
        m_rows.clear();
        m_list->clear();
        m_status->setText(QStringLiteral("Not compared: ") + qs(!a ? a.error() : b.error()));
        enableButtons();
        return;
    }
    m_loaded = std::move(*a);
    m_otherBytes = std::move(*b);
    listDifferences();
}

Result<Bytes> CompareWindow::readOther(const Bytes& loaded)
{
    // The patched image is reused while m_patched is set, so a value taken from it stays equal
    // afterwards and its row disappears.
    if (isPatch()) {
        // the image the patch made stays as it was made, so that the values
        // taken from it leave the list; another image loaded is patched anew
        if (m_patched.empty()) {
            const auto patched = patchedImage(loaded, m_patch);
            if (!patched)
                return Result<Bytes>::failure(QFileInfo(m_other).fileName().toStdString()
                                              + " cannot be applied to this image: " + patched.error());
            m_patched = *patched;
        }
        return m_patched;
    }
    // A plain image is read as a RomImage. A headered one is read whole, checked for the header
    // again, and has its first kCopierHeaderSize bytes dropped.
    if (!m_otherHeadered)
        return RomImage(m_other.toStdString()).readAll();
    auto b = readWholeFile(m_other.toStdString());
    if (b && !hasCopierHeader(*b))
        return Result<Bytes>::failure(m_other.toStdString() + " no longer holds the game behind a copier header");
    if (b)
        b.value().erase(b.value().begin(), b.value().begin() + std::ptrdiff_t(kCopierHeaderSize));
    return b;
}

QString CompareWindow::otherName() const
{
    const QString name = QFileInfo(m_other).fileName();
    return isPatch() ? QStringLiteral("the patched image (%1)").arg(name) : name;
}

void CompareWindow::listDifferences()
{
    // the row selected (or current) before is selected again where it is still listed
    const int current = m_list->currentRow();
    std::vector<Row> kept;
    for (int row : selectedRows())
        kept.push_back(m_rows[std::size_t(row)]);
    const std::optional<Row> currentRow =
        current >= 0 && std::size_t(current) < m_rows.size() ? std::optional<Row>(m_rows[std::size_t(current)]) : std::nullopt;

    const ImageDiff diff = diffImages(m_loaded, m_otherBytes);
    EntryTexts entries;
    std::vector<Row> rows;
    QStringList texts;
    // The size row, when present, always comes first and is not counted in `differences`.
    if (diff.sizesDiffer) {
        rows.push_back({Row::Kind::Size});
        texts << QStringLiteral("File size: %1 -> %2 bytes").arg(m_loaded.size()).arg(m_otherBytes.size());
    }
    int differences = 0;
    // Within each table, field rows come first, then unshown bytes, then missing entries. The
    // heading is inserted at headingAt only if the table added rows, with their count: a table
    // with three field rows and one missing run gets "Title (4)" above them.
    for (const KeyedTable& table : keyedTables()) {
        const QString title = qs(tableCaption(*table.table));
        const std::size_t headingAt = rows.size();
        auto entryOf = [&](int index) { return title + kDot + entries.text(*table.table, index) + kDot; };
        for (std::size_t i = 0; i < diff.fields.size(); ++i) {
            const FieldDifference& d = diff.fields[i];
            if (d.table != &table)
                continue;
            // Field differences that listsDifference rejects get no row and are not counted.
            if (!listsDifference(diff, d))
                continue;
            rows.push_back({Row::Kind::Field, &table, d.index, d.field});
            texts << entryOf(d.index) + qs(changeLine(FieldChange{d.field, d.a, d.b, d.labelA, d.labelB}, ValueStyle::Compare));
        }
        for (const UnshownDifference& d : diff.unshown) {
            if (d.table != &table)
                continue;
            rows.push_back({Row::Kind::Unshown, &table, d.index});
            texts << entryOf(d.index) + QStringLiteral("bytes differ that no field shows: ") + qs(byteRunText(d.bytes));
        }
        for (const MissingEntries& m : diff.missing) {
            if (m.table != &table)
                continue;
            rows.push_back({Row::Kind::Missing, &table, m.first});
            // A run from 5 to 5 reads "entry 5"; one from 5 to 7 reads "entries 5..7".
            const QString which = m.first == m.last ? QStringLiteral("entry %1").arg(m.first)
                                                    : QStringLiteral("entries %1..%2").arg(m.first).arg(m.last);
            texts << title + kDot + which + kDot
                         + (m.onlyInA ? QStringLiteral("only in this image: ") : QStringLiteral("only in the other image: "))
                         + qs(byteRunText(m.bytes));
        }
        if (rows.size() > headingAt) {
            const int count = int(rows.size() - headingAt);
            differences += count;
            rows.insert(rows.begin() + std::ptrdiff_t(headingAt), Row{Row::Kind::Heading, &table});
            texts.insert(qsizetype(headingAt), QStringLiteral("%1 (%2)").arg(title).arg(count));
        }
    }
    // Bytes outside every table get one heading and one row per run. These rows carry no table, so
    // Take Value and Open Entry ignore them.
    if (!diff.outside.empty()) {
        rows.push_back({Row::Kind::Heading});
        texts << QStringLiteral("Outside all tables (%1)").arg(diff.outside.size());
        for (const ByteRun& run : diff.outside) {
            rows.push_back({Row::Kind::Outside});
            texts << QStringLiteral("Outside all tables") + kDot + qs(byteRunText(run));
        }
        differences += int(diff.outside.size());
    }

    m_rows = std::move(rows);
    {
        // Signals are blocked while the list is rebuilt, so enableButtons does not run against a
        // half-filled list; it is called once at the end.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        m_list->addItems(texts);
        QFont bold = m_list->font();
        bold.setBold(true);
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].kind != Row::Kind::Heading)
                continue;
            QListWidgetItem* item = m_list->item(int(i));
            // Heading rows are only enabled, not selectable, so Take Value never sees one selected
            // from a click.
            item->setFlags(Qt::ItemIsEnabled);
            item->setFont(bold);
        }
        int again = -1;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (currentRow && row.sameAs(*currentRow))
                again = int(i);
            if (std::any_of(kept.begin(), kept.end(), [&row](const Row& k) { return row.sameAs(k); }))
                m_list->item(int(i))->setSelected(true);
        }
        // If the old current row is no longer listed, the same position is kept, clamped to the
        // last row: current 12 with 8 rows becomes 7. NoUpdate sets the current row without
        // touching the selection restored above.
        if (again < 0 && current >= 0 && !m_rows.empty())
            again = std::min<int>(current, int(m_rows.size()) - 1);
        if (again >= 0)
            m_list->setCurrentRow(again, QItemSelectionModel::NoUpdate);
    }
    const QString other = otherName();
    const QString header = m_otherHeadered ? QStringLiteral(" %1 has a 512-byte copier header; it is compared without it.")
                                                 .arg(QFileInfo(m_other).fileName())
                                           : QString();
    // With no counted rows but differing sizes, the count text is shown rather than "No
    // differences".
    m_status->setText((differences == 0 && !diff.sizesDiffer
                           ? QStringLiteral("No differences: this image and %1 hold the same bytes.").arg(other)
                           : QStringLiteral("%1 between this image and %2.").arg(counted(differences, "difference"), other))
                      + header);
    enableButtons();
}

std::vector<int> CompareWindow::selectedRows() const
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CompareWindow::enableButtons()
{
    bool fields = false;
    bool entry = false;
    for (int row : selectedRows()) {
        // Guards against a selection that is longer than m_rows.
        if (std::size_t(row) >= m_rows.size())
            continue;
        // Only Field rows enable Take Value. Any selected row with a table, whether a field,
        // unshown bytes or missing entries, enables Open Entry.
        fields = fields || m_rows[std::size_t(row)].kind == Row::Kind::Field;
        entry = entry || m_rows[std::size_t(row)].table != nullptr;
    }
    m_take->setEnabled(fields);
    m_open->setEnabled(entry);
    // Previous and Next stay enabled while any row exists, even one that is only a heading;
    // stepToDifference then reports that there is nothing to step to.
    m_previous->setEnabled(!m_rows.empty());
    m_next->setEnabled(!m_rows.empty());
}

void CompareWindow::NextDifference_Click() { stepToDifference(1); }

void CompareWindow::PreviousDifference_Click() { stepToDifference(-1); }

void CompareWindow::stepToDifference(int direction)
{
    // with no difference selected, Next starts at the top and Previous at the bottom
    int row = m_list->currentRow();
    // An unselected current row counts as no position, so the search starts before the first row
    // or after the last; Next from -1 lands on the first row that is not a heading.
    if (row < 0 || !m_list->item(row)->isSelected())
        row = direction > 0 ? -1 : int(m_rows.size());
    for (int i = row + direction; i >= 0 && i < int(m_rows.size()); i += direction) {
        if (m_rows[std::size_t(i)].kind == Row::Kind::Heading)
            continue;
        m_list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
        m_list->scrollToItem(m_list->item(i));
        return;
    }
    // A start outside the rows means no difference was selected, so none exists in the list at
    // all.
    if (row < 0 || row >= int(m_rows.size()))
        m_status->setText(QStringLiteral("No differences to step to."));
    else
        m_status->setText(direction > 0 ? QStringLiteral("No difference below the one selected.")
                                        : QStringLiteral("No difference above the one selected."));
}

void CompareWindow::TakeValue_Click()
{
    // the fields chosen, entry by entry, in the list's order
    struct Taken {
        const KeyedTable* table;
        int index;
        std::vector<const KeyedField*> fields;
    };
    std::vector<Taken> taken;
    int skipped = 0;
    // Selected Field rows are grouped by table and entry in list order. Any other selected row,
    // headings aside, is counted as skipped for the status line.
    for (int r : selectedRows()) {
        const Row& row = m_rows[std::size_t(r)];
        if (row.kind != Row::Kind::Field) {
            skipped += row.kind == Row::Kind::Heading ? 0 : 1;
            continue;
        }
        auto at = std::find_if(taken.begin(), taken.end(),
                               [&row](const Taken& t) { return t.table == row.table && t.index == row.index; });
        if (at == taken.end())
            at = taken.insert(taken.end(), {row.table, row.index, {}});
        at->fields.push_back(row.field);
    }
    if (taken.empty()) {
        m_status->setText(QStringLiteral("Nothing was written: select the differing fields whose value to take."));
        return;
    }
    // each record as the compare read it, with the chosen fields' bytes (or bits) of the other image
    std::vector<ExpectedWrite> writes;
    QStringList labels;
    EntryTexts entries;
    int values = 0;
    for (const Taken& t : taken) {
        const Table& table = *t.table->table;
        // Both records come from the bytes the comparison read, not from disk now, and an entry
        // missing from either image is dropped. `expected` is what the checked write must still
        // find on disk, so a change made since the comparison makes the write fail.
        const auto ours = recordIn(m_loaded, table, t.index);
        const auto theirs = recordIn(m_otherBytes, table, t.index);
        if (!ours || !theirs)
            continue;
        Bytes expected(ours->begin(), ours->end());
        Bytes record = expected;
        for (const KeyedField* field : t.fields)
            copyFieldValue(*field, record, *theirs);
        values += int(t.fields.size());
        // When copying leaves the record unchanged, for example bits that already match, that
        // entry is not written, although its fields still count in `values`.
        if (record == expected)
            continue;
        labels << entries.text(table, t.index);
        writes.push_back({&table, t.index, std::move(expected), std::move(record)});
    }
    labels.removeDuplicates();
    // Nothing differed after all: the images are compared again and nothing is written.
    if (writes.empty()) {
        refresh();
        return;
    }
    const SaveRequest request{labels.join(QStringLiteral(", ")).toStdString(), "Compare", false};
    const RomImage image(m_host.romPath().toStdString());
    // the image's journal first, then the records, all or none (compares again)
    // every open editor showing a written record reads it again, or keeps its
    // unsaved edits and says so
    const CheckedWrite written = m_host.historyNotifier().saveBatch(image, writes, request, QStringLiteral("Take Value"));
    if (!written) {
        // changedOnDisk names the entry at written.which, whose record no longer held `expected`.
        // Any other failure shows the write's message. Both paths compare again.
        const QString why = written.changedOnDisk()
                                ? QStringLiteral("%1 was changed in the image since it was compared. Nothing was written; "
                                                 "the images are compared again.")
                                      .arg(qs(entryName(*writes[written.which].table, writes[written.which].index)))
                                : QStringLiteral("Nothing was written: %1").arg(qs(written.message));
        m_host.platform().showMessage(this, why);
        refresh();
        m_status->setText(why);
        return;
    }
    // For example, three fields from two entries read "Took 3 values of b.bin into 2 entries." The
    // list itself is refreshed by the notifier's changed signal.
    QString note = QStringLiteral("Took %1 %2 of %3 into %4 %5.")
                       .arg(values)
                       .arg(values == 1 ? QStringLiteral("value") : QStringLiteral("values"))
                       .arg(QFileInfo(m_other).fileName())
                       .arg(writes.size())
                       .arg(writes.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
    if (skipped > 0)
        note += QStringLiteral(" Rows of bytes rather than fields are not taken (%1 selected).").arg(skipped);
    m_status->setText(note);
}

void CompareWindow::OpenEntry_Click()
{
    const int current = m_list->currentRow();
    const std::vector<int> selected = selectedRows();
    // The current row is used if it is selected, otherwise the first selected row; no selection
    // gives -1.
    int r = std::find(selected.begin(), selected.end(), current) != selected.end() ? current
            : selected.empty()                                                     ? -1
                                                                                   : selected.front();
    // The row must carry a table and an entry index that is not negative, so outside runs and the
    // size row are refused with a hint.
    if (r < 0 || std::size_t(r) >= m_rows.size() || !m_rows[std::size_t(r)].table || m_rows[std::size_t(r)].index < 0) {
        m_status->setText(QStringLiteral("Select a difference of an entry to open it."));
        return;
    }
    const Row row = m_rows[std::size_t(r)];
    openEntry(m_host, this, *row.table->table, row.index);
}

// Built without a parent and deleted on close, so the window owns itself.
QWidget* createCompareWindow(EditorHost& host) { return new CompareWindow(host); }
