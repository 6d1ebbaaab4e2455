/*
 * Drives the Compare window and the Run in Emulator action end to end through a test Session, as a
 * user would: it triggers named actions, clicks list rows and buttons, and answers file and
 * question dialogs by queuing answers on the session's platform. The Compare tests write a changed
 * copy of the session image, or a BPS or IPS patch made from it, beside the image. They then check
 * the listed rows, stepping between rows, taking values into the image as one history step, and
 * each refusal. The emulator tests set the command to a small shell script that writes its
 * arguments to a file, so argument splitting, the checksum question and start errors can be
 * checked. The helpers in the anonymous namespace are shared by every slot, and each slot builds
 * its own Session.
 */
#include "tests/support/cli_process.h"
#include "tests/support/test_support.h"

#include "app/app_shell.h"
#include "editors/compare/compare_window.h"
#include "app/emulator.h"
#include "editors/common/labels.h"
#include "editors/enemy/monster_window.h"
#include "rom/formats/bps_patch.h"
#include "rom/formats/ips_patch.h"
#include "rom/history/field_changes.h"
#include "rom/image_facts.h"
#include "rom/tables.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace {

// Separator the Compare rows put between table, entry and field (a blank, a middle dot, a blank);
// expected rows are built with it so they match the window's text exactly.
const QString kDot = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");

void trigger(Session& s, const char* name)
{
    // A missing or disabled action records a failure, and the helper returns before triggering
    // anything; the calling test goes on but is already marked failed.
    auto* action = s.mainWindow()->findChild<QAction*>(name);
    QVERIFY2(action, name);
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
}

// File offset of a field: the table base plus whole records plus the offset inside the record. For
// example, base 0x1000, record size 12, index 4 and offset 0 give 0x1000 + 48 = 0x1030.
std::uint32_t at(const Table& table, int index, int offset) { return table.base + index * table.recordSize + offset; }

// A copy of the session's image beside it, under `name`.
QString copyOfImage(Session& s, const QString& name)
{
    const QString path = QFileInfo(s.image.path()).dir().filePath(name);
    // QFile::copy does not overwrite an existing file, so any copy left from an earlier run is
    // removed first.
    QFile::remove(path);
    QFile::copy(s.image.path(), path);
    return path;
}

void poke(const QString& path, std::uint32_t position, std::uint8_t value)
{
    // The identity check is skipped so that a copy made different on purpose can still be opened
    // and written; a failed write fails the calling test.
    const Status written = RomImage(path.toStdString(), IdentityCheck::Skipped).write(position, Bytes{value});
    QVERIFY(written);
}

int rowOf(QListWidget* list, const QString& text)
{
    // Returns the first row with exactly this text, or -1 when there is none. The tests compare
    // against 0 with "> 0" because row 0 is a table heading in every list shown.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

QStringList rows(QListWidget* list)
{
    // All row texts in order, used for whole-list comparisons and for readable failure messages.
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A list row chosen as a user's click (Ctrl held to add it to the selection).
void clickListRow(QListWidget* list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QVERIFY(row >= 0);
    // Scrolling first keeps visualItemRect inside the viewport, so the click lands on the row and
    // goes through the list's normal mouse selection.
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualItemRect(list->item(row)).center());
}

// The Compare window on the session's image and `other`.
QWidget* compareWith(Session& s, const QString& other)
{
    // Queued as the answer to the next open-file dialog; an empty string answers it as Cancel. The
    // tests read a null result as no window opened.
    s.platform.openAnswers << other;
    trigger(s, "Compare");
    return s.shell().windows().find("Compare");
}

// Uses the same entry labels as the window, so the expected row text follows any renaming of
// weapons.
QString weaponName(int index) { return entryLabels(tables::weapons).at(index); }

// A stand-in emulator: writes each argument it was given on a line of `args`.
QString standInEmulator(const QString& folder, const QString& args)
{
    // The blank in the file name means the command must quote the script path, which checks that
    // quoting reaches the program.
    const QString script = QDir(folder).filePath("emu lator.sh");
    // The script writes the arguments to a .tmp file and then moves it into place, so the file
    // only appears once it is complete; the tests' wait for it to exist never reads a partial
    // file.
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + ".tmp'\nmv '" + args.toUtf8() + ".tmp' '"
                          + args.toUtf8() + "'\n");
    // Owner read, write and execute only; without the execute bit the command would be refused as
    // not a program that can be run.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

// Settings > Emulator..., typed and confirmed as a user would.
void setCommand(Session& s, const QString& command)
{
    // Goes through the real dialog, so its check of the command also runs; a command the dialog
    // refuses leaves the setting unchanged.
    trigger(s, "EmulatorSettings");
    QWidget* dialog = s.shell().windows().find("Emulator");
    QVERIFY(dialog);
    typeInto(child<QLineEdit>(dialog, "EmulatorCommand"), command);
    QTest::mouseClick(child<QPushButton>(dialog, "OK"), Qt::LeftButton);
}

// Reads the file from disk, so it shows the checksum as saved, not any in-memory state.
bool checksumOk(const QString& path) { return describeImage(SampleImage::read(path)).checksumOk; }

}  // namespace

