/*
 * Merges two other copies of the game into the open image, three-way. A base file and another file
 * are read, each losing its 512-byte copier header when it has one, and mergeImages compares them
 * with this image. Every changed field and every changed run of bytes outside the fields is listed
 * under a heading per table, and Take Ours and Take Theirs settle the conflicts. Save Merge writes
 * the changed records as one checked batch save. The three byte images, m_merge and m_rows are
 * replaced together, and the sides taken are remembered so each refresh can take them again;
 * refresh and the window's other actions do nothing until mergeWith has succeeded once.
 */
#include "editors/merge/merge_window.h"

#include "editors/common/counted.h"
#include "editors/common/editor_host.h"
#include "editors/common/history_notifier.h"
#include "editors/common/labels.h"
#include "editors/common/platform.h"
#include "editors/common/status_line.h"
#include "rom/change_text.h"
#include "rom/entry_names.h"
#include "rom/files.h"
#include "rom/image_diff.h"
#include "rom/image_facts.h"
#include "rom/platform/path_text.h"
#include "rom/record_io.h"
#include "rom/value_text.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Separates the entry's text from the field's label in the Entry column, as "entry · field".
const QString kDot = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");
// The Result column's text for a conflict no side has been taken for yet.
const QString kConflict = QStringLiteral("conflict");
// a row's number in m_rows, and what it stands for across merges
constexpr int kRowNumber = Qt::UserRole;
constexpr int kRowKey = Qt::UserRole + 1;

// The order matches the header labels set in the constructor, and the loops from BaseColumn to
// ResultColumn and from EntryColumn to ResultColumn rely on it.
enum Column { EntryColumn, BaseColumn, OursColumn, TheirsColumn, ResultColumn };

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::filesystem::path pathOf(const QString& path) { return pathFromUtf8(path.toStdString()); }

// Any side other than Ours reads as "theirs".
QString sideWord(MergeSide side) { return side == MergeSide::Ours ? QStringLiteral("ours") : QStringLiteral("theirs"); }


// A run's bytes in hex, the first eight of a longer run then an ellipsis.
QString runBytes(std::span<const std::uint8_t> image, const ByteRun& run)
{
    QStringList bytes;
    // Stops at the run's last byte or at the image's end, whichever comes first, so a run reaching
    // past the image shows fewer bytes and an empty image gives an empty string.
    for (std::uint64_t at = run.first; at <= run.last && at < image.size(); ++at) {
        // A ninth byte becomes the ellipsis instead: a run of 10 bytes shows 8 hex bytes and then
        // "…".
        if (bytes.size() == 8) {
            bytes << QString(QChar(0x2026));
            break;
        }
        // Each byte as two upper-case hex digits, so 10 becomes "0A".
        bytes << QStringLiteral("%1").arg(image[at], 2, 16, QLatin1Char('0')).toUpper();
    }
    return bytes.join(QLatin1Char(' '));
}

// The entry as its window's list shows it, from the label set in use, each
// table's labels read once.
class EntryTexts {
public:
    // Labels come from the cached list while the index is inside it; other indexes fall back to
    // entryListText.
    QString text(const Table& table, int index)
    {
        auto found = m_lists.find(&table);
        if (found == m_lists.end())
            found = m_lists.emplace(&table, entryLabels(table)).first;
        return index >= 0 && index < found->second.size() ? found->second[index] : qs(entryListText(table, index));
    }

private:
    // Keyed by the table's address, so each table's labels are built at most once per EntryTexts
    // object.
    std::map<const Table*, QStringList> m_lists;
};

// Formats a field's value in the comparison style, with the label when one is given.
QString valueOf(const FieldMerge& f, const FieldValue& value, const std::string* label)
{
    return qs(valueText(*f.field, value, label, ValueStyle::Compare));
}

// The game's bytes of a base or other file: the file itself, or without the
// 512-byte copier header in front of the game, as File > Load recognises it.
struct Side {
    Bytes bytes;
    // True when the 512 copier-header bytes were dropped from the front.
    bool headered = false;
};

