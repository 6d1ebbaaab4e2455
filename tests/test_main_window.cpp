/*
 * Tests for the main window, each built on a Session that starts the program, with an accepted
 * sample image or, given false, with none. The test loads paths through s.load as if they were
 * picked in the open dialog, and an empty path stands for Cancel. A fake platform records message
 * boxes, dialog captions, quit calls and opened files, and hands queued answers to save dialogs.
 * The tests check when the editor list and the Other menu are enabled, what a rejected file, a
 * pipe or Cancel leaves in force, how Save a Copy writes, that each window exists at most once,
 * and that the help files name every menu command and shortcut.
 */
#include "tests/support/pipe_guard.h"
#include "tests/support/test_support.h"

#include "app/main_window.h"
#include "rom/tables.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

// Looks up an action by object name; a null result fails the QVERIFY2 checks that use it.
QAction* action(Session& s, const char* name) { return s.mainWindow()->findChild<QAction*>(name); }
QListWidget* editorList(Session& s) { return child<QListWidget>(s.mainWindow(), "List1"); }
// The Other menu is enabled together with the editor list, so the tests use it as a second sign
// that an image is accepted.
bool otherEnabled(Session& s) { return s.mainWindow()->findChild<QMenu*>("Other")->isEnabled(); }

// a copy of the sample image with other bytes at the identity position
QString imposter(Session& s, const Bytes& identity, const QString& name)
{
    // The copy goes beside the sample image, in the same folder as the other files these tests
    // make.
    const QString path = QFileInfo(s.image.path()).dir().filePath(name);
    QFile::copy(s.image.path(), path);
    // The identity check is skipped because the bytes written here are meant to make the copy fail
    // that check.
    RomImage(path.toStdString(), IdentityCheck::Skipped).write(kIdentityPosition, identity);
    return path;
}

// Waits until the widget is destroyed: a closed window may be deleted on a later turn of the event
// loop.
void waitForDeletion(QWidget* w)
{
    QPointer<QWidget> watched(w);
    // QPointer turns null when its widget is destroyed, and QTRY_VERIFY keeps processing events
    // until that happens or the timeout fails the test.
    QTRY_VERIFY(watched.isNull());
}

}  // namespace

// Each private slot is a QtTest case, run in declaration order, and each builds its own Session,
// so no state carries from one case to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithEditorsDisabled();
    void acceptsAnImageByItsIdentityValue();
    void rejectsOtherFiles_data();
    void rejectsOtherFiles();
    void rejectedLoadKeepsEditorsOnTheAcceptedImage();
    void pipeIsRejectedWithoutWaiting();
    void cancelChangesNothing();
    void cancelAcceptsTheAcceptedImageAgain();
    void acceptedImageLosesReadOnly();
    void saveCopyWritesTheWholeImageAndKeepsEditingIt();
    void saveCopyNeverReplacesTheImageBeingEdited();
    void everyWindowExistsAtMostOnce();
    void arrowKeysOpenEachEditorPassedOver();
    void exitAndClosingTheMainWindowEndTheProgram();
    void readmeOpensWithoutWaiting();
    void readmeDescribesEveryCommandAndShortcut();
    void aboutBoxIsNonModalAndClosesWithOk();
};