// QtTest runs each private slot as one test; a slot ending in _data supplies the rows for the slot
// of the same name.
class ToolsTest : public QObject {
    Q_OBJECT
private slots:
    void compareListsFieldsByTableAndTakesValuesAsOneUndoStep();
    void compareRefusesAFileThatIsNotTheGame();
    void compareTakesAHeaderedImageWithoutItsHeader();
    void compareWithAPatchTakesItsValues_data();
    void compareWithAPatchTakesItsValues();
    void compareRefusesAPatchForAnotherImage();
    void nextAndPreviousStepOverHeadings();
    void openEntryShowsTheEntryInItsEditor();
    void compareFollowsTheImageLoaded();
    void takeIsRefusedWhenTheImageChangedSinceTheCompare();
    void emulatorStartsOnTheImagePathWithoutAShell();
    void staleChecksumIsFixedOnYesAndLeftOnNo_data();
    void staleChecksumIsFixedOnYesAndLeftOnNo();
    void missingCommandOpensTheSettings();
    void runInEmulatorNamesTheGridsUnsavedEdits();
    void commandThatCannotStartIsReported_data();
    void commandThatCannotStartIsReported();
};

void ToolsTest::compareListsFieldsByTableAndTakesValuesAsOneUndoStep()
{
    Session s;
    const QString other = copyOfImage(s, "other.sfc");
    // First byte of weapon 4 (its Attack) and first byte of item-secondary entry 5 (its flags).
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    const std::uint32_t flags = at(tables::itemSecondary, 5, 0);
    const std::uint8_t attackA = s.image.bytesAt(attack, 1)[0];
    // The addition wraps modulo 256 in uint8_t, so the value always differs from attackA; for
    // example, 250 + 22 gives 16.
    const std::uint8_t attackB = std::uint8_t(attackA + 22);
    const std::uint8_t flagsA = s.image.bytesAt(flags, 1)[0];
    poke(other, attack, attackB);
    // the other image flips Key Item (bit 3) and Use in Menu (bit 1); only Key Item is taken
    poke(other, flags, std::uint8_t(flagsA ^ 0x08 ^ 0x02));
    // Flipping every bit of one byte at 0x200 makes the one difference that lies in no table; the
    // list reports it last.
    poke(other, 0x200, std::uint8_t(s.image.bytesAt(0x200, 1)[0] ^ 0xFF));
    // Snapshot used to check exactly which bytes the take changes and that Undo Save restores them
    // all.
    const Bytes before = s.image.bytes();

    QWidget* window = compareWith(s, other);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    auto* list = child<QListWidget>(window, "CompareList");
    const QString attackRow = "Weapons" + kDot + weaponName(4) + kDot
                              + QString("Attack: %1 -> %2").arg(attackA).arg(attackB);
    const QString itemName = entryLabels(tables::itemSecondary).at(5);
    const QString keyRow = "Item secondary" + kDot + itemName + kDot
                           + QString("Key Item: %1 -> %2").arg(flagsA & 0x08 ? "on" : "off", flagsA & 0x08 ? "off" : "on");
    const QString menuRow = "Item secondary" + kDot + itemName + kDot
                            + QString("Use in Menu: %1 -> %2").arg(flagsA & 0x02 ? "on" : "off", flagsA & 0x02 ? "off" : "on");
    QVERIFY2(rowOf(list, attackRow) > 0, qPrintable(rows(list).join('\n')));
    QVERIFY2(rowOf(list, keyRow) > 0, qPrintable(rows(list).join('\n')));
    QVERIFY(rowOf(list, menuRow) > 0);
    // a heading for each table, the bytes outside all tables last
    QCOMPARE(rowOf(list, "Weapons (1)"), rowOf(list, attackRow) - 1);
    QVERIFY(rowOf(list, "Item secondary (2)") > rowOf(list, attackRow));
    QCOMPARE(list->item(list->count() - 1)->text(), "Outside all tables" + kDot + "0x000200-0x000200 (1 byte)");
    // Seven rows in all, so no other byte of the copy differs.
    QCOMPARE(list->count(), 7);

    clickListRow(list, rowOf(list, attackRow));
    // Ctrl adds the flags row to the selection, so one press of TakeValue takes both fields.
    clickListRow(list, rowOf(list, keyRow), Qt::ControlModifier);
    QTest::mouseClick(child<QPushButton>(window, "TakeValue"), Qt::LeftButton);

    // Only the two selected fields are written: the Use in Menu bit and the byte at 0x200 are left
    // as they were.
    QCOMPARE(changedOffsets(before, s.image.bytes()), (std::vector<std::size_t>{attack, flags}));
    QCOMPARE(s.image.bytesAt(attack, 1)[0], attackB);
    QCOMPARE(s.image.bytesAt(flags, 1)[0], std::uint8_t(flagsA ^ 0x08));  // Use in Menu kept as it was
    // Both values taken form a single history entry.
    QCOMPARE(s.shell().historyNotifier().history().entries().size(), std::size_t(1));
    // the list follows the save: the values taken are no longer listed
    QCOMPARE(rowOf(list, attackRow), -1);
    QCOMPARE(rowOf(list, keyRow), -1);
    QVERIFY(rowOf(list, menuRow) > 0);

    // Undo Save takes the whole step back, and the list again shows both differences it had
    // removed.
    trigger(s, "UndoSave");
    QVERIFY(s.image.bytes() == before);
    QVERIFY(rowOf(list, attackRow) > 0);
    QVERIFY(rowOf(list, keyRow) > 0);
    QVERIFY(s.platform.messages.isEmpty());
}