Result<Side> readSide(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    auto bytes = readWholeFile(pathOf(path));
    if (!bytes)
        return Result<Side>::failure(QStringLiteral("%1 could not be read (%2); nothing was merged.")
                                         .arg(name, qs(bytes.error()))
                                         .toStdString());
    // The game-image test comes first, so a file that already is a game image is never stripped.
    if (isGameImage(*bytes))
        return Side{std::move(bytes.value()), false};
    if (hasCopierHeader(*bytes)) {
        Bytes& game = bytes.value();
        // Drops exactly the copier header, leaving the game's bytes from offset 0.
        game.erase(game.begin(), game.begin() + std::ptrdiff_t(kCopierHeaderSize));
        return Side{std::move(game), true};
    }
    // Neither a game image nor a headered one: the file is refused.
    return Result<Side>::failure(QStringLiteral("%1 is not a Veldra Saga ROM; nothing was merged.").arg(name).toStdString());
}

}  // namespace

MergeWindow::MergeWindow(EditorHost& host) : QWidget(nullptr, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("Merge"));
    setWindowTitle(QStringLiteral("Merge"));
    // The window deletes itself when closed, so its merge state lasts only while it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_files = new QLabel(this);
    m_files->setObjectName(QStringLiteral("Files"));
    m_files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_files->setWordWrap(true);
    layout->addWidget(m_files);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("MergeList"));
    m_list->setAccessibleName(QStringLiteral("Changes"));
    m_list->setHeaderLabels({QStringLiteral("Entry and field"), QStringLiteral("Base"), QStringLiteral("Ours"),
                             QStringLiteral("Theirs"), QStringLiteral("Result")});
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setExpandsOnDoubleClick(false);
    // Only the entry column stretches; listMerge sizes the other columns to their contents.
    m_list->header()->setSectionResizeMode(EntryColumn, QHeaderView::Stretch);
    // Without this the Result column would stretch as well, which would fight the entry column's
    // stretch.
    m_list->header()->setStretchLastSection(false);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    // Adds one button to the row and connects its click to a handler of this window.
    auto addButton = [this, buttons](const char* name, const QString& text, const QString& tip, void (MergeWindow::*handler)()) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tip);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    m_takeOurs = addButton("TakeOurs", QStringLiteral("Take &Ours"),
                           QStringLiteral("Settles the selected conflicts with this image's value (Alt+O)"),
                           &MergeWindow::TakeOurs_Click);
    m_takeTheirs = addButton("TakeTheirs", QStringLiteral("Take &Theirs"),
                             QStringLiteral("Settles the selected conflicts with the other image's value (Alt+T)"),
                             &MergeWindow::TakeTheirs_Click);
    m_next = addButton("NextConflict", QStringLiteral("&Next Conflict"),
                       QStringLiteral("Selects the next conflict not settled yet (Alt+N)"), &MergeWindow::NextConflict_Click);
    buttons->addStretch(1);
    // Save Merge has no tip here: enableSave sets its tooltip to the reason it is disabled, or to
    // what it writes.
    m_save = addButton("MergeSave", QStringLiteral("&Save Merge"), QString(), &MergeWindow::MergeSave_Click);
    layout->addLayout(buttons);
    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("bar"));
    m_status->clear();
    layout->addWidget(m_status);
    // the list first, then the buttons from left to right
    setTabOrder(m_list, m_takeOurs);
    setTabOrder(m_takeOurs, m_takeTheirs);
    setTabOrder(m_takeTheirs, m_next);
    setTabOrder(m_next, m_save);
    resize(860, 460);
    // A selection change enables or disables Take Ours and Take Theirs, which need a conflict
    // among the chosen rows.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { showState(); });
    // a save, an undo or a redo anywhere changes the image merged
    connect(&m_host.historyNotifier(), &HistoryNotifier::changed, this, &MergeWindow::refresh);
    // another image loaded is merged from then on
    connect(&m_host, &EditorHost::imageAccepted, this, &MergeWindow::refresh);
    // Before any merge, Save Merge is disabled with "Nothing is merged." and Next Conflict is
    // disabled.
    enableSave();
    showState();
}