void MainWindowTest::startsWithEditorsDisabled()
{
    // Without an image the list is shown but greyed, and clicking a row must not open its editor.
    Session s(false);
    QCOMPARE(s.mainWindow()->objectName(), QString("Main"));
    QCOMPARE(s.mainWindow()->windowTitle(), QString("Veldra Forge"));
    QListWidget* list = editorList(s);
    // Compared text for text, so the trailing space in the consumable entry is part of the
    // expected label.
    const QStringList expected{"Characters", "NPCs",           "Enemy",
                               "Weapons",    "Armor",          "Accessory",
                               "Item Secondary", "Consumable and Key Item ", "Chest Editing"};
    QCOMPARE(list->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(list->item(i)->text(), expected[i]);
    QVERIFY(!list->isEnabled());
    QVERIFY(!otherEnabled(s));
    clickRow(list, 0);
    // The shell's window registry is how every test checks whether an editor window exists.
    QVERIFY(!s.shell().windows().find("Character"));
    // Each menu action must exist under its object name, even though it cannot be used yet.
    for (const char* name : {"Load", "Exit", "Gato1", "Readme", "About"})
        QVERIFY2(action(s, name), name);
}

void MainWindowTest::acceptsAnImageByItsIdentityValue()
{
    // The file is made from scratch so that nothing in it comes from the sample image.
    Session s(false);
    // only the four identity bytes matter, whatever the rest holds
    const QString path = QFileInfo(s.image.path()).dir().filePath("blank.sfc");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Zero bytes, long enough to reach past the identity position.
        f.write(QByteArray(0x10660, '\0'));
    }
    // Only these four bytes are written, at the identity position, so acceptance can depend on
    // them alone.
    RomImage(path.toStdString(), IdentityCheck::Skipped).write(kIdentityPosition, Bytes{0x20, 0x4E, 0x10, 0xAD});
    s.load(path);
    QVERIFY(editorList(s)->isEnabled());
    QVERIFY(otherEnabled(s));
    // The label named fecal shows the value read from the identity bytes as a decimal number.
    QCOMPARE(child<QLabel>(s.mainWindow(), "fecal")->text(), QString("-1391440352"));
    // An accepted load sets the shell's ROM path to the file, and its name appears in the window
    // title.
    QCOMPARE(s.shell().romPath(), path);
    QVERIFY(s.mainWindow()->windowTitle().contains("blank.sfc"));
}

// Each row gives the identity bytes written into a copy of the image, the length the file is cut
// or grown to, and the text the fecal label must show afterwards.
void MainWindowTest::rejectsOtherFiles_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("fecal");
    // The same four bytes in reverse order, in a full-length file: the label still shows the
    // number read, but the file is refused.
    QTest::newRow("bytes in another order") << QByteArray("\xAD\x10\x4E\x20", 4) << 0x400000 << "541986989";
    // The file ends before the identity value is complete, so the label shows its fixed text
    // instead of a number.
    QTest::newRow("too short to hold the value") << QByteArray("\x20\x4E", 2) << 0x10653 << "Da Rom Check Label";
}

void MainWindowTest::rejectsOtherFiles()
{
    QFETCH(QByteArray, identity);
    QFETCH(int, length);
    QFETCH(QString, fecal);
    Session s(false);
    const QString path = imposter(s, Bytes(identity.begin(), identity.end()), "other.sfc");
    // QFile::resize cuts the file or pads it to the given length, so both rows test only the bytes
    // and the length chosen.
    QFile::resize(path, length);
    s.load(path);
    QVERIFY(!editorList(s)->isEnabled());
    QVERIFY(!otherEnabled(s));
    QCOMPARE(child<QLabel>(s.mainWindow(), "fecal")->text(), fecal);
    // A refusal is reported in the title and the label only: no message box, and no ROM path is
    // kept.
    QVERIFY(s.mainWindow()->windowTitle().contains("This is not a Veldra Saga ROM."));
    QVERIFY(s.shell().romPath().isEmpty());
    QVERIFY(s.platform.messages.isEmpty());
}

void MainWindowTest::rejectedLoadKeepsEditorsOnTheAcceptedImage()
{
    // Here the sample image is accepted first, so the refused load must not take the editors away
    // from it.
    Session s;
    QWidget* w = s.openEditor(0, "Character");
    const QString other = imposter(s, Bytes{1, 2, 3, 4}, "other.sfc");
    // A snapshot of the refused file, used to prove that a later save never writes into it.
    const Bytes otherBefore = RomImage(other.toStdString(), IdentityCheck::Skipped).read(0, kImageSize).value();
    s.load(other);
    QVERIFY(editorList(s)->isEnabled());
    QVERIFY(s.mainWindow()->windowTitle().contains("This is not a Veldra Saga ROM."));
    // After a refusal the title shows both the refusal and the name of the image still being
    // edited.
    QVERIFY(s.mainWindow()->windowTitle().contains("sample.sfc"));

    // Typing 42 in the character editor's first field and saving writes the first byte of the
    // character sprite table in the accepted image.
    typeInto(child<QLineEdit>(w, "Text1"), "42");
    QTest::mouseClick(child<QPushButton>(w, "Save"), Qt::LeftButton);
    QCOMPARE(s.image.bytesAt(tables::characterSprites.base, 1), Bytes{42});
    // The refused file is byte for byte as it was before the load.
    QCOMPARE(RomImage(other.toStdString(), IdentityCheck::Skipped).read(0, kImageSize).value(), otherBefore);
}

