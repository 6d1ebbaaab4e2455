/*
 * A top-level window for choosing one keyed table and editing all of its entries in a sortable,
 * filterable grid, with GridModel behind a proxy. Typed, pasted and copied text moves between the
 * view, the clipboard and setCellText, with view positions mapped to source rows through the
 * proxy. Nothing reaches the image until Save lists the changes, asks, and writes them as one
 * batch that is checked against the bytes the grid read. The window also follows the host: history
 * notifications and a reloaded image refresh the rows without edits, and switching tables, loading
 * another image or closing asks before unsaved edits are dropped.
 */
#include "editors/grid/grid_window.h"

#include "editors/common/combo_accessible.h"
#include "editors/common/counted.h"
#include "editors/common/editor_host.h"
#include "editors/common/entry_opener.h"
#include "editors/common/list_filter.h"
#include "editors/common/platform.h"
#include "editors/common/history_notifier.h"
#include "editors/common/status_line.h"
#include "editors/grid/grid_model.h"
#include "editors/grid/grid_view.h"
#include "rom/change_text.h"
#include "rom/entry_names.h"
#include "rom/files.h"
#include "rom/history/checked_write.h"
#include "rom/table_blocks.h"

#include <QAccessible>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <set>

namespace {

// Key of the table chosen when the window opens.
const char* const kFirstTable = "enemy-stats";

QString caption(const Table& table) { return QString::fromStdString(tableCaption(table)); }

// the rows of tab-separated text as a spreadsheet copies them: a final line
// break ends the last row, CR LF counts as one
std::vector<QStringList> tabRows(QString text)
{
    // CR LF first and then a lone CR, so "1\t2\r\n3\t4\r\n" becomes two rows, ["1","2"] and
    // ["3","4"].
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one final line break is dropped: "a\n\n" still gives a second row holding one empty
    // cell, which paste counts as a blank.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    std::vector<QStringList> rows;
    // Empty text gives no rows, rather than one row with one empty cell.
    if (text.isEmpty())
        return rows;
    for (const QString& line : text.split(QLatin1Char('\n')))
        rows.push_back(line.split(QLatin1Char('\t')));
    return rows;
}

}  // namespace