bool MergeWindow::mergeWith(const QString& base, const QString& other)
{
    auto baseSide = readSide(base);
    // The other file is read only when the base was; the placeholder failure is never shown,
    // because the base's error is chosen first.
    auto otherSide = baseSide ? readSide(other) : Result<Side>::failure("");
    // Ours is always the image the host has open, read again from disk.
    auto ours = RomImage(pathOf(m_host.romPath())).readAll();
    QString why;
    if (!baseSide || !otherSide)
        why = qs(!baseSide ? baseSide.error() : otherSide.error());
    else if (baseSide->headered != otherSide->headered) {
        const QString headered = QFileInfo(baseSide->headered ? base : other).fileName();
        const QString plain = QFileInfo(baseSide->headered ? other : base).fileName();
        why = QStringLiteral("%1 has a 512-byte copier header and %2 has none; nothing was merged.").arg(headered, plain);
    } else if (!ours)
        why = QStringLiteral("This image could not be read (%1); nothing was merged.").arg(qs(ours.error()));
    else
        for (const auto& [path, side] : {std::pair{base, &*baseSide}, std::pair{other, &*otherSide}})
            if (side->bytes.size() != ours->size()) {
                why = QStringLiteral("%1 holds %2 bytes of the game and this image %3; only images of one size are "
                                     "merged. Nothing was merged.")
                          .arg(QFileInfo(path).fileName())
                          .arg(side->bytes.size())
                          .arg(ours->size());
                break;
            }
    std::optional<Result<ImageMerge>> merge;
    if (why.isEmpty()) {
        // The three images are passed in the order base, ours, theirs.
        merge.emplace(mergeImages(baseSide->bytes, *ours, otherSide->bytes));
        if (!*merge)
            why = QStringLiteral("Nothing was merged: %1").arg(qs(merge->error()));
    }
    // Any refusal is shown in a message and leaves the window's previous merge untouched.
    if (!why.isEmpty()) {
        m_host.platform().showMessage(this, why);
        return false;
    }
    // Absolute paths are kept, so refresh reads the same files again.
    m_basePath = QFileInfo(base).absoluteFilePath();
    m_otherPath = QFileInfo(other).absoluteFilePath();
    m_baseHeadered = baseSide->headered;
    m_otherHeadered = otherSide->headered;
    m_base = std::move(baseSide.value().bytes);
    m_ours = std::move(ours.value());
    m_theirs = std::move(otherSide.value().bytes);
    m_merge = std::move(merge->value());
    // The sides taken for the previous files no longer apply.
    m_settledFields.clear();
    m_settledBytes.clear();
    // Clearing the list first means listMerge finds no selection to keep, so a new merge starts
    // with nothing selected.
    m_list->clear();
    listMerge();
    return true;
}

bool MergeWindow::event(QEvent* event)
{
    // another program may have changed one of the files meanwhile
    if (event->type() == QEvent::WindowActivate && !m_otherPath.isEmpty())
        refresh();
    return QWidget::event(event);
}

void MergeWindow::refresh()
{
    // Nothing is read until mergeWith has succeeded once.
    if (m_otherPath.isEmpty())
        return;
    auto base = readSide(m_basePath);
    auto other = readSide(m_otherPath);
    auto ours = RomImage(pathOf(m_host.romPath())).readAll();
    std::string why;
    // The first failure is reported, in the order base, other, this image.
    if (!base || !other || !ours)
        why = !base ? base.error() : !other ? other.error() : ours.error();
    else if (base->headered != m_baseHeadered || other->headered != m_otherHeadered)
        why = "a copier header came or went in " + QFileInfo(base->headered != m_baseHeadered ? m_basePath : m_otherPath)
                                                        .fileName()
                                                        .toStdString();
    Result<ImageMerge> merge = why.empty() ? mergeImages(base->bytes, *ours, other->bytes) : Result<ImageMerge>::failure(why);
    // On failure the list empties and Save is refused, but the paths stay, so a later refresh can
    // merge again once the files are readable.
    if (!merge) {
        m_merge.reset();
        m_rows.clear();
        m_list->clear();
        enableSave();
        showState(QStringLiteral("Not merged: ") + qs(merge.error()));
        return;
    }
    m_base = std::move(base.value().bytes);
    m_ours = std::move(ours.value());
    m_theirs = std::move(other.value().bytes);
    m_merge = std::move(merge.value());
    // the sides taken before are taken again where the same conflict remains
    for (std::size_t i = 0; i < m_merge->fields.size(); ++i) {
        const FieldMerge& f = m_merge->fields[i];
        const auto found = m_settledFields.find({f.table, f.index, f.field});
        // Only conflicts still open are settled again: settle may already have settled this field
        // together with another, as with a chest's type and value.
        if (f.conflict && !f.settled && found != m_settledFields.end())
            settle(*m_merge, i, found->second);
    }
    for (ByteMerge& run : m_merge->outside)
        if (const auto found = m_settledBytes.find({run.bytes.first, run.bytes.last}); run.conflict && found != m_settledBytes.end())
            run.settled = found->second;
    listMerge();
}