void ToolsTest::compareRefusesAFileThatIsNotTheGame()
{
    Session s;
    const QString other = QFileInfo(s.image.path()).dir().filePath("notes.sfc");
    // A file of the right kind of name but holding only 'x' bytes, which the image check refuses
    // with one message.
    writeFile(other, QByteArray(0x20000, 'x'));
    QVERIFY(!compareWith(s, other));
    QCOMPARE(s.platform.messages.size(), 1);
    QVERIFY(s.platform.messages[0].contains("notes.sfc is not a Veldra Saga ROM"));
    // Cancel opens nothing either
    QVERIFY(!compareWith(s, QString()));
    // Cancel adds no message to the one already there.
    QCOMPARE(s.platform.messages.size(), 1);
}

void ToolsTest::compareTakesAHeaderedImageWithoutItsHeader()
{
    Session s;
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    const std::uint8_t theirs = std::uint8_t(s.image.bytesAt(attack, 1)[0] + 3);
    // 512 zero bytes placed in front of the image, as a copier header; every image offset in the
    // other file moves up by 512.
    Bytes headered(512, 0);
    const Bytes image = s.image.bytes();
    headered.insert(headered.end(), image.begin(), image.end());
    // The changed byte sits at attack + 512 in the headered file, so it lines up with attack only
    // once the header is skipped.
    headered[512 + attack] = theirs;
    const QString other = QFileInfo(s.image.path()).dir().filePath("other.smc");
    writeFile(other, QByteArray(reinterpret_cast<const char*>(headered.data()), qsizetype(headered.size())));
    QWidget* window = compareWith(s, other);
    QVERIFY(window);
    QVERIFY2(s.platform.messages.isEmpty(), qPrintable(s.platform.messages.join('\n')));
    auto* list = child<QListWidget>(window, "CompareList");
    QCOMPARE(list->count(), 2);  // the heading and the one field: the header itself is no difference
    const QString status = child<QLabel>(window, "bar")->text();
    // The status counts one difference and mentions the copier header it skipped.
    QVERIFY2(status.startsWith("1 difference between this image and other.smc.") && status.contains("copier header"),
             qPrintable(status));

    // Previous with nothing selected steps to the last difference
    QTest::mouseClick(child<QPushButton>(window, "PreviousDifference"), Qt::LeftButton);
    QCOMPARE(list->currentRow(), 1);
    // A Ctrl-click on the only selected row deselects it, so the second Previous starts again from
    // no selection.
    clickListRow(list, 1, Qt::ControlModifier);  // deselected again
    QVERIFY(list->selectedItems().isEmpty());
    QTest::mouseClick(child<QPushButton>(window, "PreviousDifference"), Qt::LeftButton);
    // Previous again selects just the last difference rather than adding to the selection.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->currentRow(), 1);

    const Bytes before = s.image.bytes();
    QTest::mouseClick(child<QPushButton>(window, "TakeValue"), Qt::LeftButton);
    // Only the single attack byte is written, at its offset without the header.
    QCOMPARE(changedOffsets(before, s.image.bytes()), offsetRange(attack, 1));
    QCOMPARE(s.image.bytesAt(attack, 1)[0], theirs);
    QCOMPARE(SampleImage::read(other), headered);  // the other file is only read
}

void ToolsTest::compareWithAPatchTakesItsValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bps") << "hack.bps";
    QTest::newRow("ips") << "hack.ips";
    // told by its first bytes where the name does not say it is a patch
    QTest::newRow("bps by its bytes") << "hack.dat";
}

