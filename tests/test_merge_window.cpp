/*
 * Tests for the Merge window, a three-way merge in which the session's image is "ours" and two
 * files picked in turn through queued open answers are the base and "theirs". Each changed field
 * is a row of a QTreeWidget, grouped under one heading per table, with columns for entry and
 * field, base, ours, theirs and result. Take Ours and Take Theirs settle the selected rows or a
 * heading's rows, Next Conflict steps through open conflicts and wraps, and Save Merge stays
 * disabled while a conflict is open or nothing differs from the image. A save writes only the
 * merged bytes, as one undo step named Merge, after which the window merges again over the saved
 * image. Helpers copy the image, poke single bytes into files, and find rows by their "entry ·
 * field" text.
 */
#include "tests/support/cli_process.h"
#include "tests/support/test_support.h"

#include "app/app_shell.h"
#include "editors/common/labels.h"
#include "rom/entry_names.h"
#include "rom/tables.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Separator between entry label and field name in a row's first column: a middle dot with a space
// on each side.
const QString kDot = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");

// File position of a byte in a table record; for index 2 and offset 0 this is the base plus two
// record sizes.
std::uint32_t at(const Table& table, int index, int offset) { return table.base + index * table.recordSize + offset; }

// A copy of the session's image beside it, under `name`.
QString copyOfImage(Session& s, const QString& name)
{
    const QString path = QFileInfo(s.image.path()).dir().filePath(name);
    // QFile::copy does not overwrite an existing file, so any old file of that name is removed
    // first.
    QFile::remove(path);
    QFile::copy(s.image.path(), path);
    return path;
}

void poke(const QString& path, std::uint32_t position, std::uint8_t value)
{
    // The identity check is skipped so that any byte can be written into the file; a failed write
    // fails the test.
    const Status written = RomImage(path.toStdString(), IdentityCheck::Skipped).write(position, Bytes{value});
    QVERIFY(written);
}

std::uint8_t byteOf(const QString& path, std::uint32_t position) { return SampleImage::read(path).at(position); }

// Tools > Merge..., the two file dialogs answered with `base` and `other`.
QWidget* mergeWith(Session& s, const QString& base, const QString& other)
{
    // Both answers are queued before the trigger: the first answers the base dialog, the second
    // the other-file dialog, and an empty path is Cancel.
    s.platform.openAnswers << base << other;
    auto* action = s.mainWindow()->findChild<QAction*>("Merge");
    // Null when the action is missing or disabled; after a trigger, null also when no Merge window
    // was registered, which is how a refused merge shows here.
    if (!action || !action->isEnabled())
        return nullptr;
    action->trigger();
    return s.shell().windows().find("Merge");
}

QTreeWidgetItem* rowOf(QTreeWidget* list, const QString& entryAndField)
{
    // Searches column 0 of the headings and all their rows; anything but exactly one match gives
    // null, so a duplicate label fails the caller's check.
    const auto found = list->findItems(entryAndField, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.first() : nullptr;
}

QString fieldRow(const Table& table, int index, const QString& field)
{
    // a table without labels of its own (the chests) lists its entries as the core names them
    return entryLabels(table).value(index, QString::fromStdString(entryListText(table, index))) + kDot + field;
}

// Every row as "entry and field | base | ours | theirs | result", headings too.
QString dump(QTreeWidget* list)
{
    QStringList out;
    // The iterator walks every item depth first, headings before their rows, giving a full picture
    // for failure messages.
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << (*it)->text(c);
        out << cells.join(" | ");
    }
    return out.join('\n');
}

void clickItem(QTreeWidget* list, QTreeWidgetItem* item, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QVERIFY(item);
    // The item is scrolled into view first, because a row off screen has no visible rectangle to
    // click.
    list->scrollToItem(item);
    // Clicks the middle of the row; Ctrl as the modifier adds the row to the selection instead of
    // replacing it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualItemRect(item).center());
}

// Text of the status label, named bar, which reports counts and outcomes.
QString status(QWidget* window) { return child<QLabel>(window, "bar")->text(); }

}  // namespace

class MergeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void mergeListsBothSidesSettlesTheConflictAndSavesOneUndoStep();
    void nextConflictWrapsAndAHeadingSettlesItsRows();
    void aChestsTypeAndValueSettleTogether();
    void anOpenEditorShowsTheMergedValue();
    void twoHeaderedFilesAreReadWithoutTheirHeaders();
    void saveIsRefusedWhenTheImageChangedSinceTheMerge();
    void bytesOutsideAllTablesAreLeftAfterAQuestion_data();
    void bytesOutsideAllTablesAreLeftAfterAQuestion();
    void refusedFilesOpenNothing_data();
    void refusedFilesOpenNothing();
    void keyboardReachesTheButtonsAndEnterSettlesNothing();
};

void MergeWindowTest::mergeListsBothSidesSettlesTheConflictAndSavesOneUndoStep()
{
    Session s;
    const QString base = copyOfImage(s, "base.sfc");
    const QString other = copyOfImage(s, "other.sfc");
    const std::uint32_t ours2 = at(tables::weapons, 2, 0);
    const std::uint32_t theirs4 = at(tables::weapons, 4, 0);
    const std::uint32_t both5 = at(tables::weapons, 5, 0);
    const std::uint32_t armor3 = at(tables::armor, 3, 0);
    // The item flags byte is changed in both files, but in different bits, so it must merge
    // without a conflict.
    const std::uint32_t flags = at(tables::itemSecondary, 5, 0);
    const Bytes original = s.image.bytes();
    auto baseOf = [&original](std::uint32_t position) { return original.at(position); };
    // ours: a weapon, one bit of an item's flags, and the weapon both sides change
    s.image.poke(ours2, Bytes{std::uint8_t(baseOf(ours2) + 5)});
    s.image.poke(flags, Bytes{std::uint8_t(baseOf(flags) ^ 0x08)});
    // Weapon 5 differs on both sides from base (base+1 here, base+2 there), which makes the one
    // conflict.
    s.image.poke(both5, Bytes{std::uint8_t(baseOf(both5) + 1)});
    // theirs: another weapon, an armor, another bit of the same byte, the same weapon otherwise
    poke(other, theirs4, std::uint8_t(baseOf(theirs4) + 22));
    poke(other, armor3, std::uint8_t(baseOf(armor3) + 3));
    poke(other, flags, std::uint8_t(baseOf(flags) ^ 0x02));
    poke(other, both5, std::uint8_t(baseOf(both5) + 2));
    // The image as it stands before the merge, ours changes included; the save is measured against
    // it.
    const Bytes before = s.image.bytes();

    QWidget* window = mergeWith(s, base, other);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // No message may appear while the window opens.
    QVERIFY2(s.platform.messages.isEmpty(), qPrintable(s.platform.messages.join('\n')));
    auto* list = child<QTreeWidget>(window, "MergeList");
    auto* save = child<QPushButton>(window, "MergeSave");
    const QString n = QStringLiteral("%1");
    // Columns 1 to 4 of a row: base, ours, theirs, result.
    auto cells = [](QTreeWidgetItem* item) {
        QStringList out;
        for (int c = 1; c < 5; ++c)
            out << item->text(c);
        return out;
    };
    // each row: base, ours, theirs, result (the side it comes from)
    QTreeWidgetItem* conflict = rowOf(list, fieldRow(tables::weapons, 5, "Attack"));
    QVERIFY2(conflict, qPrintable(dump(list)));
    // For a base value of 10 the row reads 10, 11, 12 and "conflict": two different sides and no
    // result yet.
    QCOMPARE(cells(conflict), (QStringList{n.arg(baseOf(both5)), n.arg(baseOf(both5) + 1), n.arg(baseOf(both5) + 2), "conflict"}));
    QCOMPARE(cells(rowOf(list, fieldRow(tables::weapons, 2, "Attack"))),
             (QStringList{n.arg(baseOf(ours2)), n.arg(baseOf(ours2) + 5), n.arg(baseOf(ours2)), n.arg(baseOf(ours2) + 5) + " (ours)"}));
    QCOMPARE(cells(rowOf(list, fieldRow(tables::weapons, 4, "Attack"))).last(), n.arg(baseOf(theirs4) + 22) + " (theirs)");
    QCOMPARE(cells(rowOf(list, fieldRow(tables::armor, 3, "Defense"))).last(), n.arg(baseOf(armor3) + 3) + " (theirs)");
    QVERIFY(rowOf(list, fieldRow(tables::itemSecondary, 5, "Key Item")));
    // One flags byte gives two rows, one per changed bit field, both taken without conflict.
    QVERIFY(rowOf(list, fieldRow(tables::itemSecondary, 5, "Use in Menu")));
    // grouped by table, a heading with its count above each group
    QCOMPARE(conflict->parent()->text(0), QString("Weapons (3)"));
    QCOMPARE(rowOf(list, fieldRow(tables::armor, 3, "Defense"))->parent()->text(0), QString("Armor (1)"));
    // Three headings, for weapons, armor and item flags; the weapon heading counts its three rows.
    QCOMPARE(list->topLevelItemCount(), 3);
    // Six changes: three weapons, one armor and two flag fields, of which only weapon 5 conflicts.
    QCOMPARE(status(window), QString("1 conflict open of 6 changes."));
    QVERIFY(!save->isEnabled());
    // While a conflict is open, Save Merge is disabled and its tooltip says why.
    QVERIFY2(save->toolTip().contains("Settle the open conflict"), qPrintable(save->toolTip()));
    QVERIFY(!child<QPushButton>(window, "TakeTheirs")->isEnabled());  // nothing selected yet

    clickItem(list, conflict);
    QTest::mouseClick(child<QPushButton>(window, "TakeTheirs"), Qt::LeftButton);
    // Taking theirs puts their value in the result, marked "(theirs)".
    QCOMPARE(conflict->text(4), n.arg(baseOf(both5) + 2) + " (theirs)");
    QTest::mouseClick(child<QPushButton>(window, "NextConflict"), Qt::LeftButton);
    QCOMPARE(status(window), QString("No conflict is open."));
    QVERIFY(save->isEnabled());

    QTest::mouseClick(save, Qt::LeftButton);
    // the merged records, and not a byte besides
    std::vector<std::size_t> merged{theirs4, both5, armor3, flags};
    std::sort(merged.begin(), merged.end());
    // Only four bytes change; weapon 2 is left out because the image already holds our value
    // there.
    QCOMPARE(changedOffsets(before, s.image.bytes()), merged);
    QCOMPARE(byteOf(s.image.path(), theirs4), std::uint8_t(baseOf(theirs4) + 22));
    QCOMPARE(byteOf(s.image.path(), both5), std::uint8_t(baseOf(both5) + 2));
    QCOMPARE(byteOf(s.image.path(), armor3), std::uint8_t(baseOf(armor3) + 3));
    // The flags byte keeps both flipped bits, ours and theirs.
    QCOMPARE(byteOf(s.image.path(), flags), std::uint8_t(baseOf(flags) ^ 0x08 ^ 0x02));
    QCOMPARE(byteOf(s.image.path(), ours2), std::uint8_t(baseOf(ours2) + 5));
    QCOMPARE(s.shell().historyNotifier().history().entries().size(), std::size_t(1));
    QCOMPARE(s.shell().historyNotifier().history().entries()[0].source, std::string("Merge"));
    // A single history entry with the source Merge, so one undo takes back the whole merge.
    QVERIFY2(status(window).startsWith("Merged 4 entries of other.sfc into this image as one save"), qPrintable(status(window)));
    // the base and the other image are only read
    QVERIFY(SampleImage::read(base) == original);
    // merged again over the image saved: the side taken stays taken, nothing is left to write
    QCOMPARE(rowOf(list, fieldRow(tables::weapons, 5, "Attack"))->text(4), n.arg(baseOf(both5) + 2) + " (both)");
    QVERIFY(!save->isEnabled());

    auto* undo = s.mainWindow()->findChild<QAction*>("UndoSave");
    QVERIFY(undo && undo->isEnabled());
    // Undo restores the image as it was before the save, and the merge is compared again against
    // it.
    undo->trigger();
    QVERIFY(s.image.bytes() == before);
    // the merge follows the undo, its conflict settled as before
    QCOMPARE(rowOf(list, fieldRow(tables::weapons, 5, "Attack"))->text(4), n.arg(baseOf(both5) + 2) + " (theirs)");
    QVERIFY(save->isEnabled());
    QVERIFY(s.platform.messages.isEmpty());
}

