/*
 * Adds Compare, Merge and Run in Emulator to the Tools menu and Emulator... to Settings, and
 * carries each out against the image the shell has loaded. Compare and Merge reuse an open window
 * of their kind or open one through the window registry, deleting a new window at once if it
 * refuses the files. Running the emulator gathers unsaved edits from open editor and grid windows,
 * offers to fix a stale internal checksum, then starts the configured command on the saved file.
 * The actions stay null until addTo has run.
 */
#include "app/tools_actions.h"

#include "app/emulator.h"
#include "app/shell_host.h"
#include "app/window_registry.h"
#include "editors/common/counted.h"
#include "editors/common/editor_window.h"
#include "editors/common/platform.h"
#include "editors/common/history_notifier.h"
#include "editors/compare/compare_window.h"
#include "editors/grid/grid_model.h"
#include "editors/merge/merge_window.h"
#include "editors/grid/grid_window.h"
#include "rom/entry_names.h"
#include "rom/image_facts_text.h"
#include "rom/image_jobs.h"
#include "rom/platform/path_text.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

ToolsActions::ToolsActions(ShellHost& shell, QWidget* window) : QObject(window), m_shell(shell), m_window(window) {}

void ToolsActions::addTo(QMenu* tools)
{
    m_compare = tools->addAction(QStringLiteral("Compare With..."));
    m_compare->setObjectName(QStringLiteral("Compare"));
    connect(m_compare, &QAction::triggered, this, &ToolsActions::Compare_Click);
    m_merge = tools->addAction(QStringLiteral("Merge..."));
    m_merge->setObjectName(QStringLiteral("Merge"));
    connect(m_merge, &QAction::triggered, this, &ToolsActions::Merge_Click);
    m_run = tools->addAction(QStringLiteral("Run in Emulator"));
    m_run->setObjectName(QStringLiteral("RunInEmulator"));
    m_run->setShortcut(Qt::Key_F5);
    connect(m_run, &QAction::triggered, this, &ToolsActions::RunInEmulator_Click);
    // The tools start disabled, because they act on a loaded image.
    setImageLoaded(false);
}

void ToolsActions::addSettingsTo(QMenu* settings)
{
    settings->addSeparator();
    QAction* emulator = settings->addAction(QStringLiteral("Emulator..."));
    emulator->setObjectName(QStringLiteral("EmulatorSettings"));
    connect(emulator, &QAction::triggered, this, &ToolsActions::EmulatorSettings_Click);
}

void ToolsActions::setImageLoaded(bool loaded)
{
    // The null checks allow setImageLoaded to run before addTo has created the actions.
    for (QAction* action : {m_compare, m_merge, m_run})
        if (action)
            action->setEnabled(loaded);
}

void ToolsActions::Compare_Click()
{
    // This guard covers a call with no image loaded, independent of the actions' enabled state.
    if (m_shell.romPath().isEmpty())
        return;
    // another image, or a patch: the image it makes of this one
    const QString other = m_shell.platform().chooseOpenFile(
        m_window, QStringLiteral("Compare With"),
        QStringLiteral("Images and patches (*.smc *.sfc *.bps *.ips);;SNES images (*.smc *.sfc);;Patches (*.bps *.ips);;"
                       "All files (*)"));
    if (other.isEmpty())
        return;
    auto* open = qobject_cast<CompareWindow*>(m_shell.windows().find(QStringLiteral("Compare")));
    if (open) {
        // An open window that refuses the file is not brought forward.
        if (open->compareWith(other))
            m_shell.showWindow(QStringLiteral("Compare"));
        return;
    }
    // a refused file opens no window
    auto* window = qobject_cast<CompareWindow*>(m_shell.showWindow(QStringLiteral("Compare")));
    if (window && !window->compareWith(other))
        delete window;  // at once: the registry forgets it
}

