/*
 * Lets the user choose between the built-in list labels and a folder of label files, and remembers
 * the choice in QSettings under one key. An empty labelFolder() means the built-in labels are in
 * use. tickLabelsInUse reads it after every change instead of trusting which action was clicked.
 * The key is written only after a folder has been taken, and it is removed when the built-in
 * labels are chosen or a remembered folder fails.
 */
#include "app/settings_menu.h"

#include "app/shell_host.h"
#include "app/window_registry.h"
#include "editors/common/labels.h"
#include "editors/common/platform.h"

#include <QActionGroup>
#include <QDir>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("labelSet");

}  // namespace

SettingsMenu::SettingsMenu(ShellHost& shell, QWidget* parent) : QMenu(QStringLiteral("Settings"), parent), m_shell(shell)
{
    setObjectName(QStringLiteral("Settings"));
    m_labelSet = addAction(QStringLiteral("Label Set..."));
    m_labelSet->setObjectName(QStringLiteral("LabelSet"));
    m_builtIn = addAction(QStringLiteral("Built-in Labels"));
    m_builtIn->setObjectName(QStringLiteral("BuiltInLabels"));
    // a check mark shows which labels are in use
    auto* group = new QActionGroup(this);
    for (QAction* action : {m_labelSet, m_builtIn}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    connect(m_labelSet, &QAction::triggered, this, &SettingsMenu::LabelSet_Click);
    connect(m_builtIn, &QAction::triggered, this, &SettingsMenu::BuiltInLabels_Click);
    addSeparator();
    QAction* history = addAction(QStringLiteral("History..."));
    history->setObjectName(QStringLiteral("HistorySettings"));
    connect(history, &QAction::triggered, this, [this] { m_shell.showWindow(QStringLiteral("HistorySettings")); });
    tickLabelsInUse();
}

void SettingsMenu::restoreLabelSet()
{
    const QString folder = QSettings().value(kKey).toString();
    // The built-in labels are set first, so a remembered folder that fails leaves them in use.
    useBuiltInLabels();
    if (!folder.isEmpty()) {
        const Status used = useLabelFolder(folder);
        if (!used) {
            // The key is removed so the next start does not report the same failure again.
            QSettings().remove(kKey);
            m_shell.platform().showMessage(
                parentWidget(), QStringLiteral("The label set chosen last cannot be used: %1.\nThe built-in labels are used.")
                                    .arg(QString::fromStdString(used.error())));
        }
    }
    tickLabelsInUse();
}

void SettingsMenu::LabelSet_Click()
{
    const QString folder = m_shell.platform().chooseFolder(parentWidget(), QStringLiteral("Label Set"));
    if (folder.isEmpty()) {
        // The group has already moved the check mark to Label Set when it was triggered, so Cancel
        // has to put it back.
        tickLabelsInUse();  // Cancel keeps the labels in use
        return;
    }
    const Status used = useLabelFolder(folder);
    // The check marks are updated whether or not the folder was taken, because a failed
    // useLabelFolder leaves the labels in use as they were.
    tickLabelsInUse();
    if (!used) {
        m_shell.platform().showMessage(parentWidget(), QStringLiteral("The label set was not taken: %1.\nThe labels in use stay.")
                                                           .arg(QString::fromStdString(used.error())));
        return;
    }
    QSettings().setValue(kKey, labelFolder());
    sayOpenEditorsKeepTheirLabels();
}

void SettingsMenu::BuiltInLabels_Click()
{
    // This is read before switching, so only a change away from a folder warns about open editors.
    const bool changed = !labelFolder().isEmpty();
    useBuiltInLabels();
    QSettings().remove(kKey);
    tickLabelsInUse();
    if (changed)
        sayOpenEditorsKeepTheirLabels();
}

void SettingsMenu::tickLabelsInUse()
{
    const QString folder = labelFolder();
    m_labelSet->setChecked(!folder.isEmpty());
    m_builtIn->setChecked(folder.isEmpty());
    m_labelSet->setToolTip(folder.isEmpty() ? QStringLiteral("Choose a folder of label files")
                                            : QStringLiteral("In use: %1").arg(QDir::toNativeSeparators(folder)));
}

void SettingsMenu::sayOpenEditorsKeepTheirLabels()
{
    // a window fills its lists when it opens; edits in open windows are kept
    QStringList open = m_shell.windows().openWindows();
    // "Dialog" is the about box's name in the window registry.
    open.removeAll(QStringLiteral("Dialog"));  // the about box shows no labels
    if (!open.isEmpty())
        m_shell.platform().showMessage(parentWidget(), QStringLiteral("Editors opened from now on show the new labels. "
                                                                      "Close and reopen an open editor to see them there."));
}