void ToolsTest::compareWithAPatchTakesItsValues()
{
    QFETCH(QString, name);
    Session s;
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    const std::uint32_t flags = at(tables::itemSecondary, 5, 0);
    const Bytes before = s.image.bytes();
    Bytes patched = before;
    patched[attack] = std::uint8_t(before[attack] + 22);
    patched[flags] ^= 0x08;
    const QString patchPath = QFileInfo(s.image.path()).dir().filePath(name);
    // Only an ".ips" name gets an IPS patch; createIps's result is dereferenced, which assumes it
    // made one for this small change.
    const Bytes patch = name.endsWith(".ips") ? *createIps(before, patched) : createBps(before, patched);
    writeFile(patchPath, QByteArray(reinterpret_cast<const char*>(patch.data()), qsizetype(patch.size())));

    QWidget* window = compareWith(s, patchPath);
    QVERIFY2(window, qPrintable(s.platform.messages.join('\n')));
    // The file dialog offers images and both patch kinds under one filter first.
    QVERIFY(s.platform.openFilters.last().startsWith("Images and patches (*.smc *.sfc *.bps *.ips);;"));
    auto* list = child<QListWidget>(window, "CompareList");
    const QString attackRow = "Weapons" + kDot + weaponName(4) + kDot
                              + QString("Attack: %1 -> %2").arg(before[attack]).arg(patched[attack]);
    const QString itemName = entryLabels(tables::itemSecondary).at(5);
    QCOMPARE(rows(list), QStringList({"Weapons (1)", attackRow, "Item secondary (1)",
                                      "Item secondary" + kDot + itemName + kDot
                                          + QString("Key Item: %1 -> %2")
                                                .arg(before[flags] & 0x08 ? "on" : "off", before[flags] & 0x08 ? "off" : "on")}));
    // The Files label shows the comparison is against the current image with the patch applied,
    // not against a file.
    QVERIFY2(child<QLabel>(window, "Files")->text().contains("this image with the patch " + patchPath + " applied"),
             qPrintable(child<QLabel>(window, "Files")->text()));
    QCOMPARE(child<QLabel>(window, "bar")->text(),
             QString("2 differences between this image and the patched image (%1).").arg(name));

    clickListRow(list, rowOf(list, attackRow));
    QTest::mouseClick(child<QPushButton>(window, "TakeValue"), Qt::LeftButton);
    QCOMPARE(changedOffsets(before, s.image.bytes()), offsetRange(attack, 1));
    QCOMPARE(s.image.bytesAt(attack, 1)[0], patched[attack]);
    // the patched image stays as it was made: the value taken leaves the list, the other stays
    QCOMPARE(rowOf(list, attackRow), -1);
    // What remains is the Item secondary heading and its Key Item row.
    QCOMPARE(list->count(), 2);
    QCOMPARE(SampleImage::read(patchPath), patch);  // the patch is only read
    QVERIFY(s.platform.messages.isEmpty());

    // another image loaded is patched anew: a BPS for the first image refuses it
    const QString second = copyOfImage(s, "second.sfc");
    // The second image differs from the first at 0x200, so the patch is applied to a different
    // image after the load.
    poke(second, 0x200, std::uint8_t(before[0x200] ^ 0xFF));
    s.load(second);
    const QString status = child<QLabel>(window, "bar")->text();
    if (name.endsWith(".ips")) {
        // the attack taken is in the second image already: the key item is left
        QCOMPARE(status, QString("1 difference between this image and the patched image (hack.ips)."));
    } else {
        // A BPS patch holds its source's CRC32, which the second image no longer matches, so the
        // window shows the refusal and an empty list.
        QVERIFY2(status.startsWith("Not compared: " + name + " cannot be applied to this image: the patch was made for "
                                   "an image with CRC32 "),
                 qPrintable(status));
        QCOMPARE(list->count(), 0);
    }
}

void ToolsTest::compareRefusesAPatchForAnotherImage()
{
    Session s;
    const Bytes before = s.image.bytes();
    Bytes otherBase = before;
    // The patch is made from a base that differs from the session image at 0x200, so its source
    // checksum cannot match.
    otherBase[0x200] ^= 0xFF;
    Bytes otherTarget = otherBase;
    // Any change to the target works here; one bit of the attack byte is flipped.
    otherTarget[at(tables::weapons, 4, 0)] ^= 0x01;
    const QString patchPath = QFileInfo(s.image.path()).dir().filePath("other.bps");
    const Bytes patch = createBps(otherBase, otherTarget);
    writeFile(patchPath, QByteArray(reinterpret_cast<const char*>(patch.data()), qsizetype(patch.size())));
    QVERIFY(!compareWith(s, patchPath));
    QCOMPARE(s.platform.messages.size(), 1);
    // The message names the file and the cause, and ends by saying nothing was compared.
    QVERIFY2(s.platform.messages[0].startsWith("other.bps cannot be applied to this image: the patch was made for an "
                                               "image with CRC32 ")
                 && s.platform.messages[0].endsWith("Nothing was compared."),
             qPrintable(s.platform.messages[0]));
    // a file that only says it is a patch is refused the same way
    const QString notPatch = QFileInfo(s.image.path()).dir().filePath("notes.ips");
    // The content is not a patch, so the ".ips" name alone does not get it applied.
    writeFile(notPatch, "hello");
    QVERIFY(!compareWith(s, notPatch));
    QCOMPARE(s.platform.messages.size(), 2);
    QVERIFY2(s.platform.messages[1].contains("notes.ips cannot be applied to this image: not a patch"),
             qPrintable(s.platform.messages[1]));
    // Neither refusal writes to the image or adds a history entry.
    QVERIFY(s.image.bytes() == before);
    QVERIFY(s.shell().historyNotifier().history().entries().empty());
}