void MergeWindow::listMerge()
{
    // the rows selected (or current) are selected again where they are still listed
    QSet<QString> kept;
    // Rows are matched by key, not by item, because every item is rebuilt below.
    for (QTreeWidgetItem* item : m_list->selectedItems())
        kept.insert(item->data(EntryColumn, kRowKey).toString());
    const QString current = m_list->currentItem() ? m_list->currentItem()->data(EntryColumn, kRowKey).toString() : QString();

    // Blocks itemSelectionChanged while rows are added and selected, so showState runs once at the
    // end instead of once for each row.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    // m_rows is rebuilt in step with the items, so each item's kRowNumber is its index in m_rows.
    m_rows.clear();
    QFont bold = m_list->font();
    bold.setBold(true);
    auto addRow = [this, &kept, &current](QTreeWidgetItem* parent, Row row, const QStringList& texts) {
        auto* item = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(m_list, texts);
        // Stored before the push_back, so it equals the row's index.
        item->setData(EntryColumn, kRowNumber, int(m_rows.size()));
        // a heading by its text without the count, a field by its place, a run by its first byte
        const QString key = row.kind == Row::Kind::Field
                                ? QStringLiteral("field %1 %2 %3")
                                      .arg(qs(std::string(m_merge->fields[row.at].table->key())))
                                      .arg(m_merge->fields[row.at].index)
                                      .arg(qs(m_merge->fields[row.at].field->key))
                            : row.kind == Row::Kind::Bytes ? QStringLiteral("bytes %1").arg(m_merge->outside[row.at].bytes.first)
                                                           : QStringLiteral("heading ") + texts.value(0);
        item->setData(EntryColumn, kRowKey, key);
        m_rows.push_back(row);
        item->setSelected(kept.contains(key));
        if (key == current)
            m_list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        return item;
    };
    EntryTexts entries;
    if (m_merge) {
        // Headings follow the order of keyedTables(), and a heading is made only when its table
        // has at least one changed field.
        for (const KeyedTable& table : keyedTables()) {
            QTreeWidgetItem* heading = nullptr;
            int count = 0;
            for (std::size_t i = 0; i < m_merge->fields.size(); ++i) {
                const FieldMerge& f = m_merge->fields[i];
                if (f.table != &table)
                    continue;
                if (!heading)
                    heading = addRow(nullptr, {Row::Kind::Heading}, {qs(tableCaption(*table.table))});
                QTreeWidgetItem* item = addRow(heading, {Row::Kind::Field, i},
                                               {entries.text(*table.table, f.index) + kDot + qs(f.field->label),
                                                valueOf(f, f.base, f.baseLabel), valueOf(f, f.ours, f.oursLabel),
                                                valueOf(f, f.theirs, f.theirsLabel)});
                showResult(item);
                ++count;
            }
            if (heading) {
                // The count is appended after the rows are added; the heading's key was taken from
                // the text before the count, so it still matches when the count changes.
                heading->setText(EntryColumn, QStringLiteral("%1 (%2)").arg(heading->text(EntryColumn)).arg(count));
                heading->setFont(EntryColumn, bold);
            }
        }
        if (!m_merge->outside.empty()) {
            QTreeWidgetItem* heading = addRow(nullptr, {Row::Kind::Heading},
                                              {QStringLiteral("Bytes no field covers (%1)").arg(m_merge->outside.size())});
            heading->setFont(EntryColumn, bold);
            for (std::size_t i = 0; i < m_merge->outside.size(); ++i) {
                const ByteRun& run = m_merge->outside[i].bytes;
                // The entry column shows the run's range, and the next three show up to eight
                // bytes of it from each image.
                showResult(addRow(heading, {Row::Kind::Bytes, i},
                                  {qs(byteRunText(run)), runBytes(m_base, run), runBytes(m_ours, run), runBytes(m_theirs, run)}));
            }
        }
    }
    // Every heading is shown open, so every row is visible.
    m_list->expandAll();
    for (int column = BaseColumn; column <= ResultColumn; ++column)
        m_list->resizeColumnToContents(column);
    enableSave();
    showState();
}