void MainWindowTest::pipeIsRejectedWithoutWaiting()
{
    Session s(false);
    const QString path = QFileInfo(s.image.path()).dir().filePath("pipe.sfc");
    // PipeGuard makes a named pipe at this path, so that reading the file could block.
    PipeGuard pipe(path.toStdString());
    QVERIFY(pipe.made());
    s.load(path);
    // The pipe must still not be released after the load, which is refused like any other file.
    QVERIFY(!pipe.released());
    QVERIFY(!editorList(s)->isEnabled());
    const QString title = s.mainWindow()->windowTitle();
    // With no image accepted, the title names the refused file together with the refusal.
    QVERIFY2(title.contains("This is not a Veldra Saga ROM.") && title.contains("pipe.sfc"), qPrintable(title));
    QVERIFY(s.shell().romPath().isEmpty());

    // and after an image was accepted, the editors stay on it
    s.load(s.image.path());
    s.load(path);
    QVERIFY(!pipe.released());
    QCOMPARE(s.shell().romPath(), s.image.path());
}

void MainWindowTest::cancelChangesNothing()
{
    Session s(false);
    // An empty path is the open dialog's Cancel: with no image accepted it changes neither the
    // list nor the title.
    s.load(QString());
    QVERIFY(!editorList(s)->isEnabled());
    QCOMPARE(s.mainWindow()->windowTitle(), QString("Veldra Forge"));
    s.load(s.image.path());
    // Cancel after an accepted load keeps that image and the enabled editors.
    s.load(QString());
    QVERIFY(editorList(s)->isEnabled());
    QCOMPARE(s.shell().romPath(), s.image.path());
}

void MainWindowTest::cancelAcceptsTheAcceptedImageAgain()
{
    Session s(false);
    s.load(s.image.path());
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    // The image is made read-only after it was accepted, to show what Cancel does with it.
    QVERIFY(QFile::setPermissions(s.image.path(), readOnly));
    s.load(QString());
    // Cancel checks the accepted image again, which gives it back its owner write permission.
    QVERIFY(QFileInfo(s.image.path()).permissions() & QFileDevice::WriteOwner);
    QCOMPARE(s.shell().romPath(), s.image.path());

    // after a rejected file too, Cancel checks the accepted image, not the rejected one
    const QString other = imposter(s, Bytes{1, 2, 3, 4}, "other.sfc");
    // A refused load between the two steps must not make Cancel look at the refused file.
    s.load(other);
    QVERIFY(QFile::setPermissions(s.image.path(), readOnly));
    s.load(QString());
    QVERIFY(QFileInfo(s.image.path()).permissions() & QFileDevice::WriteOwner);
    // The title loses the refusal text and shows the program name, an em dash and the image's file
    // name.
    QCOMPARE(s.mainWindow()->windowTitle(), QString("Veldra Forge \u2014 sample.sfc"));
    QVERIFY(editorList(s)->isEnabled());
    QVERIFY(s.platform.messages.isEmpty());
}