void ToolsTest::nextAndPreviousStepOverHeadings()
{
    Session s;
    const QString other = copyOfImage(s, "other.sfc");
    // Weapons 1 and 2 and armor 3 each get their first byte raised by one, which gives two
    // headings and three field rows.
    for (int index : {1, 2})
        poke(other, at(tables::weapons, index, 0), std::uint8_t(s.image.bytesAt(at(tables::weapons, index, 0), 1)[0] + 1));
    poke(other, at(tables::armor, 3, 0), std::uint8_t(s.image.bytesAt(at(tables::armor, 3, 0), 1)[0] + 1));
    QWidget* window = compareWith(s, other);
    auto* list = child<QListWidget>(window, "CompareList");
    auto* next = child<QPushButton>(window, "NextDifference");
    auto* previous = child<QPushButton>(window, "PreviousDifference");
    // rows: Weapons heading, two weapons, Armor heading, one armor
    QCOMPARE(list->count(), 5);
    // Pairs of (Previous pressed, expected row). Next goes 1, 2, then 4, skipping the Armor
    // heading at row 3, and stays on 4 at the end. Previous goes 2, 1, and stays on 1 instead of
    // moving up to the heading at row 0.
    const int visits[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 4}, {1, 2}, {1, 1}, {1, 1}};
    for (const auto& [back, row] : visits) {
        QTest::mouseClick(back ? previous : next, Qt::LeftButton);
        QCOMPARE(list->currentRow(), row);
        // Each step leaves exactly the current row selected, not a growing selection.
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->row(list->selectedItems().first()), row);
    }
}

void ToolsTest::openEntryShowsTheEntryInItsEditor()
{
    Session s;
    const QString other = copyOfImage(s, "other.sfc");
    // One weapon field and one enemy-stats field differ, so the list holds a heading and a row for
    // each table.
    poke(other, at(tables::weapons, 7, 0), std::uint8_t(s.image.bytesAt(at(tables::weapons, 7, 0), 1)[0] + 1));
    poke(other, at(tables::enemyStats, 9, 0), std::uint8_t(s.image.bytesAt(at(tables::enemyStats, 9, 0), 1)[0] + 1));
    QWidget* window = compareWith(s, other);
    auto* list = child<QListWidget>(window, "CompareList");
    auto* open = child<QPushButton>(window, "OpenEntry");

    clickListRow(list, 1);  // the enemy stats difference
    QTest::mouseClick(open, Qt::LeftButton);
    // Open Entry brings up the editor window for the table of the selected row.
    auto* monster = qobject_cast<MonsterWindow*>(s.shell().windows().find("Monster"));
    QVERIFY(monster);
    QCOMPARE(monster->displayedEnemy(), 9);
    // on the page of the table
    QVERIFY(child<QWidget>(monster, "stats")->isVisible());
    QVERIFY(!child<QWidget>(monster, "spritecreation")->isVisible());

    // a filter of the enemy window that hides the entry gives way
    auto* enemies = child<QListWidget>(monster, "List1");
    // Another enemy is shown first, so Open Entry must move the editor back to entry 9.
    clickListRow(enemies, 3);
    QCOMPARE(monster->displayedEnemy(), 3);
    // A filter that matches nothing hides row 9, the entry Open Entry must show.
    typeInto(child<QLineEdit>(monster, "Filter"), "no such enemy");
    QVERIFY(enemies->item(9)->isHidden());
    child<QPushButton>(monster, "Command1")->click();
    clickListRow(list, 1);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(monster->displayedEnemy(), 9);
    // Opening the entry clears the filter, unhides the row and makes it current, instead of
    // failing to reach it.
    QVERIFY(child<QLineEdit>(monster, "Filter")->text().isEmpty());
    QVERIFY(!enemies->item(9)->isHidden());
    QCOMPARE(enemies->currentRow(), 9);
    QVERIFY(child<QWidget>(monster, "stats")->isVisible());

    clickListRow(list, 3);  // the weapon's
    QVERIFY(list->item(3)->text().startsWith("Weapons" + kDot + weaponName(7)));
    QTest::mouseClick(open, Qt::LeftButton);
    QWidget* weapon = s.shell().windows().find("Weapon");
    QVERIFY(weapon && weapon->isVisible());
    // Exactly one row is selected in the weapon list, the opened entry.
    QCOMPARE(child<QListWidget>(weapon, "List1")->currentRow(), 7);
    QCOMPARE(child<QListWidget>(weapon, "List1")->selectedItems().size(), 1);
    // and so does the weapon window's
    clickListRow(child<QListWidget>(weapon, "List1"), 2);
    typeInto(child<QLineEdit>(weapon, "Filter"), "no such weapon");
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(child<QLineEdit>(weapon, "Filter")->text().isEmpty());
    QVERIFY(!child<QListWidget>(weapon, "List1")->item(7)->isHidden());
    QCOMPARE(child<QListWidget>(weapon, "List1")->currentRow(), 7);
    // The field shows the byte in the image, so the editor loaded entry 7 afresh.
    QCOMPARE(child<QLineEdit>(weapon, "Text1")->text(), QString::number(s.image.bytesAt(at(tables::weapons, 7, 0), 1)[0]));

    // an editor with unsaved edits of the entry keeps them, and is not asked
    typeInto(weapon->findChild<QLineEdit*>("Text1"), "77");
    clickListRow(list, 3);
    QTest::mouseClick(open, Qt::LeftButton);
    // Opening the entry the editor already holds asks nothing and keeps the typed value.
    QVERIFY(s.platform.questions.isEmpty());
    QCOMPARE(weapon->findChild<QLineEdit*>("Text1")->text(), QString("77"));
    // with unsaved edits of another entry it keeps that entry when the user says No
    s.platform.askAnswers << false;
    // Moving to weapon 2 and typing there makes an unsaved edit of an entry other than the one to
    // be opened.
    weapon->findChild<QListWidget*>("List1")->setCurrentRow(2);
    typeInto(weapon->findChild<QLineEdit*>("Text1"), "78");
    QTest::mouseClick(open, Qt::LeftButton);
    // The question says edits are not saved; answering No leaves weapon 2 and its edit in place.
    QCOMPARE(s.platform.questions.size(), 1);
    QVERIFY(s.platform.questions[0].contains("not saved"));
    QCOMPARE(child<QListWidget>(weapon, "List1")->currentRow(), 2);
    QCOMPARE(weapon->findChild<QLineEdit*>("Text1")->text(), QString("78"));
}