void MergeWindowTest::nextConflictWrapsAndAHeadingSettlesItsRows()
{
    Session s;
    const QString base = copyOfImage(s, "base.sfc");
    const QString other = copyOfImage(s, "other.sfc");
    // three conflicts: weapons 1 and 3, armor 2; weapon 6 changed by theirs alone
    const struct {
        const Table* table;
        int index;
    } conflicts[] = {{&tables::weapons, 1}, {&tables::weapons, 3}, {&tables::armor, 2}};
    for (const auto& c : conflicts) {
        // For each conflict our byte gets base+1 and theirs base+2.
        const std::uint32_t position = at(*c.table, c.index, 0);
        const std::uint8_t was = s.image.bytesAt(position, 1)[0];
        s.image.poke(position, Bytes{std::uint8_t(was + 1)});
        poke(other, position, std::uint8_t(was + 2));
    }
    // Weapon 6 changes in theirs only: a clean row that Next Conflict must skip.
    poke(other, at(tables::weapons, 6, 0), std::uint8_t(s.image.bytesAt(at(tables::weapons, 6, 0), 1)[0] + 4));
    QWidget* window = mergeWith(s, base, other);
    QVERIFY(window);
    auto* list = child<QTreeWidget>(window, "MergeList");
    auto* next = child<QPushButton>(window, "NextConflict");
    QTreeWidgetItem* weapon1 = rowOf(list, fieldRow(tables::weapons, 1, "Attack"));
    QTreeWidgetItem* weapon3 = rowOf(list, fieldRow(tables::weapons, 3, "Attack"));
    QTreeWidgetItem* armor2 = rowOf(list, fieldRow(tables::armor, 2, "Defense"));
    QVERIFY2(weapon1 && weapon3 && armor2, qPrintable(dump(list)));
    // Four changes, three of them conflicts.
    QCOMPARE(status(window), QString("3 conflicts open of 4 changes."));
    // over the clean row of weapon 6 and the heading, round to the top again
    for (QTreeWidgetItem* expected : {weapon1, weapon3, armor2, weapon1}) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(list->currentItem(), expected);
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{expected});
    }
    // the Weapons heading stands for its two conflicts; the armor stays open
    clickItem(list, weapon1->parent());
    QTest::mouseClick(child<QPushButton>(window, "TakeOurs"), Qt::LeftButton);
    QVERIFY(weapon1->text(4).endsWith(" (ours)"));
    QVERIFY(weapon3->text(4).endsWith(" (ours)"));
    QCOMPARE(armor2->text(4), QString("conflict"));
    QCOMPARE(status(window), QString("Took ours for 2 conflicts."));
    // With one conflict left, Next lands on it each time.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(list->currentItem(), armor2);
    }
    // a side taken may be changed: Take Theirs over a settled row
    clickItem(list, weapon3);
    // A Ctrl-click adds armor 2 to the selection, so Take Theirs settles both rows, replacing the
    // earlier "(ours)" on weapon 3.
    clickItem(list, armor2, Qt::ControlModifier);
    QTest::mouseClick(child<QPushButton>(window, "TakeTheirs"), Qt::LeftButton);
    QVERIFY(weapon3->text(4).endsWith(" (theirs)"));
    QVERIFY(armor2->text(4).endsWith(" (theirs)"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(status(window), QString("No conflict is open."));
    QVERIFY(child<QPushButton>(window, "MergeSave")->isEnabled());
    QVERIFY(s.platform.messages.isEmpty());
}

void MergeWindowTest::aChestsTypeAndValueSettleTogether()
{
    Session s;
    const QString base = copyOfImage(s, "base.sfc");
    const QString other = copyOfImage(s, "other.sfc");
    // the contents word of chest 30: gold 100 here, event 5 there
    const std::uint32_t word = at(tables::chests, 30, 2);
    // Both bytes of the word differ on both sides, so type and value each show a conflict.
    s.image.poke(word, Bytes{100, 0x80});
    poke(other, word, 5);
    poke(other, word + 1, 0x40);
    QWidget* window = mergeWith(s, base, other);
    QVERIFY(window);
    auto* list = child<QTreeWidget>(window, "MergeList");
    QTreeWidgetItem* type = rowOf(list, fieldRow(tables::chests, 30, "Treasure Type"));
    QTreeWidgetItem* value = rowOf(list, fieldRow(tables::chests, 30, "Value"));
    QVERIFY2(type && value, qPrintable(dump(list)));
    QCOMPARE(type->text(4), QString("conflict"));
    QCOMPARE(value->text(4), QString("conflict"));
    QCOMPARE(status(window), QString("2 conflicts open of 2 changes."));
    // one word: taking theirs for the type takes its value with it
    clickItem(list, type);
    QTest::mouseClick(child<QPushButton>(window, "TakeTheirs"), Qt::LeftButton);
    QVERIFY(type->text(4).endsWith(" (theirs)"));
    // The value is the whole word read low byte first: 5 + 0x40 × 256 = 16389.
    QCOMPARE(value->text(4), QString("16389 (theirs)"));  // an event's value is its whole word
    QVERIFY(child<QPushButton>(window, "MergeSave")->isEnabled());
    const Bytes before = s.image.bytes();
    QTest::mouseClick(child<QPushButton>(window, "MergeSave"), Qt::LeftButton);
    // Only the two bytes of the word are written.
    QCOMPARE(changedOffsets(before, s.image.bytes()), offsetRange(word, 2));
    QCOMPARE(s.image.bytesAt(word, 2), (Bytes{5, 0x40}));
}

void MergeWindowTest::anOpenEditorShowsTheMergedValue()
{
    Session s;
    const QString base = copyOfImage(s, "base.sfc");
    const QString other = copyOfImage(s, "other.sfc");
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    const std::uint8_t theirs = std::uint8_t(s.image.bytesAt(attack, 1)[0] + 9);
    poke(other, attack, theirs);
    QWidget* weapon = s.openEditor(3, "Weapon");
    // Row 4 of the weapon editor shows the weapon whose attack theirs changes, still at its old
    // value before the merge.
    clickRow(child<QListWidget>(weapon, "List1"), 4);
    QCOMPARE(child<QLineEdit>(weapon, "Text1")->text(), QString::number(theirs - 9));

    QWidget* window = mergeWith(s, base, other);
    QVERIFY(window);
    // One change and no conflict, so Save Merge is enabled right away.
    QCOMPARE(status(window), QString("No conflict open; 1 change. Save Merge writes them."));
    QTest::mouseClick(child<QPushButton>(window, "MergeSave"), Qt::LeftButton);
    QCOMPARE(byteOf(s.image.path(), attack), theirs);
    // The open editor shows the saved value without being reopened.
    QCOMPARE(child<QLineEdit>(weapon, "Text1")->text(), QString::number(theirs));
}

void MergeWindowTest::saveIsRefusedWhenTheImageChangedSinceTheMerge()
{
    Session s;
    const QString base = copyOfImage(s, "base.sfc");
    const QString other = copyOfImage(s, "other.sfc");
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    poke(other, attack, std::uint8_t(s.image.bytesAt(attack, 1)[0] + 5));
    QWidget* window = mergeWith(s, base, other);
    QVERIFY(window);
    // another program writes the weapon's other byte meanwhile
    s.image.poke(at(tables::weapons, 4, 2), Bytes{0x33});
    const Bytes before = s.image.bytes();
    QTest::mouseClick(child<QPushButton>(window, "MergeSave"), Qt::LeftButton);
    // The save is refused before writing anything, with a message and no history entry.
    QVERIFY(s.image.bytes() == before);
    QCOMPARE(s.platform.messages.size(), 1);
    QVERIFY2(s.platform.messages[0].contains("was changed in the image since it was merged"), qPrintable(s.platform.messages[0]));
    QVERIFY(s.shell().historyNotifier().history().entries().empty());
    // merged again over what the image holds now: a second Save Merge writes the weapon's attack alone
    QTest::mouseClick(child<QPushButton>(window, "MergeSave"), Qt::LeftButton);
    QCOMPARE(changedOffsets(before, s.image.bytes()), offsetRange(attack, 1));
}

void MergeWindowTest::bytesOutsideAllTablesAreLeftAfterAQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void MergeWindowTest::bytesOutsideAllTablesAreLeftAfterAQuestion()
{
    QFETCH(bool, yes);
    Session s;
    const QString base = copyOfImage(s, "base.sfc");
    const QString other = copyOfImage(s, "other.sfc");
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    poke(other, attack, std::uint8_t(s.image.bytesAt(attack, 1)[0] + 5));
    // Position 0x200 lies outside every table, so its change appears as a run of bytes, not as a
    // field row.
    poke(other, 0x200, std::uint8_t(s.image.bytesAt(0x200, 1)[0] ^ 0xFF));
    QWidget* window = mergeWith(s, base, other);
    QVERIFY(window);
    auto* list = child<QTreeWidget>(window, "MergeList");
    // Such a run is labelled by its first and last positions and its length.
    QTreeWidgetItem* run = rowOf(list, "0x000200-0x000200 (1 byte)");
    QVERIFY2(run, qPrintable(dump(list)));
    QCOMPARE(run->text(4), QString("from theirs"));
    const Bytes before = s.image.bytes();
    // The fake platform answers the save's question with the row's value.
    s.platform.askAnswers << yes;
    QTest::mouseClick(child<QPushButton>(window, "MergeSave"), Qt::LeftButton);
    QCOMPARE(s.platform.questions.size(), 1);
    // The question names the run of bytes that would be left out.
    QVERIFY2(s.platform.questions[0].contains("bytes outside all tables (0x000200-0x000200 (1 byte))"),
             qPrintable(s.platform.questions[0]));
    // Yes writes the weapon's record alone; No writes nothing
    QCOMPARE(changedOffsets(before, s.image.bytes()), yes ? offsetRange(attack, 1) : std::vector<std::size_t>{});
    QCOMPARE(s.shell().historyNotifier().history().entries().size(), std::size_t(yes ? 1 : 0));
}

void MergeWindowTest::twoHeaderedFilesAreReadWithoutTheirHeaders()
{
    Session s;
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    const std::uint8_t theirs = std::uint8_t(s.image.bytesAt(attack, 1)[0] + 3);
    const QDir folder = QFileInfo(s.image.path()).dir();
    auto headeredCopy = [&s, &folder](const QString& name, std::uint32_t position, std::uint8_t value) {
        // 512 zero bytes in front of the image stand for a copier header, so every table position
        // in the file moves 512 bytes on.
        Bytes file(512, 0);
        const Bytes image = s.image.bytes();
        file.insert(file.end(), image.begin(), image.end());
        file[512 + position] = value;
        writeFile(folder.filePath(name), QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
        return file;
    };
    headeredCopy("base.smc", attack, s.image.bytesAt(attack, 1)[0]);
    const Bytes other = headeredCopy("other.smc", attack, theirs);
    QWidget* window = mergeWith(s, folder.filePath("base.smc"), folder.filePath("other.smc"));
    QVERIFY2(window, qPrintable(s.platform.messages.join('\n')));
    // The label of file names says that the other file was read without its header.
    QVERIFY(child<QLabel>(window, "Files")->text().contains("other.smc (read without its copier header)"));
    QCOMPARE(status(window), QString("No conflict open; 1 change. Save Merge writes them."));
    const Bytes before = s.image.bytes();
    QTest::mouseClick(child<QPushButton>(window, "MergeSave"), Qt::LeftButton);
    // The image itself has no header, so the change lands at the table position itself, not 512
    // bytes on.
    QCOMPARE(changedOffsets(before, s.image.bytes()), offsetRange(attack, 1));
    QCOMPARE(s.image.bytesAt(attack, 1)[0], theirs);
    QVERIFY(SampleImage::read(folder.filePath("other.smc")) == other);  // only read
}

void MergeWindowTest::refusedFilesOpenNothing_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("message");
    // files made in the test: "game" a copy of the image, "notes" no image, "longer" the
    // image with more bytes, "headered" the image behind a copier header; "" is Cancel
    QTest::newRow("base not the game") << "notes" << "game" << "notes.sfc is not a Veldra Saga ROM; nothing was merged.";
    QTest::newRow("other not the game") << "game" << "notes" << "notes.sfc is not a Veldra Saga ROM; nothing was merged.";
    QTest::newRow("other of another size") << "game" << "longer"
                                           << "longer.sfc holds 4227072 bytes of the game and this image 4194304";
    QTest::newRow("header on one side only") << "game" << "headered"
                                             << "headered.smc has a 512-byte copier header and game.sfc has none";
    // A Cancel in either dialog ends the merge without any message.
    QTest::newRow("other cancelled") << "game" << "" << "";
    QTest::newRow("base cancelled") << "" << "game" << "";
}

void MergeWindowTest::refusedFilesOpenNothing()
{
    QFETCH(QString, base);
    QFETCH(QString, other);
    QFETCH(QString, message);
    Session s;
    const Bytes image = s.image.bytes();
    const QDir folder = QFileInfo(s.image.path()).dir();
    writeFile(folder.filePath("game.sfc"), QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    writeFile(folder.filePath("notes.sfc"), QByteArray(0x20000, 'x'));
    Bytes longer = image;
    // The extra bytes are filled with 0xFF.
    longer.resize(image.size() + 0x8000, 0xFF);
    writeFile(folder.filePath("longer.sfc"), QByteArray(reinterpret_cast<const char*>(longer.data()), qsizetype(longer.size())));
    Bytes headered(512, 0);
    headered.insert(headered.end(), image.begin(), image.end());
    writeFile(folder.filePath("headered.smc"),
              QByteArray(reinterpret_cast<const char*>(headered.data()), qsizetype(headered.size())));
    auto pathOf = [&folder](const QString& name) {
        // An empty name stays an empty path, which is Cancel; only "headered" takes the .smc
        // extension.
        return name.isEmpty() ? QString() : folder.filePath(name + (name == "headered" ? ".smc" : ".sfc"));
    };

    // No refused case may open a Merge window, write to the image or add history.
    QVERIFY(!mergeWith(s, pathOf(base), pathOf(other)));
    if (message.isEmpty()) {
        QVERIFY(s.platform.messages.isEmpty());
    } else {
        QCOMPARE(s.platform.messages.size(), 1);
        QVERIFY2(s.platform.messages[0].contains(message), qPrintable(s.platform.messages[0]));
    }
    QVERIFY(s.image.bytes() == image);
    QVERIFY(s.shell().historyNotifier().history().entries().empty());
}

void MergeWindowTest::keyboardReachesTheButtonsAndEnterSettlesNothing()
{
    Session s;
    const QString base = copyOfImage(s, "base.sfc");
    const QString other = copyOfImage(s, "other.sfc");
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    const std::uint8_t was = s.image.bytesAt(attack, 1)[0];
    s.image.poke(attack, Bytes{std::uint8_t(was + 1)});
    poke(other, attack, std::uint8_t(was + 2));
    QWidget* window = mergeWith(s, base, other);
    QVERIFY(window);
    // The window must be the active window, or the key and focus checks below would go nowhere.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* list = child<QTreeWidget>(window, "MergeList");
    QTreeWidgetItem* conflict = rowOf(list, fieldRow(tables::weapons, 4, "Attack"));
    QVERIFY(conflict);
    list->setFocus();
    // Down from the heading to the conflict, as a user would
    list->setCurrentItem(conflict->parent());
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem(), conflict);
    QVERIFY(conflict->isSelected());
    const Bytes before = s.image.bytes();
    // Neither Return nor Enter settles the conflict or saves, and the window stays open.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(list, key);
    QCOMPARE(conflict->text(4), QString("conflict"));
    QVERIFY(s.image.bytes() == before);
    QVERIFY(window->isVisible());

    // Tab: the list, then the buttons in their row (Save Merge is greyed, so skipped)
    QStringList order;
    // Four presses of Tab move through the three enabled buttons and back to the list; the
    // disabled Save Merge is not in the cycle.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"TakeOurs", "TakeTheirs", "NextConflict", "MergeList"}));
    // Tab to Take Ours and Space on it: the selected conflict takes ours; there is nothing to write then
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(window, "TakeOurs"));
    // Space presses the focused Take Ours; ours already matches the image, so Save Merge turns
    // disabled and its tooltip says there is nothing to write.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(conflict->text(4), QString::number(was + 1) + " (ours)");
    QVERIFY(!child<QPushButton>(window, "MergeSave")->isEnabled());
    QVERIFY2(child<QPushButton>(window, "MergeSave")->toolTip().contains("nothing to write"),
             qPrintable(child<QPushButton>(window, "MergeSave")->toolTip()));
}

// QTEST_MAIN runs the slots in an application object; the .moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(MergeWindowTest)
#include "test_merge_window.moc"