void MainWindowTest::acceptedImageLosesReadOnly()
{
    Session s(false);
    // The image is read-only before its first load; accepting it must add owner write so the
    // editors can save.
    QFile::setPermissions(s.image.path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    s.load(s.image.path());
    QVERIFY(editorList(s)->isEnabled());
    QVERIFY(QFileInfo(s.image.path()).permissions() & QFileDevice::WriteOwner);
}

void MainWindowTest::saveCopyWritesTheWholeImageAndKeepsEditingIt()
{
    Session s(false);
    // Save a Copy stays disabled until an image is accepted.
    QVERIFY(!action(s, "SaveCopy")->isEnabled());
    QCOMPARE(action(s, "SaveCopy")->text(), QString("Save a Copy As..."));
    s.load(s.image.path());
    QVERIFY(action(s, "SaveCopy")->isEnabled());
    // The weapon editor, fourth in the list, edits the first weapon by default; its saved edit has
    // to show up in the copy.
    QWidget* w = s.openEditor(3, "Weapon");
    typeInto(child<QLineEdit>(w, "Text1"), "77");
    clickSave(w);
    const Bytes edited = s.image.bytes();

    // the answer goes to the save dialog only: an open dialog would get Cancel
    const QString copy = QFileInfo(s.image.path()).dir().filePath("copy.sfc");
    // One queued answer, consumed by the save dialog; the caption check below shows that only one
    // dialog was asked.
    s.platform.saveAnswers << copy;
    action(s, "SaveCopy")->trigger();
    QCOMPARE(s.platform.dialogCaptions, QStringList{"Save a Copy As"});
    QVERIFY(s.platform.saveAnswers.isEmpty());
    // The copy holds every byte of the edited image.
    QCOMPARE(SampleImage::read(copy), edited);
    QCOMPARE(s.platform.messages.size(), 1);
    // Exactly one message, naming the copy, reports the write.
    QVERIFY(s.platform.messages[0].contains("copy.sfc"));
    // No hidden file with ".copy.sfc" in its name is left in the folder after the write.
    QVERIFY(QDir(QFileInfo(copy).path()).entryList(QDir::Hidden | QDir::Files).filter(".copy.sfc").isEmpty());

    // the editors go on with the image loaded before, not with the copy
    QCOMPARE(s.shell().romPath(), s.image.path());
    // Row 2 of the weapon editor's list chooses the third weapon, so the saved 5 lands one record
    // size times two past the table base.
    clickRow(child<QListWidget>(w, "List1"), 2);
    typeInto(child<QLineEdit>(w, "Text1"), "5");
    clickSave(w);
    QCOMPARE(s.image.bytesAt(tables::weapons.base + 2 * tables::weapons.recordSize, 1), Bytes{5});
    // Later edits go to the image only; the copy still holds what was saved before.
    QCOMPARE(SampleImage::read(copy), edited);

    // Cancel writes nothing and says nothing
    s.platform.messages.clear();
    // With no queued answer the fake save dialog returns Cancel.
    action(s, "SaveCopy")->trigger();
    QVERIFY(s.platform.messages.isEmpty());
}

void MainWindowTest::saveCopyNeverReplacesTheImageBeingEdited()
{
    Session s;
    const Bytes before = s.image.bytes();
    const QString link = QFileInfo(s.image.path()).dir().filePath("same.sfc");
    // A symbolic link to the image, so that a second name for the same file is refused as well.
    QVERIFY(QFile::link(s.image.path(), link));
    // Both the image's own path and the link are refused with the same message, and the image
    // keeps every byte.
    for (const QString& answer : {s.image.path(), link}) {
        s.platform.messages.clear();
        s.platform.saveAnswers << answer;
        action(s, "SaveCopy")->trigger();
        QCOMPARE(s.platform.messages.size(), 1);
        QVERIFY2(s.platform.messages[0].startsWith("No copy was written:"), qPrintable(s.platform.messages[0]));
        QVERIFY(s.platform.messages[0].contains("is the image being edited"));
        QCOMPARE(s.image.bytes(), before);
    }
    // a folder that does not exist: told, nothing made
    s.platform.messages.clear();
    // A target in a folder that does not exist gets a refusal, and the folder is not created.
    s.platform.saveAnswers << QFileInfo(s.image.path()).dir().filePath("missing/copy.sfc");
    action(s, "SaveCopy")->trigger();
    QCOMPARE(s.platform.messages.size(), 1);
    QVERIFY(s.platform.messages[0].startsWith("No copy was written:"));
    QVERIFY(!QFileInfo::exists(QFileInfo(s.image.path()).dir().filePath("missing")));

    // the file was changed into something that is not the game since Load:
    // there is no image left to copy, and no copy is made of what is there
    s.image.poke(kIdentityPosition, Bytes{0, 0, 0, 0});
    const QString copy = QFileInfo(s.image.path()).dir().filePath("copy.sfc");
    s.platform.messages.clear();
    s.platform.saveAnswers << copy;
    action(s, "SaveCopy")->trigger();
    QCOMPARE(s.platform.messages.size(), 1);
    QVERIFY2(s.platform.messages[0].startsWith("No copy was written:")
                 && s.platform.messages[0].contains("not a Veldra Saga ROM"),
             qPrintable(s.platform.messages[0]));
    // The refusal names the image as not the game, and no copy file appears.
    QVERIFY(!QFileInfo::exists(copy));
}

void MainWindowTest::everyWindowExistsAtMostOnce()
{
    Session s;
    QWidget* first = s.openEditor(0, "Character");
    QVERIFY(first && first->isVisible());
    auto* list = child<QListWidget>(first, "List1");
    // Row 4 and the text typed in the second field are state that a fresh window would not have.
    clickRow(list, 4);
    typeInto(child<QLineEdit>(first, "Text2"), "9");

    // choosing it again brings the same window forward without starting it again
    QCOMPARE(s.openEditor(0, "Character"), first);
    QCOMPARE(list->currentRow(), 4);
    QCOMPARE(child<QLineEdit>(first, "Text2")->text(), QString("9"));
    // The editor is a top-level window: it is not a child of the main window and has no parent
    // widget.
    QCOMPARE(s.mainWindow()->findChildren<QWidget*>().contains(first), false);  // no owner
    QCOMPARE(first->parentWidget(), nullptr);

    first->close();
    // Closing the editor destroys it and takes it out of the registry, so the next open builds a
    // new one.
    waitForDeletion(first);
    QVERIFY(!s.shell().windows().find("Character"));
    QWidget* again = s.openEditor(0, "Character");
    QVERIFY(again);
    // The new window starts on row 0, and its status label names character 0.
    QCOMPARE(child<QListWidget>(again, "List1")->currentRow(), 0);
    QCOMPARE(child<QLabel>(again, "bar")->text(), QString("Character Number 0"));
}

void MainWindowTest::arrowKeysOpenEachEditorPassedOver()
{
    Session s;
    QListWidget* list = editorList(s);
    // taking the focus after a load opens nothing by itself
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list, &focusIn);
    QVERIFY(!s.shell().windows().find("Character"));
    clickRow(list, 0);
    QVERIFY(s.shell().windows().find("Character"));
    // Moving down one row with the arrow key opens the editor of that row, here the NPC editor.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(s.shell().windows().find("NPC"));
}