void MergeWindow::showResult(QTreeWidgetItem* item)
{
    // The item's kRowNumber finds its row in m_rows.
    const Row& row = m_rows[std::size_t(item->data(EntryColumn, kRowNumber).toInt())];
    bool conflict = false;
    std::optional<MergeSide> side;
    QString value;
    if (row.kind == Row::Kind::Field) {
        const FieldMerge& f = m_merge->fields[row.at];
        conflict = f.conflict;
        // A conflict shows the side taken, if any. A clean field shows theirs only when theirs
        // alone changed it; otherwise it shows ours, which also holds a change both sides made
        // alike. For example, when base is 5, ours is 5 and theirs is 7, the result is 7 (theirs).
        side = f.conflict ? f.settled : f.theirsChanged && !f.oursChanged ? MergeSide::Theirs : MergeSide::Ours;
        if (side)
            value = *side == MergeSide::Ours ? valueOf(f, f.ours, f.oursLabel) : valueOf(f, f.theirs, f.theirsLabel);
        // a change both sides made alike is no side's alone
        if (!f.conflict && f.oursChanged && f.theirsChanged)
            value += QStringLiteral(" (both)");
        else if (side)
            value += QStringLiteral(" (%1)").arg(sideWord(*side));
    } else if (row.kind == Row::Kind::Bytes) {
        const ByteMerge& run = m_merge->outside[row.at];
        // A byte run has only its settled side; a clean run never has one.
        conflict = run.conflict;
        side = run.settled;
        if (run.conflict) {
            if (side)
                value = runBytes(*side == MergeSide::Ours ? m_ours : m_theirs, run.bytes) + QStringLiteral(" (%1)").arg(sideWord(*side));
        } else {
            // a clean run takes each byte from the side that changed it
            auto changed = [&run, this](const Bytes& image) {
                return !std::equal(m_base.begin() + std::ptrdiff_t(run.bytes.first), m_base.begin() + std::ptrdiff_t(run.bytes.last + 1),
                                   image.begin() + std::ptrdiff_t(run.bytes.first));
            };
            const bool ours = changed(m_ours);
            const bool theirs = changed(m_theirs);
            // Tells where the run's bytes come from, without listing them.
            value = ours && theirs ? QStringLiteral("from both sides")
                    : theirs       ? QStringLiteral("from theirs")
                                   : QStringLiteral("from ours");
        }
    } else {
        // A heading has no result.
        return;
    }
    // Open means a conflict with no side taken yet; a settled conflict shows like any other
    // change.
    const bool open = conflict && !side;
    item->setText(ResultColumn, open ? kConflict : value);
    item->setToolTip(ResultColumn, open ? QStringLiteral("Both images changed this differently: Take Ours or Take "
                                                         "Theirs settles it")
                                        : QString());
    // An open conflict is marked across every column, with dark red text on pink; other rows get
    // the default brushes.
    const QBrush mark = open ? QBrush(QColor(255, 214, 214)) : QBrush();
    const QBrush ink = open ? QBrush(QColor(120, 0, 0)) : QBrush();
    for (int column = EntryColumn; column <= ResultColumn; ++column) {
        item->setBackground(column, mark);
        item->setForeground(column, ink);
    }
}