void ToolsTest::compareFollowsTheImageLoaded()
{
    Session s;
    const QString other = copyOfImage(s, "other.sfc");
    // One weapon byte differs, giving a heading and one row.
    poke(other, at(tables::weapons, 4, 0), std::uint8_t(s.image.bytesAt(at(tables::weapons, 4, 0), 1)[0] + 1));
    QWidget* window = compareWith(s, other);
    QVERIFY(window);
    QCOMPARE(child<QListWidget>(window, "CompareList")->count(), 2);
    // the other image loaded for editing: it is what is compared from then on
    s.load(other);
    // The loaded file becomes this image in the shell and in the Files label.
    QCOMPARE(s.shell().romPath(), other);
    QVERIFY2(child<QLabel>(window, "Files")->text().startsWith("This image: " + other),
             qPrintable(child<QLabel>(window, "Files")->text()));
    // The other file is now compared with itself, so the list empties and the status reports no
    // differences.
    QCOMPARE(child<QListWidget>(window, "CompareList")->count(), 0);
    QVERIFY(child<QLabel>(window, "bar")->text().startsWith("No differences"));
}

void ToolsTest::takeIsRefusedWhenTheImageChangedSinceTheCompare()
{
    Session s;
    const QString other = copyOfImage(s, "other.sfc");
    const std::uint32_t attack = at(tables::weapons, 4, 0);
    poke(other, attack, std::uint8_t(s.image.bytesAt(attack, 1)[0] + 5));
    QWidget* window = compareWith(s, other);
    auto* list = child<QListWidget>(window, "CompareList");
    // Row 1 is the attack difference, below its heading.
    clickListRow(list, 1);
    // another program writes the weapon's other byte meanwhile
    s.image.poke(at(tables::weapons, 4, 2), Bytes{0x33});
    const Bytes before = s.image.bytes();
    QTest::mouseClick(child<QPushButton>(window, "TakeValue"), Qt::LeftButton);
    // A refused take writes nothing, shows one message and adds no history entry.
    QVERIFY(s.image.bytes() == before);
    QCOMPARE(s.platform.messages.size(), 1);
    QVERIFY(s.platform.messages[0].contains("was changed in the image since it was compared"));
    QVERIFY(s.shell().historyNotifier().history().entries().empty());
}