GridWindow::GridWindow(EditorHost& host) : QWidget(nullptr, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("Grid"));
    setWindowTitle(QStringLiteral("Table Grid[*]"));
    setAttribute(Qt::WA_DeleteOnClose);

    announceComboCaptions();
    m_tables = new QComboBox(this);
    m_tables->setObjectName(QStringLiteral("GridTable"));
    m_tables->setAccessibleName(QStringLiteral("Table"));
    // Each item carries its table's key as data, which readTable looks up.
    for (const KeyedTable& table : keyedTables())
        m_tables->addItem(caption(*table.table), QString::fromLatin1(table.key().data(), qsizetype(table.key().size())));
    // Set before currentIndexChanged is connected, so this choice does not go through
    // GridTable_Click; readTable reads it at the end of the constructor.
    m_tables->setCurrentIndex(m_tables->findData(QString::fromLatin1(kFirstTable)));
    auto* tableLabel = new QLabel(QStringLiteral("&Table:"), this);
    tableLabel->setBuddy(m_tables);
    m_filter = new ListFilter(this);

    m_model = new GridModel(this);
    m_proxy = new GridProxy(this);
    m_proxy->setSourceModel(m_model);
    // edits do not move rows under the cursor: a sort is made by a header click
    m_proxy->setDynamicSortFilter(false);
    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("GridView"));
    m_view->setModel(m_proxy);
    // Text the delegate reports as typed goes to applyTyped, which spreads it over the selected
    // cells of the column.
    auto* delegate = new GridDelegate(*m_model, m_view);
    m_view->setItemDelegate(delegate);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setSortingEnabled(true);
    // Column 0 sorts by row number, so the grid opens in table order.
    m_view->sortByColumn(0, Qt::AscendingOrder);
    m_view->setWordWrap(false);
    // rows of one height, and column widths measured on a sample of rows:
    // 256 rows of two dozen fields open at once
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are six pixels taller than a line of the font.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // Column widths are measured on 48 rows rather than on every row.
    m_view->horizontalHeader()->setResizeContentsPrecision(48);

    m_bar = new StatusLine(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_revert = new QPushButton(QStringLiteral("&Revert"), this);
    m_revert->setObjectName(QStringLiteral("GridRevert"));
    m_revert->setToolTip(QStringLiteral("Drops every edit not saved yet"));
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("GridSave"));
    m_openEntry = new QPushButton(QStringLiteral("&Open Entry"), this);
    m_openEntry->setObjectName(QStringLiteral("GridOpenEntry"));
    m_openEntry->setToolTip(QStringLiteral("Opens the editor of the selected cell's entry on it"));

    auto* top = new QHBoxLayout;
    top->addWidget(tableLabel);
    top->addWidget(m_tables);
    top->addStretch(1);
    top->addWidget(m_filter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_bar, 1);
    bottom->addWidget(m_openEntry);
    bottom->addWidget(m_revert);
    bottom->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);
    resize(960, 560);

    connect(m_tables, &QComboBox::currentIndexChanged, this, &GridWindow::GridTable_Click);
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &GridProxy::setFilterText);
    connect(m_save, &QPushButton::clicked, this, &GridWindow::GridSave_Click);
    connect(m_revert, &QPushButton::clicked, this, &GridWindow::GridRevert_Click);
    connect(m_openEntry, &QPushButton::clicked, this, &GridWindow::GridOpenEntry_Click);
    // Each image the host accepts reaches followImage, which reads the table again or refreshes
    // its rows.
    connect(&host, &EditorHost::imageAccepted, this, &GridWindow::followImage);
    connect(delegate, &GridDelegate::typed, this, &GridWindow::applyTyped);
    connect(m_view, &GridView::pasteRequested, this, &GridWindow::paste);
    connect(m_view, &GridView::copyRequested, this, &GridWindow::copy);
    connect(m_model, &GridModel::editsChanged, this, &GridWindow::showEditState);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &GridWindow::showCurrentCell);
    // the grid follows every write to its table: a window's save, an undo, a
    // redo, a restore; a row with edits keeps them and says so
    connect(&host.historyNotifier(), &HistoryNotifier::recordChanged, this, [this](const RecordChangeEvent& change) {
        // Writes to other tables, or any write before a table is loaded, are ignored.
        if (!m_model->table() || m_model->table()->table != change.table)
            return;
        // Only a write from another source that hits a row with edits, and differs from what the
        // grid read, is reported; the grid's own Save is told apart by its source name.
        if (change.source != objectName() && m_model->rowHasEdits(change.index) && m_model->readRecord(change.index) != change.bytes)
            setStatus(QStringLiteral("%1 changed %2 in the image; your unsaved edits of it are kept (Save will offer "
                                     "to read it again).")
                          .arg(change.writer, m_model->entryName(change.index)));
        // Rows without edits show the new bytes; rows with edits keep their read bytes, so that
        // their Save finds the change on disk.
        m_model->recordWritten(change.index, change.bytes);
    });
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &GridWindow::GridSave_Click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this, [this] {
        if (mayDropEdits(QStringLiteral("Closing the grid"))) {
            // Marks the close as asked, so closeEvent does not ask a second time.
            m_closeAsked = true;
            close();
        }
    });
    // Reads the table chosen above from the host's current image.
    readTable();
}

void GridWindow::setStatus(const QString& text) { m_bar->setText(text); }