void MainWindowTest::exitAndClosingTheMainWindowEndTheProgram()
{
    {
        Session s;
        QWidget* w = s.openEditor(1, "NPC");
        // Exit asks the platform to quit once and destroys the open editor window.
        action(s, "Exit")->trigger();
        QCOMPARE(s.platform.quitCalls, 1);
        waitForDeletion(w);
    }
    {
        Session s;
        QWidget* w = s.openEditor(0, "Character");
        // Closing the main window has the same effect as Exit.
        s.mainWindow()->close();
        QCOMPARE(s.platform.quitCalls, 1);
        waitForDeletion(w);
    }
}

void MainWindowTest::readmeOpensWithoutWaiting()
{
    Session s(false);
    // The current directory is switched to an empty temporary folder, where readme.txt is looked
    // for.
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    action(s, "Readme")->trigger();
    QCOMPARE(s.platform.messages.size(), 1);
    // With no readme there, one message names the missing file and nothing is opened.
    QVERIFY(s.platform.messages[0].contains("readme.txt"));
    QVERIFY(s.platform.openedFiles.isEmpty());

    QFile readme(dir.filePath("readme.txt"));
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.close();
    action(s, "Readme")->trigger();
    // Each trigger asks the platform to open the file again, so two triggers give two opened
    // files.
    action(s, "Readme")->trigger();  // a second viewer, as asked
    QCOMPARE(s.platform.openedFiles.size(), 2);
    // Canonical paths are compared, so a relative or a differently spelled path to the same file
    // still matches.
    QCOMPARE(QFileInfo(s.platform.openedFiles[0]).canonicalFilePath(), QFileInfo(readme).canonicalFilePath());

    // When the platform reports that the open failed, a second message is shown.
    s.platform.openSucceeds = false;
    action(s, "Readme")->trigger();
    QCOMPARE(s.platform.messages.size(), 2);
    // Restores the working directory that was saved before the switch.
    QDir::setCurrent(previous);
}

