/*
 * Keeps every record of one keyed table as a row holding two byte copies, one as read and one as
 * edited, and presents them to Qt views field by field. load fills the rows. setCellText, reached
 * from setData, the window's typing and paste, keeps each column's typed text and then replays all
 * of the row's texts over its read bytes in reapplyTypedText, so the edited bytes and the
 * per-column refusals are rebuilt together. data derives every role from the two copies: a refused
 * cell shows its typed text, and an edited cell differs from its read value. changes, markSaved,
 * revert, recordWritten and replaceRecord are how the window moves rows between edited and read
 * after a save, a drop or a write elsewhere.
 */
#include "editors/grid/grid_model.h"

#include "editors/common/labels.h"
#include "rom/entry_names.h"
#include "rom/field_place.h"
#include "rom/field_values.h"
#include "rom/game_text.h"
#include "rom/relative_value.h"
#include "rom/table_blocks.h"
#include "rom/value_text.h"

#include <QBrush>
#include <QColor>

#include <cstdio>

namespace {

// Background of a cell whose typed text could not be stored; data checks it before the edited
// colour, so it wins.
const QColor kRefusedColour{0xFF, 0xB8, 0xB8};
// Background of a cell whose edited value differs from the value read, until it is saved or
// reverted.
const QColor kEditedColour{0xFF, 0xF0, 0xA0};

// A plain bit field shows as a check box with no text, and a screen reader hears its state as "on"
// or "off".
bool isBit(const KeyedField& f) { return f.kind == KeyKind::Plain && f.field->width == Width::Bit; }

// what a cell shows: a list field by its entry's label, anything else as typed
QString cellText(const KeyedField& f, std::span<const std::uint8_t> record)
{
    return QString::fromStdString(valueText(f, record, ValueStyle::Cell));
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Reads only this table's blocks. The model is reset even when the read fails: every row then has
// empty read bytes, so it shows only a "could not be read" tip and takes no edits, and the failure
// is returned after the reset.
Status GridModel::load(const KeyedTable& table, const RomImage& image)
{
    const Table* const only[] = {table.table};
    auto blocks = TableBlocks::read(image, only);
    beginResetModel();
    m_table = &table;
    // Blank rows drop every typed text and refusal of the table shown before.
    m_rows.assign(table.table->count, Row{});
    m_names = entryLabels(*table.table);
    for (int i = 0; i < table.table->count; ++i) {
        // Labels may cover fewer entries than the table counts; the rest take their list text, so
        // m_names holds one name per row.
        if (m_names.size() <= i)
            m_names << QString::fromStdString(entryListText(*table.table, i));
        if (blocks) {
            const auto record = blocks->record(*table.table, i);
            m_rows[std::size_t(i)].read.assign(record.begin(), record.end());
            m_rows[std::size_t(i)].edited = m_rows[std::size_t(i)].read;
        }
    }
    endResetModel();
    // Lets the window recompute Save and Revert, which were about the rows just dropped.
    emit editsChanged();
    if (!blocks)
        return Status::failure(blocks.error());
    return success();
}

// Column 0 is the entry's name, so column n is field n-1: with three fields, columns 1 to 3 map to
// fields 0 to 2, and columns 0 and 4 give null.
const KeyedField* GridModel::fieldAt(int column) const
{
    if (!m_table || column < 1 || column > int(m_table->fields.size()))
        return nullptr;
    return &m_table->fields[std::size_t(column - 1)];
}

QString GridModel::entryName(int row) const { return row >= 0 && row < m_names.size() ? m_names[row] : QString(); }

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// One column per keyed field plus the leading name column; there are no columns before a table is
// loaded.
int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : int(m_table->fields.size()) + 1;
}

// A refused column keeps showing what was typed, so the user sees the text to mend; an accepted
// one shows the stored value, which may differ from the text, as "+10" on 50 shows 60. The column
// must be a field column, because fieldAt is dereferenced.
QString GridModel::shownText(const Row& row, int column, const Bytes& record) const
{
    if (const auto typed = row.texts.find(column); typed != row.texts.end() && row.refusals.count(column))
        return QString::fromStdString(typed->second);
    return cellText(*fieldAt(column), record);
}

// The refusal reason alone, when there is one; otherwise the field's file position, its kind and,
// when edited, the value read.
QString GridModel::tipText(int row, int column) const
{
    const Row& r = m_rows[std::size_t(row)];
    if (const auto refused = r.refusals.find(column); refused != r.refusals.end())
        return QString::fromStdString(refused->second);
    const KeyedField& f = *fieldAt(column);
    const auto position = recordPosition(*m_table->table, row);
    // Stays empty when the record's position is unknown, so the tip then starts with the field
    // kind.
    char place[16] = "";
    // The record's position plus the field's offset, in at least six hex digits: a record at
    // 0x1000 with a field at offset 5 gives "0x001005".
    if (position)
        std::snprintf(place, sizeof place, "0x%06X", unsigned(*position + f.field->offset));
    QString tip = QString::fromLatin1(place) + QString::fromStdString(fieldKind(*m_table->table, *f.field));
    if (!r.read.empty() && readFieldValue(f, r.read) != readFieldValue(f, r.edited))
        tip += QStringLiteral("\nRead: ") + cellText(f, r.read);
    return tip;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_table || index.row() >= int(m_rows.size()))
        return {};
    const int row = index.row();
    const int column = index.column();
    if (column == 0) {
        if (role == Qt::DisplayRole)
            return m_names.value(row);
        // The name column sorts by row number, so sorting it ascending gives back the table's own
        // order.
        if (role == kSortRole)
            return row;
        return {};
    }
    const Row& r = m_rows[std::size_t(row)];
    const KeyedField* f = fieldAt(column);
    if (!f)
        return {};
    // An unreadable row has no bytes to format; only its tip says why it is empty.
    if (r.read.empty())
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("%1 could not be read").arg(m_names.value(row))) : QVariant();
    const bool refused = r.refusals.count(column) > 0;
    switch (role) {
    case Qt::DisplayRole:
        // A bit's state shows through CheckStateRole; a refused bit shows its typed text instead.
        if (isBit(*f) && !refused)
            return {};
        return shownText(r, column, r.edited);
    case Qt::EditRole:
        return shownText(r, column, r.edited);
    case Qt::CheckStateRole:
        if (!isBit(*f))
            return {};
        return fieldNumber(*f->field, r.edited) ? Qt::Checked : Qt::Unchecked;
    case kSortRole: {
        // Unlabelled numbers sort as numbers, so 10 comes after 9; bools sort as 0 and 1; refused
        // text and labelled values sort by the text shown.
        if (refused)
            return shownText(r, column, r.edited);
        const FieldValue value = readFieldValue(*f, r.edited);
        if (const auto* n = std::get_if<std::int64_t>(&value); n && !valueLabel(*f, r.edited))
            return qlonglong(*n);
        if (const auto* b = std::get_if<bool>(&value))
            return int(*b);
        return shownText(r, column, r.edited);
    }
    case Qt::TextAlignmentRole:
        // numbers line up on the right, as in a spreadsheet
        if (!refused && !isBit(*f) && !valueLabel(*f, r.edited)
            && std::holds_alternative<std::int64_t>(readFieldValue(*f, r.edited)))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case kRefusalRole:
        return refused ? QString::fromStdString(r.refusals.at(column)) : QString();
    case Qt::AccessibleTextRole:
        // a bit shows no text: a reader says its state rather than nothing
        if (isBit(*f) && !refused)
            return fieldNumber(*f->field, r.edited) ? QStringLiteral("on") : QStringLiteral("off");
        return {};
    case Qt::AccessibleDescriptionRole:
        // what the colour tells the eye
        if (refused)
            return QStringLiteral("Refused: ") + QString::fromStdString(r.refusals.at(column));
        if (readFieldValue(*f, r.read) != readFieldValue(*f, r.edited))
            return QStringLiteral("Edited, not saved; read: ") + cellText(*f, r.read);
        return {};
    case Qt::BackgroundRole:
        if (refused)
            return QBrush(kRefusedColour);
        if (readFieldValue(*f, r.read) != readFieldValue(*f, r.edited))
            return QBrush(kEditedColour);
        return {};
    case Qt::ToolTipRole:
        return tipText(row, column);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    if (section == 0)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Entry")) : QVariant();
    const KeyedField* f = fieldAt(section);
    if (!f)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(f->label);
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1 (the tool's key: %2)").arg(QString::fromStdString(f->label), QString::fromStdString(f->key));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const KeyedField* f = fieldAt(index.column());
    // Settable fields of rows that were read are editable; bits are also checkable.
    if (!f || !f->settable || m_rows[std::size_t(index.row())].read.empty())
        return flags;
    flags |= Qt::ItemIsEditable;
    if (isBit(*f))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A check box click goes through the same store as typing, as the text "true" or "false";
    // setData reports success only when no refusal comes back.
    if (role == Qt::CheckStateRole)
        return setCellText(index.row(), index.column(),
                           value.toInt() == Qt::Checked ? QStringLiteral("true") : QStringLiteral("false"))
                   .isEmpty();
    if (role == Qt::EditRole)
        return setCellText(index.row(), index.column(), value.toString()).isEmpty();
    return false;
}

bool GridModel::isRelative(const QString& text) { return relativeChange(text.toStdString()).has_value(); }

// A returned reason means the text is kept and the cell is marked refused; the row's other edits
// still apply.
QString GridModel::setCellText(int row, int column, const QString& text)
{
    const KeyedField* f = fieldAt(column);
    if (!f || row < 0 || row >= int(m_rows.size()) || !f->settable || m_rows[std::size_t(row)].read.empty())
        return QStringLiteral("This cell is shown, not settable.");
    Row& r = m_rows[std::size_t(row)];
    std::string typed = text.toStdString();
    // A new text for this column forgets the column's earlier relative refusal before the new text
    // is judged.
    r.ownRefusals.erase(column);
    // a name may read "+10"; any other field takes it as a change of its number
    if (const auto change = relativeChange(typed); change && f->kind != KeyKind::Name) {
        // Applied to the value shown now, earlier edits included: with 50 shown, "+10" is kept as
        // the text "60", and typing "+10" again gives 70. When the result leaves the range, the
        // reason becomes this column's own refusal and the text stays as typed.
        const auto whole = applyRelative(*f, r.edited, *change);
        if (whole)
            typed = std::to_string(*whole);
        else
            r.ownRefusals[column] = whole.error();
    }
    r.texts[column] = typed;
    // Every text of the row is replayed, so the refusal of one column can appear or clear when
    // another column of the row changes.
    reapplyTypedText(row);
    rowChanged(row);
    const auto refused = r.refusals.find(column);
    // Read from the merged refusals, so it covers relative refusals and store refusals alike.
    return refused == r.refusals.end() ? QString() : QString::fromStdString(refused->second);
}

// Stores every text typed for the row over the record as read, as one Save
// of the entry's window would.
void GridModel::reapplyTypedText(int row)
{
    Row& r = m_rows[std::size_t(row)];
    // inputs and columns grow in step, so a refusal's input index maps back to its column.
    std::vector<FieldInput> inputs;
    std::vector<int> columns;
    for (const auto& [column, text] : r.texts) {
        if (r.ownRefusals.count(column))
            continue;
        inputs.push_back({fieldAt(column), text});
        columns.push_back(column);
    }
    std::vector<InputRefusal> refusals;
    // The store starts from the read bytes each time, so the result depends only on the texts as
    // they stand.
    r.edited = applyInputs(r.read, inputs, refusals, Notation::Window, ValueFit::Adjust);
    // Own refusals are copied in first, so a row with no refusals has no own refusals either.
    r.refusals = r.ownRefusals;
    for (const InputRefusal& refusal : refusals)
        r.refusals[columns[refusal.input]] = refusal.reason;
}

void GridModel::rowChanged(int row)
{
    // Column 0 is left out: the name does not change with edits.
    emit dataChanged(index(row, 1), index(row, columnCount() - 1));
    emit editsChanged();
}

// A row with any refused cell is left out even when its other cells changed, and so is a row whose
// texts give back its read bytes.
std::vector<GridModel::Change> GridModel::changes() const
{
    std::vector<Change> out;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].refusals.empty() && m_rows[i].read != m_rows[i].edited)
            out.push_back({int(i), m_rows[i].read, m_rows[i].edited});
    return out;
}

