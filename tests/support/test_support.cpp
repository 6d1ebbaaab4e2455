/*
 * Test helpers that run the whole program without real dialogs and without touching the user's
 * data. ScriptedPlatform answers each dialog from queued answers and logs what it was asked.
 * SampleImage writes a generated image into its own temporary folder and reads or pokes its bytes.
 * Session owns one of each plus the application shell built on that platform, and the free helpers
 * typeInto, clickSave and clickRow drive the UI as clicks and keys. The journal folder is
 * redirected by a static initialiser, and the settings paths by a startup function that runs when
 * the application object is made, so both are in place before any session starts.
 */
#include "tests/support/test_support.h"

#include "app/main_window.h"
#include "rom/history/data_folder.h"
#include "rom/platform/path_text.h"
#include "rom/sample_image.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// A test binary run by hand, outside CTest (which names a folder of the
// build), keeps the journals of its saves in a folder of its own under the
// temporary folder: no test writes into the user's data folder.
const bool kDataFolderChosen = [] {
    // Set only when absent or empty, so a folder the environment already names, as CTest does,
    // stands; this runs during static initialisation, before main builds any session.
    if (qEnvironmentVariableIsEmpty("VELDRA_FORGE_DATA_DIR"))
        qputenv("VELDRA_FORGE_DATA_DIR", (QDir::tempPath() + QStringLiteral("/veldra-forge-test-data")).toLocal8Bit());
    return true;
}();

}  // namespace

QString ScriptedPlatform::chooseImageFile(QWidget*, const QString& startFolder)
{
    imageDialogFolders << startFolder;
    // Each dialog records what it was asked and pops the oldest queued answer; with the queue
    // empty it returns an empty string, read as Cancel, so a test that queues one path and meets
    // two dialogs sees the second cancelled.
    return filesToChoose.isEmpty() ? QString() : filesToChoose.takeFirst();
}

QString ScriptedPlatform::chooseOpenFile(QWidget*, const QString& caption, const QString& filters)
{
    dialogCaptions << caption;
    openFilters << filters;
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString ScriptedPlatform::chooseSaveFile(QWidget*, const QString& caption, const QString&, const QString&)
{
    dialogCaptions << caption;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QString ScriptedPlatform::chooseFolder(QWidget*, const QString& caption)
{
    dialogCaptions << caption;
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

bool ScriptedPlatform::ask(QWidget*, const QString& text)
{
    questions << text;
    // An empty queue answers No, so any question the test did not script is declined.
    return askAnswers.isEmpty() ? false : askAnswers.takeFirst();
}

bool ScriptedPlatform::openTextFile(const QString& path)
{
    openedFiles << path;
    return openSucceeds;
}

// m_path is built from m_dir, which the header declares first, so the folder exists before its
// path is taken; a failed write aborts the whole test binary through qFatal.
SampleImage::SampleImage() : m_path(m_dir.filePath(QStringLiteral("sample.sfc")))
{
    const Status written = writeSampleImage(m_path.toStdString());
    if (!written)
        qFatal("cannot write the sample image: %s", written.error().c_str());
}

SampleImage::~SampleImage()
{
    // the sample's journal and restore points (4 MiB each) go with it, so
    // that a test run does not fill the disk with histories of deleted images
    if (const auto folder = historyFolderFor(pathFromUtf8(m_path.toStdString()))) {
        // Errors are ignored: a history that was never made or is already gone leaves nothing to
        // do. The image file itself goes when m_dir is destroyed after this body.
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    }
}

Bytes SampleImage::bytes() const { return read(m_path); }

Bytes SampleImage::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

Bytes SampleImage::bytesAt(std::uint32_t position, std::size_t count) const
{
    const Bytes all = bytes();
    // A stretch running past the end gives an empty result rather than a short one, e.g. 3 bytes
    // asked for at the file's last 2.
    if (position + count > all.size())
        return {};
    return Bytes(all.begin() + position, all.begin() + position + count);
}

void SampleImage::poke(std::uint32_t position, const Bytes& bytes)
{
    // The write goes to the file on disk, so the next bytes() call sees it; a failure aborts the
    // binary.
    const Status written = RomImage(m_path.toStdString(), IdentityCheck::Skipped).write(position, bytes);
    if (!written)
        qFatal("cannot poke the sample image: %s", written.error().c_str());
}

std::vector<std::size_t> changedOffsets(const Bytes& before, const Bytes& after)
{
    std::vector<std::size_t> out;
    // Walks to the longer length, so every offset past the shorter image counts as changed: before
    // {1,2,3} and after {1,9,3,4,5} give 1, 3 and 4, in ascending order.
    const std::size_t n = std::max(before.size(), after.size());
    for (std::size_t i = 0; i < n; ++i)
        if (i >= before.size() || i >= after.size() || before[i] != after[i])
            out.push_back(i);
    return out;
}

std::vector<std::size_t> offsetRange(std::size_t position, std::size_t count)
{
    std::vector<std::size_t> out;
    // Position 10 with count 3 gives 10, 11, 12; count 0 gives nothing.
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(position + i);
    return out;
}

namespace {

// Tests never read or write the user's settings: they live in a folder of
// their own for the run, and each session empties them.
void keepSettingsApart()
{
    QStandardPaths::setTestModeEnabled(true);
    // Static, so the folder lives for the whole run and every session's settings land in it.
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QCoreApplication::setOrganizationName(QStringLiteral("veldra-forge-tests"));
}
Q_COREAPP_STARTUP_FUNCTION(keepSettingsApart)

}  // namespace

Session::Session(bool loadImage)
{
    // This clears only the redirected settings, since keepSettingsApart ran when the application
    // object was made.
    QSettings().clear();
    m_shell = std::make_unique<AppShell>(platform);
    m_shell->start({});
    if (loadImage)
        load(image.path());
}

void Session::restart(const QString& imagePath)
{
    // The old shell is destroyed before the new one is built, so two never exist at once.
    m_shell.reset();
    m_shell = std::make_unique<AppShell>(platform);
    m_shell->start(imagePath);
}

// The shell goes first, before the platform it was built on and the image it works with.
Session::~Session() { m_shell.reset(); }

QWidget* Session::mainWindow() { return &m_shell->mainWindow(); }

void Session::load(const QString& path)
{
    platform.filesToChoose << path;
    m_shell->mainWindow().findChild<QAction*>(QStringLiteral("Load"))->trigger();
}

QWidget* Session::openEditor(int listIndex, const QString& objectName)
{
    auto* list = child<QListWidget>(mainWindow(), QStringLiteral("List1"));
    clickRow(list, listIndex);
    // Null when no window of that object name is open after the click.
    return m_shell->windows().find(objectName);
}

quint32 propertySeed(quint32 fixed)
{
    bool ok = false;
    const quint32 fromEnv = qEnvironmentVariable("VELDRA_PROPERTY_SEED").toUInt(&ok);
    // An unset or unparsable variable leaves ok false and gives fixed; "0" parses and gives 0.
    return ok ? fromEnv : fixed;
}

void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    // Empty text cannot be typed, so Backspace deletes the selected text instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

void clickSave(QWidget* window, const QString& button)
{
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

void clickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    // Scrolling first brings the row into the viewport, so a click at its rectangle's centre lands
    // on it; the click goes to the viewport, which takes the list's mouse events.
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}