void GridWindow::announceRefusal(const QString& text)
{
    // A refusal is also raised as an accessibility alert on the status line, so a screen reader
    // hears the reason at once.
    setStatus(text);
    // a refused cell shows red: the reader is told the reason at once
    QAccessibleEvent alert(m_bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void GridWindow::readTable()
{
    // A key with no keyed table leaves the grid as it is.
    const KeyedTable* table = findKeyedTable(m_tables->currentData().toString().toStdString());
    if (!table)
        return;
    // Remembered so that a refused switch can put the combo back.
    m_shownTable = m_tables->currentIndex();
    // the table is announced by the caption of the table it shows
    m_view->setAccessibleName(caption(*table->table));
    // The path read from, which followImage compares with the next accepted image.
    m_readFrom = m_host.romPath();
    // A failed load still resets the model, so the grid then lists the entries with empty cells.
    const Status read = m_model->load(*table, RomImage(m_readFrom.toStdString()));
    m_view->resizeColumnsToContents();
    if (!read) {
        setStatus(QStringLiteral("%1 could not be read: %2").arg(caption(*table->table), QString::fromStdString(read.error())));
        m_host.platform().showMessage(this, QString::fromStdString(read.error()));
        return;
    }
    setStatus(QStringLiteral("%1: %2 read from %3")
                  .arg(caption(*table->table), counted(table->table->count, "entry", "entries"),
                       QFileInfo(m_host.romPath()).fileName()));
}

void GridWindow::GridTable_Click()
{
    // Choosing the table already shown reads nothing again.
    if (m_tables->currentIndex() == m_shownTable)
        return;
    if (!mayDropEdits(QStringLiteral("Switching to %1").arg(m_tables->currentText()))) {
        // The blocker keeps this reset from coming back through GridTable_Click.
        const QSignalBlocker quiet(m_tables);  // back to the table shown, which is not read again
        m_tables->setCurrentIndex(m_shownTable);
        return;
    }
    readTable();
}

bool GridWindow::mayDropEdits(const QString& what)
{
    // Edits imply a loaded table, so table() is not null when the question is asked. With three
    // edits the question reads "... drops 3 unsaved edits of <table>. Go on?", and only a yes
    // allows the drop.
    const int edits = m_model->editedCellCount();
    if (edits == 0)
        return true;
    return m_host.platform().ask(this, QStringLiteral("%1 drops %2 unsaved %3 of %4. Go on?")
                                           .arg(what)
                                           .arg(edits)
                                           .arg(edits == 1 ? QStringLiteral("edit") : QStringLiteral("edits"))
                                           .arg(caption(*m_model->table()->table)));
}

// The typed text goes to every selected cell of the edited column, and to the edited cell even
// when it is not selected; the set drops rows selected twice.
void GridWindow::applyTyped(const QModelIndex& edited, const QString& text)
{
    // the selected cells of the edited cell's column, as source rows, taken
    // before any is set
    std::set<int> rows{m_proxy->mapToSource(edited).row()};
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes())
        if (index.column() == edited.column())
            rows.insert(m_proxy->mapToSource(index).row());
    const int column = m_proxy->mapToSource(edited).column();
    const QString field = QString::fromStdString(m_model->fieldAt(column)->label);
    QString firstRefusal;
    int refused = 0;
    for (int row : rows) {
        // Each row is set on its own; a refusal in one row does not stop the others.
        const QString reason = m_model->setCellText(row, column, text);
        // Counts every refusal and keeps only the first reason.
        if (!reason.isEmpty() && refused++ == 0)
            firstRefusal = reason;
    }
    QString status;
    // One cell reports the value as stored, so "+10" on 50 reports 60; several cells report the
    // text as typed.
    if (rows.size() == 1)
        status = refused ? QStringLiteral("Refused: ") + firstRefusal
                         : QStringLiteral("%1 · %2: %3 (not saved yet)")
                               .arg(m_model->entryName(*rows.begin()), field,
                                    m_model->index(*rows.begin(), column).data(Qt::EditRole).toString());
    else
        status = QStringLiteral("%1 cells of %2 set to %3%4")
                     .arg(rows.size())
                     .arg(field, text.trimmed(),
                          refused ? QStringLiteral("; %1 refused: %2").arg(refused).arg(firstRefusal) : QString());
    if (refused)
        announceRefusal(status);
    else
        setStatus(status);
}

void GridWindow::paste()
{
    // The current cell is the block's top-left corner.
    const QModelIndex start = m_view->currentIndex();
    if (!start.isValid()) {
        setStatus(QStringLiteral("Not pasted: select the cell where the block's first value goes."));
        return;
    }
    const std::vector<QStringList> block = tabRows(QGuiApplication::clipboard()->text());
    if (block.empty()) {
        setStatus(QStringLiteral("Not pasted: the clipboard holds no text."));
        return;
    }
    // The widest row sets the block's width; a shorter row leaves the cells past its end
    // untouched.
    qsizetype width = 0;
    for (const QStringList& cells : block)
        width = std::max(width, cells.size());
    const int rows = int(block.size());
    // Sizes count shown rows and columns, so under a filter the block runs over the rows as
    // listed. Ten rows from shown row 250 of 256 do not fit, and the status then says that 6 rows
    // are shown from there.
    if (start.row() + rows > m_proxy->rowCount() || start.column() + width > m_proxy->columnCount()) {
        setStatus(QStringLiteral("Not pasted: the block of %1 and %2 does not fit from the selected cell "
                                 "(%3 and %4 %5 shown from there).")
                      .arg(counted(rows, "row"), counted(width, "column"),
                           counted(m_proxy->rowCount() - start.row(), "row"),
                           counted(m_proxy->columnCount() - start.column(), "column"),
                           m_proxy->rowCount() - start.row() == 1 && m_proxy->columnCount() - start.column() == 1
                               ? QStringLiteral("is") : QStringLiteral("are")));
        return;
    }
    // the cells as source positions, checked before any is set: a column that
    // is shown, not settable, may only be given what it shows
    struct Cell {
        int row;
        int column;
        QString text;
    };
    std::vector<Cell> cells;
    int blanks = 0;
    for (int r = 0; r < rows; ++r) {
        for (qsizetype c = 0; c < block[std::size_t(r)].size(); ++c) {
            // View positions in sorted, filtered order map to the source rows that the model
            // stores.
            const QModelIndex at = m_proxy->mapToSource(m_proxy->index(start.row() + r, start.column() + int(c)));
            const QString text = block[std::size_t(r)][c];
            // an empty cell (a gap in the grid's own copy, a spreadsheet row
            // ending in a tab) gives no value: its field stays as it is
            if (text.trimmed().isEmpty()) {
                ++blanks;
                continue;
            }
            // A cell that cannot be set, such as an entry name, takes a paste only of the text it
            // already shows, so a block copied with its names pastes back; any other text stops
            // the paste before a single cell is set.
            if (!(m_model->flags(at) & Qt::ItemIsEditable)) {
                if (text.trimmed() == at.data(Qt::DisplayRole).toString().trimmed())
                    continue;
                setStatus(QStringLiteral("Not pasted: %1 of %2 is shown, not settable, and the block gives it \"%3\".")
                              .arg(m_model->headerData(at.column(), Qt::Horizontal, Qt::DisplayRole).toString(),
                                   m_model->entryName(at.row()), text));
                return;
            }
            cells.push_back({at.row(), at.column(), text});
        }
    }
    int refused = 0;
    QString firstRefusal;
    // Reached only when every cell has passed the checks; single refusals are counted as they are
    // for typing.
    for (const Cell& cell : cells) {
        const QString reason = m_model->setCellText(cell.row, cell.column, cell.text);
        if (!reason.isEmpty() && refused++ == 0)
            firstRefusal = reason;
    }
    // The pasted rectangle becomes the selection.
    m_view->selectionModel()->select(
        QItemSelection(start, m_proxy->index(start.row() + rows - 1, start.column() + int(width) - 1)),
        QItemSelectionModel::ClearAndSelect);
    const QString status =
        QStringLiteral("Pasted %1 in %2%3%4")
            .arg(counted(int(cells.size()), "value"), counted(rows, "row"),
                 blanks ? QStringLiteral("; %1 left as %2")
                              .arg(counted(blanks, "empty cell"),
                                   blanks == 1 ? QStringLiteral("it was") : QStringLiteral("they were"))
                        : QString(),
                 refused ? QStringLiteral("; %1 refused: %2").arg(refused).arg(firstRefusal) : QString());
    if (refused)
        announceRefusal(status);
    else
        setStatus(status);
}

void GridWindow::copy()
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The bounding rectangle of the selection, in view order.
    int top = selected.first().row(), bottom = top, left = selected.first().column(), right = left;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int c = left; c <= right; ++c) {
            const QModelIndex index = m_proxy->index(r, c);
            // Unselected cells inside the rectangle are copied as empty, and paste leaves those
            // cells untouched; selected cells give their edit text, which paste can store again.
            cells << (m_view->selectionModel()->isSelected(index) ? index.data(Qt::EditRole).toString() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    // A final line break ends the last row, as spreadsheets copy it; tabRows drops it on paste.
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    setStatus(QStringLiteral("Copied %1 of %2").arg(counted(bottom - top + 1, "row"), counted(right - left + 1, "column")));
}

void GridWindow::showEditState()
{
    const int refused = m_model->refusedCount();
    const bool changed = !m_model->changes().empty();
    // Save needs some record that differs from its read bytes and no refused cell; Revert only
    // needs typed text, even text that gave back the read value.
    m_save->setEnabled(changed && refused == 0);
    m_revert->setEnabled(m_model->hasEdits());
    m_save->setToolTip(refused ? QStringLiteral("%1 refused %2 block Save: type values their fields take, or Revert")
                                     .arg(refused)
                                     .arg(refused == 1 ? QStringLiteral("value") : QStringLiteral("values"))
                               : QStringLiteral("Lists the changes, then writes them as one save"));
    // Drives the [*] marker of the window title.
    setWindowModified(m_model->hasEdits());
}

void GridWindow::showCurrentCell()
{
    const QString reason = m_view->currentIndex().data(GridModel::kRefusalRole).toString();
    // A cell that was not refused leaves the status as it is.
    if (!reason.isEmpty())
        setStatus(QStringLiteral("Refused: ") + reason);
}

void GridWindow::GridRevert_Click()
{
    // Counted before revert clears the texts.
    const int edits = m_model->editedCellCount();
    m_model->revert();
    setStatus(QStringLiteral("Reverted %1 %2: the grid shows what the image holds")
                  .arg(edits)
                  .arg(edits == 1 ? QStringLiteral("edit") : QStringLiteral("edits")));
}

void GridWindow::GridSave_Click()
{
    if (!m_model->table())
        return;
    const KeyedTable& table = *m_model->table();
    // Any refused cell blocks the whole save, since changes would leave that cell's row out.
    if (const int refused = m_model->refusedCount(); refused > 0) {
        setStatus(QStringLiteral("Not saved: %1 refused %2 first (see the marked cells)")
                      .arg(refused)
                      .arg(refused == 1 ? QStringLiteral("value is to be mended") : QStringLiteral("values are to be mended")));
        return;
    }
    const std::vector<GridModel::Change> changes = m_model->changes();
    if (changes.empty()) {
        setStatus(QStringLiteral("Nothing to save: every value is what the image holds."));
        return;
    }
    std::string lines;
    std::size_t fields = 0;
    for (const GridModel::Change& change : changes)
        for (const FieldChange& field : fieldChanges(table, change.read, change.edited)) {
            lines += changeLine(table, change.index, field) + "\n";
            ++fields;
        }
    const QString count = QString::fromStdString(changeCount(fields, changes.size()));
    const QString file = QFileInfo(m_host.romPath()).fileName();
    std::vector<ExpectedWrite> writes;
    // Each write pairs the bytes the grid read with the edited bytes for its entry.
    for (const GridModel::Change& change : changes)
        writes.push_back({table.table, change.index, change.read, change.edited});
    // editors whose typing this save would replace are named, and give way only on Yes
    const QStringList editors = m_host.unsavedEditsOf(writes);
    const QString replaced =
        editors.isEmpty() ? QString()
                          : QStringLiteral("\n\nUnsaved edits in %1 would be replaced: %2. Yes drops them (%3 the saved "
                                           "values); No saves nothing and keeps them.")
                                .arg(editors.size() == 1 ? QStringLiteral("an open editor") : QStringLiteral("open editors"),
                                     editors.join(QStringLiteral(", ")),
                                     editors.size() == 1 ? QStringLiteral("it shows") : QStringLiteral("they show"));
    // Nothing is written unless the user answers yes to the list of changes.
    if (!m_host.platform().ask(this, QStringLiteral("Save to %1?\n\n%2%3 would change%4")
                                         .arg(file, QString::fromStdString(lines), count, replaced))) {
        setStatus(editors.isEmpty() ? QStringLiteral("Not saved: the edits stay for you to go on.")
                                    : QStringLiteral("Not saved: the edits here and in %1 stay for you to go on.")
                                          .arg(editors.join(QStringLiteral(", "))));
        return;
    }
    // The label names the one entry saved, or counts them: three changes give "3 entries".
    const SaveRequest request{changes.size() == 1 ? m_model->entryName(changes.front().index).toStdString()
                                                  : std::to_string(changes.size()) + " entries",
                              objectName().toStdString(), false};
    const RomImage image(m_host.romPath().toStdString());
    // the image's journal first, then the records, all or none; the windows
    // that show a written record read it again
    const CheckedWrite written = m_host.historyNotifier().saveBatch(image, writes, request, QStringLiteral("Grid Save"), true);
    // written.which indexes changes, because writes was built from changes in the same order.
    if (written.changedOnDisk()) {
        const int index = changes[written.which].index;
        const QString entry = QStringLiteral("%1 (%2)").arg(m_model->entryName(index),
                                                            QString::fromStdString(entryName(*table.table, index)));
        setStatus(QStringLiteral("Not saved: %1 was changed in the image since the grid read it").arg(entry));
        // A no leaves every edit, and the bytes the grid read, as they were.
        if (!m_host.platform().ask(this, QStringLiteral("%1 was changed in %2 since the grid read it, by another window "
                                                        "or another program. Nothing was saved.\n\nRead the changed "
                                                        "entries again? Your edits of them are dropped; your other "
                                                        "edits stay.")
                                             .arg(entry, m_host.romPath())))
            return;
        const Table* const only[] = {table.table};
        const auto blocks = TableBlocks::read(image, only);
        if (!blocks) {
            m_host.platform().showMessage(this, QString::fromStdString(blocks.error()));
            return;
        }
        int again = 0;
        // Only rows whose disk bytes differ from what the grid read are replaced, dropping their
        // edits; the other rows keep theirs for another Save.
        for (const GridModel::Change& change : changes) {
            const auto onDisk = blocks->record(*table.table, change.index);
            if (!std::equal(onDisk.begin(), onDisk.end(), change.read.begin(), change.read.end())) {
                m_model->replaceRecord(change.index, Bytes(onDisk.begin(), onDisk.end()));
                ++again;
            }
        }
        setStatus(QStringLiteral("Not saved: %1 changed %2 read again; the other edits stay")
                      .arg(again)
                      .arg(again == 1 ? QStringLiteral("entry was") : QStringLiteral("entries were")));
        return;
    }
    if (!written) {
        setStatus(QStringLiteral("Not saved: ") + QString::fromStdString(written.message));
        m_host.platform().showMessage(this, QString::fromStdString(written.message));
        return;
    }
    // what the grid holds is what it wrote
    m_model->markSaved();
    // The count and file name are the ones the question showed.
    setStatus(QStringLiteral("Saved %1 to %2.").arg(count, file));
}

void GridWindow::GridOpenEntry_Click()
{
    const QModelIndex current = m_view->currentIndex();
    if (!m_model->table() || !current.isValid()) {
        setStatus(QStringLiteral("Select a cell of the entry to open it."));
        return;
    }
    // The source row is the entry's index, whatever the sort and filter.
    openEntry(m_host, this, *m_model->table()->table, m_proxy->mapToSource(current).row());
}

void GridWindow::followImage(const QString& path)
{
    // A different image, or none read yet: the table is read again and the edits dropped are added
    // to the new status.
    if (m_readFrom.isEmpty() || !sameFile(m_readFrom.toStdString(), path.toStdString())) {
        // Counted before readTable drops them.
        const int dropped = m_model->editedCellCount();
        readTable();
        if (dropped)
            setStatus(m_bar->text() + QStringLiteral("; %1 unsaved %2 of the image loaded before dropped")
                                          .arg(dropped)
                                          .arg(dropped == 1 ? QStringLiteral("edit") : QStringLiteral("edits")));
        return;
    }
    if (!m_model->table())
        return;
    // the same image again: entries without edits show what it holds now
    const Table* const only[] = {m_model->table()->table};
    const auto blocks = TableBlocks::read(RomImage(path.toStdString()), only);
    // A failed read leaves the rows as they were.
    if (!blocks)
        return;
    // The same file may arrive under another spelling of its path.
    m_readFrom = path;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const auto record = blocks->record(*only[0], row);
        // Each row goes through recordWritten, so rows with edits keep them.
        m_model->recordWritten(row, Bytes(record.begin(), record.end()));
    }
}

void GridWindow::closeEvent(QCloseEvent* event)
{
    // the window's own close button asks; closing with the program does not
    if (!m_closeAsked && event->spontaneous() && !mayDropEdits(QStringLiteral("Closing the grid"))) {
        // After Ctrl+W has asked, m_closeAsked skips a second question; a no here keeps the window
        // open with its edits.
        event->ignore();
        return;
    }
    event->accept();
}

QWidget* createGridWindow(EditorHost& host) { return new GridWindow(host); }