// The help shown by Help > Readme, and the user guide, name every command of the
// main window's menus, and every shortcut on a line with its command.
void MainWindowTest::readmeDescribesEveryCommandAndShortcut()
{
    Session s(false);
    // Reads a file under the source folder given by VELDRA_SOURCE_DIR as lines; a file that cannot
    // be opened gives an empty list, which the next check fails.
    auto lines = [](const char* name) {
        QFile file(QStringLiteral(VELDRA_SOURCE_DIR "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n') : QStringList();
    };
    const QStringList readme = lines("readme.txt");
    const QStringList guide = lines("docs/user-guide.md");
    QVERIFY(!readme.isEmpty() && !guide.isEmpty());
    // Lines are joined and whitespace is collapsed, so a command name broken across lines still
    // matches.
    const QString text = readme.join(' ').simplified();
    // A shortcut only counts if its keys and its command's name stand on the same line.
    auto onOneLine = [](const QStringList& in, const QString& keys, const QString& command) {
        for (const QString& line : in)
            if (line.contains(keys) && line.contains(command))
                return true;
        return false;
    };
    QStringList shortcuts;
    // Every menu bar entry must carry a menu; each non-separator action in it is named as "Menu >
    // Action".
    for (QAction* menuAction : qobject_cast<QMainWindow*>(s.mainWindow())->menuBar()->actions()) {
        QMenu* menu = menuAction->menu();
        QVERIFY(menu);
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString command = menu->title() + " > " + a->text();
            QVERIFY2(text.contains(command), qPrintable(command));
            if (a->shortcut().isEmpty())
                continue;
            // Portable text gives key names such as "Ctrl+Shift+S", the form the help files are
            // searched for.
            const QString keys = a->shortcut().toString(QKeySequence::PortableText);
            shortcuts << keys;
            QVERIFY2(onOneLine(readme, keys, command), qPrintable(keys + " " + command + " in readme.txt"));
            QVERIFY2(onOneLine(guide, keys, command), qPrintable(keys + " " + command + " in docs/user-guide.md"));
        }
    }
    // These two shortcuts must exist, so the loop above did reach actions that have shortcuts.
    QVERIFY(shortcuts.contains("Ctrl+Shift+S") && shortcuts.contains("Ctrl+Alt+H"));
    // The readme must also mention these topics, which are not menu command names.
    for (const char* topic : {"Fix Checksum", "copier header", "Undo", "Redo"})
        QVERIFY2(text.contains(topic), topic);
}

void MainWindowTest::aboutBoxIsNonModalAndClosesWithOk()
{
    Session s(false);
    action(s, "About")->trigger();
    // The about box is registered under the name Dialog, and it is found through the shell's
    // window registry.
    auto* about = qobject_cast<QDialog*>(s.shell().windows().find("Dialog"));
    QVERIFY(about && about->isVisible());
    // The box is not modal, so the main window stays usable while it is open.
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowTitle(), QString("Last Updated 6/30/04"));
    QCOMPARE(child<QLabel>(about, "Label8")->text(), QString("Big Thanks to :"));
    QCOMPARE(child<QLabel>(about, "Label3")->text(), QString("Contact me :"));
    // Each of these labels must contain " - " in its text.
    for (const char* name : {"Label2", "Label9", "Label4", "Label1", "Label5", "Label6", "Label7"})
        QVERIFY2(child<QLabel>(about, name)->text().contains(" - "), name);
    // A second About brings back the same dialog instead of making another.
    action(s, "About")->trigger();
    QCOMPARE(s.shell().windows().find("Dialog"), about);
    // OK destroys the dialog and takes it out of the registry.
    QTest::mouseClick(child<QPushButton>(about, "OKButton"), Qt::LeftButton);
    waitForDeletion(about);
    QVERIFY(!s.shell().windows().find("Dialog"));
}

// QTEST_MAIN creates the application object and runs every slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