// Only the rows under the headings, in listed order; the headings themselves are left out.
std::vector<QTreeWidgetItem*> MergeWindow::rowItems() const
{
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* heading = m_list->topLevelItem(i);
        for (int j = 0; j < heading->childCount(); ++j)
            items.push_back(heading->child(j));
    }
    return items;
}

bool MergeWindow::isConflict(const QTreeWidgetItem* item) const
{
    // A null item, or no merge, is no conflict.
    if (!m_merge || !item)
        return false;
    const Row& row = m_rows[std::size_t(item->data(EntryColumn, kRowNumber).toInt())];
    return row.kind == Row::Kind::Field   ? m_merge->fields[row.at].conflict
           : row.kind == Row::Kind::Bytes ? m_merge->outside[row.at].conflict
                                          : false;
}

bool MergeWindow::isOpenConflict(const QTreeWidgetItem* item) const
{
    if (!isConflict(item))
        return false;
    const Row& row = m_rows[std::size_t(item->data(EntryColumn, kRowNumber).toInt())];
    // settled is optional: an open conflict is one with no side set.
    return row.kind == Row::Kind::Field ? !m_merge->fields[row.at].settled : !m_merge->outside[row.at].settled;
}

void MergeWindow::TakeOurs_Click() { settleSelected(MergeSide::Ours); }

void MergeWindow::TakeTheirs_Click() { settleSelected(MergeSide::Theirs); }

void MergeWindow::settleSelected(MergeSide side)
{
    if (!m_merge)
        return;
    // a heading selected stands for every conflict under it
    std::vector<QTreeWidgetItem*> chosen;
    // A selected heading stands for every row under it; a selected row stands for itself.
    for (QTreeWidgetItem* item : m_list->selectedItems()) {
        if (item->parent()) {
            chosen.push_back(item);
            continue;
        }
        for (int j = 0; j < item->childCount(); ++j)
            chosen.push_back(item->child(j));
    }
    int settled = 0;
    for (QTreeWidgetItem* item : chosen) {
        // Rows that are not conflicts are skipped, so a selection of only clean rows settles
        // nothing.
        if (!isConflict(item))
            continue;
        const Row& row = m_rows[std::size_t(item->data(EntryColumn, kRowNumber).toInt())];
        if (row.kind == Row::Kind::Field)
            settle(*m_merge, row.at, side);
        else
            m_merge->outside[row.at].settled = side;
        ++settled;
    }
    if (settled == 0) {
        showState(QStringLiteral("Nothing was settled: select the conflicts to settle."));
        return;
    }
    // Remembered before anything else, so a refresh from here on takes these sides again.
    rememberSettled();
    // a chest's type and value settle together: every row shows its result again
    for (QTreeWidgetItem* item : rowItems())
        showResult(item);
    enableSave();
    // Reports the side taken and how many conflicts it settled.
    showState(QStringLiteral("Took %1 for %2.").arg(sideWord(side), counted(settled, "conflict")));
}

void MergeWindow::rememberSettled()
{
    // Records every settled conflict, including those settle settled alongside the chosen ones.
    for (const FieldMerge& f : m_merge->fields)
        if (f.conflict && f.settled)
            m_settledFields[{f.table, f.index, f.field}] = *f.settled;
    for (const ByteMerge& run : m_merge->outside)
        if (run.conflict && run.settled)
            m_settledBytes[{run.bytes.first, run.bytes.last}] = *run.settled;
}

void MergeWindow::NextConflict_Click()
{
    const std::vector<QTreeWidgetItem*> items = rowItems();
    const auto at = std::find(items.begin(), items.end(), m_list->currentItem());
    // from a heading current, its first row on; with no row current, from the top
    std::size_t from = at != items.end() ? std::size_t(at - items.begin()) : items.empty() ? 0 : items.size() - 1;
    // With a heading current, from is the row before the heading's first row, wrapping. For
    // example, a first row at index 0 of 5 gives from = 4, so the search starts at index 0.
    if (QTreeWidgetItem* heading = m_list->currentItem(); heading && !heading->parent() && heading->childCount() > 0)
        if (const auto first = std::find(items.begin(), items.end(), heading->child(0)); first != items.end())
            from = (std::size_t(first - items.begin()) + items.size() - 1) % items.size();
    // from the row below the current one, round to the top again
    for (std::size_t step = 1; step <= items.size(); ++step) {
        QTreeWidgetItem* item = items[(from + step) % items.size()];
        if (!isOpenConflict(item))
            continue;
        // The found row becomes current and the only row selected.
        m_list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollToItem(item);
        return;
    }
    showState(QStringLiteral("No conflict is open."));
}