void ToolsTest::emulatorStartsOnTheImagePathWithoutAShell()
{
    Session s;
    // a path a shell would misread: blanks, a quote, a dollar sign
    const QString image = copyOfImage(s, "it's $HOME copy.sfc");
    s.load(image);
    const QString args = QFileInfo(image).dir().filePath("args.txt");
    const QString script = standInEmulator(QFileInfo(image).path(), args);
    // The script path is in double quotes because of its blank. %f marks where the image path goes
    // and %% stands for one literal percent sign.
    setCommand(s, "\"" + script + "\" --fullscreen --rom=%f 100%%");
    // The setting keeps the command exactly as typed; the substitutions happen only at run time.
    QCOMPARE(emulatorCommand(), "\"" + script + "\" --fullscreen --rom=%f 100%%");
    trigger(s, "RunInEmulator");
    // The program runs asynchronously, so the check retries until the argument file appears.
    QTRY_VERIFY(QFileInfo::exists(args));
    // One line for each argument. The image path arrives whole, with its quote and "$HOME"
    // unexpanded, so no shell read the command.
    QCOMPARE(QString::fromUtf8(fileContents(args)), "--fullscreen\n--rom=" + image + "\n100%\n");
    QVERIFY(s.platform.messages.isEmpty() && s.platform.questions.isEmpty());
    // Run in Emulator is bound to F5.
    QCOMPARE(s.mainWindow()->findChild<QAction*>("RunInEmulator")->shortcut(), QKeySequence(Qt::Key_F5));

    // the command is remembered with the other settings; without %f the path comes last
    s.restart(image);
    // After a restart the command is read back unchanged from the settings.
    QCOMPARE(emulatorCommand(), "\"" + script + "\" --fullscreen --rom=%f 100%%");
    setCommand(s, "\"" + script + "\"");
    // Removing the old argument file lets the wait detect the new run.
    QFile::remove(args);
    trigger(s, "RunInEmulator");
    QTRY_VERIFY(QFileInfo::exists(args));
    // With no %f in the command, the image path is added as the last argument.
    QCOMPARE(QString::fromUtf8(fileContents(args)), image + "\n");

    // single quotes and backslashes quote as in a shell
    setCommand(s, "'" + script + "' '-L' '/x y/core.so' a\\ b\\'c %f");
    QFile::remove(args);
    trigger(s, "RunInEmulator");
    QTRY_VERIFY(QFileInfo::exists(args));
    QCOMPARE(QString::fromUtf8(fileContents(args)), "-L\n/x y/core.so\na b'c\n" + image + "\n");
    QVERIFY(s.platform.messages.isEmpty());
    // a command that cannot be split is not kept: the dialog says why
    trigger(s, "EmulatorSettings");
    QWidget* dialog = s.shell().windows().find("Emulator");
    typeInto(child<QLineEdit>(dialog, "EmulatorCommand"), "emu '%f");
    QTest::mouseClick(child<QPushButton>(dialog, "OK"), Qt::LeftButton);
    // OK with a command that cannot be split leaves the dialog open with the reason shown, and the
    // last good command stays in the settings.
    QVERIFY(dialog->isVisible());
    QVERIFY2(child<QLabel>(dialog, "EmulatorProblem")->text().contains("single quote that is not closed"),
             qPrintable(child<QLabel>(dialog, "EmulatorProblem")->text()));
    QCOMPARE(emulatorCommand(), "'" + script + "' '-L' '/x y/core.so' a\\ b\\'c %f");
}