int GridModel::refusedCount() const
{
    int count = 0;
    for (const Row& r : m_rows)
        count += int(r.refusals.size());
    return count;
}

// Counts typed texts, refused ones and ones that gave back the read value included; this is the
// count that Revert and the drop questions give.
int GridModel::editedCellCount() const
{
    int count = 0;
    for (const Row& r : m_rows)
        count += int(r.texts.size());
    return count;
}

bool GridModel::hasEdits() const { return editedCellCount() > 0; }

bool GridModel::rowHasEdits(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && !m_rows[std::size_t(row)].texts.empty();
}

Bytes GridModel::readRecord(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].read : Bytes();
}

// Every row goes back to its read bytes; a row that could not be read stays empty.
void GridModel::revert()
{
    for (Row& r : m_rows) {
        r.texts.clear();
        r.refusals.clear();
        r.ownRefusals.clear();
        r.edited = r.read;
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, columnCount() - 1));
    emit editsChanged();
}

// Rows with refusals keep their texts; the window refuses Save while any exist, so after a grid
// save every row takes its edited bytes as read.
void GridModel::markSaved()
{
    for (Row& r : m_rows) {
        if (!r.refusals.empty())
            continue;
        r.read = r.edited;
        r.texts.clear();
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, columnCount() - 1));
    emit editsChanged();
}

void GridModel::recordWritten(int row, const Bytes& bytes)
{
    // A row with edits keeps its old read bytes, so its save is checked against them and refused;
    // equal bytes need no repaint.
    if (row < 0 || row >= int(m_rows.size()) || rowHasEdits(row) || m_rows[std::size_t(row)].read == bytes)
        return;
    replaceRecord(row, bytes);
}

void GridModel::replaceRecord(int row, const Bytes& bytes)
{
    Row& r = m_rows[std::size_t(row)];
    // A fresh Row clears texts, refusals and own refusals together.
    r = Row{};
    r.read = bytes;
    r.edited = bytes;
    rowChanged(row);
}