Result<Bytes> MergeWindow::merged() const
{
    if (!m_merge)
        return Result<Bytes>::failure("nothing is merged");
    // Builds the whole merged image from the merge's choices and the three images.
    return mergedImage(*m_merge, m_base, m_ours, m_theirs);
}

void MergeWindow::enableSave()
{
    // Save Merge waits for every conflict, and for something to write
    QString refusal;
    // Refusals are checked in order: no merge, open conflicts, a failed build, then a merge that
    // equals this image.
    if (!m_merge)
        refusal = QStringLiteral("Nothing is merged.");
    else if (m_merge->open() > 0)
        refusal = QStringLiteral("Settle the %1 first (Take Ours or Take Theirs).")
                      .arg(m_merge->open() == 1 ? QStringLiteral("open conflict")
                                                : QStringLiteral("%1 open conflicts").arg(m_merge->open()));
    else if (const auto image = merged(); !image)
        refusal = QStringLiteral("Not merged: ") + qs(image.error());
    else if (*image == m_ours)
        refusal = QStringLiteral("This image holds the merge already: there is nothing to write.");
    m_save->setEnabled(refusal.isEmpty());
    // When Save is disabled, the tooltip holds its refusal, and showState repeats that refusal in
    // the status line.
    m_save->setToolTip(refusal.isEmpty() ? QStringLiteral("Writes the merged records into this image as one save; Undo "
                                                          "Save takes the whole merge back (Alt+S)")
                                         : refusal);
}

void MergeWindow::showState(const QString& note)
{
    std::size_t changes = 0;
    std::size_t open = 0;
    bool selectedConflict = false;
    for (QTreeWidgetItem* item : rowItems()) {
        ++changes;
        open += isOpenConflict(item) ? 1 : 0;
        // A row counts as chosen when its heading is selected, as in settleSelected.
        const bool chosen = item->isSelected() || (item->parent() && item->parent()->isSelected());
        selectedConflict = selectedConflict || (chosen && isConflict(item));
    }
    m_takeOurs->setEnabled(selectedConflict);
    m_takeTheirs->setEnabled(selectedConflict);
    // Next Conflict is enabled whenever a merge exists, even with no conflict open; the click then
    // reports that none is open.
    m_next->setEnabled(m_merge.has_value());

    // Before any merge, neither the file list nor the status line changes.
    if (m_otherPath.isEmpty())
        return;
    const auto named = [](const QString& path, bool headered) {
        return path + (headered ? QStringLiteral(" (read without its copier header)") : QString());
    };
    m_files->setText(QStringLiteral("Base: %1\nOurs: %2 (this image)\nTheirs: %3")
                         .arg(named(m_basePath, m_baseHeadered), m_host.romPath(), named(m_otherPath, m_otherHeadered)));
    // A note from the caller replaces the counts.
    if (!note.isEmpty()) {
        m_status->setText(note);
        return;
    }
    if (!m_merge)
        return;
    // Counts only the listed rows, so headings never count as changes.
    if (changes == 0)
        m_status->setText(QStringLiteral("Nothing to merge: neither image changed a field or byte of the base."));
    else if (open > 0)
        m_status->setText(QStringLiteral("%1 open of %2.").arg(counted(qlonglong(open), "conflict"), counted(qlonglong(changes), "change")));
    else
        m_status->setText(QStringLiteral("No conflict open; %1. %2")
                              .arg(counted(qlonglong(changes), "change"), m_save->isEnabled()
                                                                             ? QStringLiteral("Save Merge writes them.")
                                                                             : m_save->toolTip()));
}