void ToolsActions::Merge_Click()
{
    if (m_shell.romPath().isEmpty())
        return;
    // the image being edited is "ours": the base it and the other were made from, then the other
    const QString filters = QStringLiteral("SNES images (*.smc *.sfc);;All files (*)");
    // An empty path from either dialog cancels the whole merge.
    const QString base = m_shell.platform().chooseOpenFile(m_window, QStringLiteral("Merge: the Base Image"), filters);
    if (base.isEmpty())
        return;
    const QString other = m_shell.platform().chooseOpenFile(m_window, QStringLiteral("Merge: the Other Image"), filters);
    if (other.isEmpty())
        return;
    if (auto* open = qobject_cast<MergeWindow*>(m_shell.windows().find(QStringLiteral("Merge")))) {
        if (open->mergeWith(base, other))
            m_shell.showWindow(QStringLiteral("Merge"));
        return;
    }
    // refused files open no window
    auto* window = qobject_cast<MergeWindow*>(m_shell.showWindow(QStringLiteral("Merge")));
    if (window && !window->mergeWith(base, other))
        delete window;  // at once: the registry forgets it
}

void ToolsActions::EmulatorSettings_Click() { m_shell.showWindow(QStringLiteral("Emulator")); }

void ToolsActions::RunInEmulator_Click()
{
    const QString image = m_shell.romPath();
    if (image.isEmpty())
        return;
    const QString command = emulatorCommand();
    if (command.trimmed().isEmpty()) {
        // Nothing starts on this press.
        EmulatorSettings_Click();  // asks for the command first; F5 again starts it
        return;
    }
    QStringList edited;
    // Every registered window is checked; an editor and the table grid each report edits that are
    // not saved yet.
    for (const QString& name : m_shell.windows().openWindows()) {
        QWidget* window = m_shell.windows().find(name);
        if (auto* editor = qobject_cast<EditorWindow*>(window); editor && editor->hasUserEdits())
            edited << editor->windowTitle().trimmed();
        // the grid's edits wait for its Save as an editor's do
        if (auto* grid = qobject_cast<GridWindow*>(window); grid && grid->model().hasEdits())
            edited << QStringLiteral("the Table Grid (%1 of %2)")
                          .arg(counted(grid->model().editedCellCount(), "edit"),
                               QString::fromStdString(tableCaption(*grid->model().table()->table)));
    }
    const QString unsaved =
        edited.isEmpty() ? QString()
                         : QStringLiteral("\n\nEdits not saved in %1 are not in the file: the emulator runs the image as "
                                          "saved.")
                               .arg(edited.join(QStringLiteral(", ")));
    // The checksum question is asked only when the image was read, identified and has a header
    // whose stored checksum differs from the computed one. A failed read skips the question. The
    // unsaved-edits note is appended to it, so the user is asked once.
    const auto facts = readImageFacts(image.toStdString());
    if (facts && facts->identityOk && facts->header && !facts->checksumOk) {
        const bool fix = m_shell.platform().ask(
            m_window, QStringLiteral("The internal checksum of %1 is stale (stored %2, computed %3).\n\nFix it before the "
                                     "emulator starts? Yes writes the 4 checksum bytes into the image, as Image Info's "
                                     "Fix Checksum does; No starts the image as it is.%4")
                          .arg(QFileInfo(image).fileName(), QString::fromStdString(hexWord(facts->header->checksum)),
                               QString::fromStdString(hexWord(facts->computedChecksum)), unsaved));
        if (fix) {
            // The fix goes through the history notifier, labelled "Run in Emulator".
            const auto fixed = m_shell.historyNotifier().fixChecksum(pathFromUtf8(image.toStdString()), "Run in Emulator");
            if (!fixed) {
                m_shell.platform().showMessage(m_window, QStringLiteral("The checksum was not fixed: %1\nThe emulator was "
                                                                        "not started.")
                                                             .arg(QString::fromStdString(fixed.error())));
                // If the fix fails, the emulator is not started.
                return;
            }
        }
    } else if (!edited.isEmpty()) {
        if (!m_shell.platform().ask(m_window, QStringLiteral("Start the emulator on %1?").arg(QFileInfo(image).fileName())
                                                  + unsaved))
            return;
    }
    // An empty string from startEmulator means the start succeeded; anything else is the reason it
    // failed.
    const QString why = startEmulator(emulatorLaunch(command, image));
    if (!why.isEmpty())
        m_shell.platform().showMessage(
            m_window, QStringLiteral("The emulator could not be started: %1.\nCommand line: %2\nChange it under Settings > "
                                     "Emulator...")
                          .arg(why, command));
}