void ToolsTest::staleChecksumIsFixedOnYesAndLeftOnNo_data()
{
    QTest::addColumn<bool>("fix");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void ToolsTest::staleChecksumIsFixedOnYesAndLeftOnNo()
{
    QFETCH(bool, fix);
    Session s;
    const QString args = QFileInfo(s.image.path()).dir().filePath("args.txt");
    setCommand(s, "\"" + standInEmulator(QFileInfo(s.image.path()).path(), args) + "\" %f");
    // Changing one byte at 0x200 without updating the checksum makes the file's checksum stale,
    // which the next check confirms.
    s.image.poke(0x200, Bytes{std::uint8_t(s.image.bytesAt(0x200, 1)[0] ^ 0x5A)});
    QVERIFY(!checksumOk(s.image.path()));
    // an editor with an edit not saved: the question says it is not in the file
    QWidget* weapon = s.openEditor(3, "Weapon");
    typeInto(weapon->findChild<QLineEdit*>("Text1"), "99");
    const Bytes before = s.image.bytes();

    s.platform.askAnswers << fix;
    trigger(s, "RunInEmulator");
    // A single question covers both the stale checksum and the unsaved edit.
    QCOMPARE(s.platform.questions.size(), 1);
    QVERIFY(s.platform.questions[0].contains("checksum"));
    QVERIFY(s.platform.questions[0].contains("not saved in Weapon"));
    QTRY_VERIFY(QFileInfo::exists(args));
    // The emulator starts on the file whether the answer was Yes or No.
    QCOMPARE(QString::fromUtf8(fileContents(args)), s.image.path() + "\n");
    // The checksum on disk is correct only after Yes.
    QCOMPARE(checksumOk(s.image.path()), fix);
    // Yes changes the four checksum bytes and nothing else
    const std::vector<std::size_t> changed = changedOffsets(before, s.image.bytes());
    if (fix) {
        QVERIFY(!changed.empty());
        for (std::size_t offset : changed)
            QVERIFY(offset >= kComplementPosition && offset < kComplementPosition + 4);
        // the fix is a step of the history that Undo Save takes back
        QCOMPARE(s.shell().historyNotifier().history().entries().size(), std::size_t(1));
        // The checksum fix is recorded under the source name "Run in Emulator".
        QCOMPARE(s.shell().historyNotifier().history().entries()[0].source, std::string("Run in Emulator"));
    } else {
        QVERIFY(changed.empty());
        QVERIFY(s.shell().historyNotifier().history().entries().empty());
    }
}

void ToolsTest::missingCommandOpensTheSettings()
{
    Session s;
    // No Emulator window exists before the action.
    QVERIFY(!s.shell().windows().find("Emulator"));
    trigger(s, "RunInEmulator");
    QWidget* dialog = s.shell().windows().find("Emulator");
    // With no command set, Run in Emulator opens the settings dialog with an empty command instead
    // of showing a message.
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(child<QLineEdit>(dialog, "EmulatorCommand")->text().isEmpty());
    QVERIFY(s.platform.messages.isEmpty());
}

void ToolsTest::runInEmulatorNamesTheGridsUnsavedEdits()
{
    Session s;
    const QString args = QFileInfo(s.image.path()).dir().filePath("args.txt");
    setCommand(s, "\"" + standInEmulator(QFileInfo(s.image.path()).path(), args) + "\" %f");
    // Opens the Table Grid, whose model edits count as unsaved until they are saved.
    trigger(s, "TableGrid");
    QWidget* grid = s.shell().windows().find("Grid");
    QVERIFY(grid);
    auto* view = child<QTableView>(grid, "GridView");
    // an edit committed in a cell, as the cell editor commits it
    QVERIFY(view->model()->setData(view->model()->index(3, 2), "12", Qt::EditRole));

    s.platform.askAnswers << false;
    trigger(s, "RunInEmulator");
    QCOMPARE(s.platform.questions.size(), 1);
    // The question names the grid and counts its edits.
    QVERIFY2(s.platform.questions[0].contains("Edits not saved in the Table Grid (1 edit of "), qPrintable(s.platform.questions[0]));
    // The pause gives any program that had started time to write its file, so a missing file shows
    // nothing was run.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(args));  // No starts nothing
}

void ToolsTest::commandThatCannotStartIsReported_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such file") << "/no/such/folder/emulator %f" << "/no/such/folder/emulator does not exist";
    QTest::newRow("not on the PATH") << "no-such-emulator-here %f" << "no-such-emulator-here was not found on the PATH";
    QTest::newRow("a folder") << "/tmp %f" << "/tmp is not a program that can be run";
    QTest::newRow("unclosed quote") << "\"" << "the command has a double quote that is not closed";
    // Counting from 1, the unquoted > is the thirteenth character of the command.
    QTest::newRow("shell syntax") << "mednafen %f > log.txt" << "the command holds an unquoted > (character 13)";
    // FOLDER is replaced by the test's folder before comparing, since that path is known only at
    // run time.
    QTest::newRow("not runnable, on the PATH") << "veldra-not-a-program %f"
                                               << "FOLDER/veldra-not-a-program is not a program that can be run";
}

void ToolsTest::commandThatCannotStartIsReported()
{
    QFETCH(QString, command);
    QFETCH(QString, reason);
    Session s;
    // a file on the PATH that is not marked runnable
    const QString folder = QFileInfo(s.image.path()).path();
    // Written without the execute bit, and its folder is put first on PATH so the lookup finds it
    // there.
    writeFile(QDir(folder).filePath("veldra-not-a-program"), "#!/bin/sh\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.toLocal8Bit() + ":" + path);
    // The scope guard puts PATH back however the test ends, so later tests see the original value.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    // Set directly, not through the dialog, because the dialog would refuse commands such as an
    // unclosed quote before Run could report them.
    setEmulatorCommand(command);
    reason.replace("FOLDER", folder);
    const Bytes before = s.image.bytes();
    trigger(s, "RunInEmulator");
    QCOMPARE(s.platform.messages.size(), 1);
    QVERIFY2(s.platform.messages[0].contains("could not be started: " + reason), qPrintable(s.platform.messages[0]));
    // A command that cannot start leaves the image unchanged and shows exactly one message.
    QVERIFY(s.image.bytes() == before);
}

// QTEST_MAIN builds the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(ToolsTest)
#include "test_tools.moc"