void MergeWindow::MergeSave_Click()
{
    // Also guards a click arriving while Save is disabled.
    if (!m_save->isEnabled())
        return;
    const auto image = merged();
    if (!image) {
        showState(QStringLiteral("Nothing was written: ") + qs(image.error()));
        return;
    }
    // the records the merge changes, each as this image held it when merged
    const ImageDiff diff = diffImages(m_ours, *image);
    std::vector<ExpectedWrite> writes;
    QStringList labels;
    EntryTexts entries;
    // Adds one write per table and index; each write holds the record as this image has it, which
    // the checked write compares, and the record as the merge has it. A record missing from either
    // image is skipped.
    auto add = [&](const KeyedTable* keyed, int index) {
        const Table& table = *keyed->table;
        if (std::any_of(writes.begin(), writes.end(), [&](const ExpectedWrite& w) { return w.table == &table && w.index == index; }))
            return;
        const auto ours = recordIn(m_ours, table, index);
        const auto now = recordIn(*image, table, index);
        if (!ours || !now)
            return;
        writes.push_back({&table, index, Bytes(ours->begin(), ours->end()), Bytes(now->begin(), now->end())});
        labels << entries.text(table, index);
    };
    // Both the shown and the unshown field differences name records to write.
    for (const FieldDifference& d : diff.fields)
        add(d.table, d.index);
    for (const UnshownDifference& d : diff.unshown)
        add(d.table, d.index);
    // the image's history keeps records of the tables only: bytes outside
    // every table are not part of the save, and the user is told before
    if (!diff.outside.empty()) {
        QStringList runs;
        for (const ByteRun& run : diff.outside)
            runs << qs(byteRunText(run));
        const QString question =
            QStringLiteral("The merge also changes bytes outside all tables (%1). Save Merge keeps only the tables' "
                           "records in this image's history, so those bytes stay as this image has them (veldra-cli "
                           "merge writes the whole merge into a new file).\n\nSave the merged records?")
                .arg(runs.join(QStringLiteral(", ")));
        // With no record to write, the save is refused without asking.
        if (writes.empty() || !m_host.platform().ask(this, question)) {
            showState(QStringLiteral("Nothing was written: the bytes outside all tables are left to veldra-cli merge."));
            return;
        }
    }
    // Two entries with the same list text are named once in the label.
    labels.removeDuplicates();
    // At most three names: five labels give "A, B, C and 2 more".
    const QString label = labels.size() <= 3 ? labels.join(QStringLiteral(", "))
                                             : QStringLiteral("%1 and %2 more").arg(labels.mid(0, 3).join(QStringLiteral(", ")),
                                                                                    QString::number(labels.size() - 3));
    const SaveRequest request{label.toStdString(), "Merge", false};
    // the image's journal first, then the records, all or none; every open
    // editor showing a merged record reads it again (or keeps its unsaved
    // edits and says so), and the merge is made again
    const CheckedWrite written =
        m_host.historyNotifier().saveBatch(RomImage(pathOf(m_host.romPath())), writes, request, QStringLiteral("Merge"));
    if (!written) {
        // When a record on disk no longer matches the one this image held when merged,
        // written.which gives its index in writes and names it in the message.
        const QString why = written.changedOnDisk()
                                ? QStringLiteral("%1 was changed in the image since it was merged. Nothing was written; "
                                                 "the images are merged again.")
                                      .arg(qs(entryName(*writes[written.which].table, writes[written.which].index)))
                                : QStringLiteral("Nothing was written: %1").arg(qs(written.message));
        m_host.platform().showMessage(this, why);
        // Reads and merges the files again, so the list shows the image as it now is; showState
        // then puts the reason back in the status line.
        refresh();
        showState(why);
        return;
    }
    // Reports how many entries were written and the other file's name.
    showState(QStringLiteral("Merged %1 of %2 into this image as one save (Undo Save takes it back).")
                  .arg(counted(qlonglong(writes.size()), "entry", "entries"), QFileInfo(m_otherPath).fileName()));
}

// The window is created without a parent; it deletes itself when closed.
QWidget* createMergeWindow(EditorHost& host) { return new MergeWindow(host); }
