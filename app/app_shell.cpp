#include "app/app_shell.h"

#include "app/editor_catalog.h"
#include "app/main_window.h"
#include "app/settings_menu.h"
#include "editors/common/editor_window.h"
#include "editors/common/platform.h"

#include <QApplication>
#include <QStatusBar>

QIcon applicationIcon() { return QIcon(QStringLiteral(":/packaging/org.veldraforge.VeldraForge.svg")); }

AppShell::AppShell(Platform& platform) : m_platform(platform)
{
    // every window without an icon of its own takes the program's
    QApplication::setWindowIcon(applicationIcon());
    registerWindows(m_windows, *this);
    m_main = std::make_unique<MainWindow>(*this);
    m_main->settingsMenu()->restoreLabelSet();
}

AppShell::~AppShell() { m_windows.closeAll(); }

void AppShell::acceptImage(const QString& path)
{
    // the image's history is read back from its journal, saves of the tool and
    // of earlier runs included; without a journal, loading the same image
    // again keeps this run's saves (undo checks the bytes on disk anyway)
    m_historyNotifier.open(path.toStdString());
    if (!m_historyNotifier.notes().empty()) {
        QStringList notes;
        for (const std::string& note : m_historyNotifier.notes())
            notes << QString::fromStdString(note);
        m_platform.showMessage(m_main.get(), notes.join(QStringLiteral("\n\n")));
    }
    // a change made by another program is no fault to stop for: it is said on the status line
    if (!m_historyNotifier.outsideNote().empty())
        m_main->statusBar()->showMessage(QString::fromStdString(m_historyNotifier.outsideNote()));
    else if (auto* bar = m_main->findChild<QStatusBar*>())
        bar->clearMessage();
    m_romPath = path;
    // the open windows that show the image (the grid, Image Info, the compare, the merge) follow it
    emit imageAccepted(path);
}

QWidget* AppShell::showWindow(const QString& objectName) { return m_windows.show(objectName); }

QStringList AppShell::unsavedEditsOf(std::span<const ExpectedWrite> writes) const
{
    QStringList holders;
    for (const QString& name : m_windows.openWindows())
        if (const auto* editor = qobject_cast<const EditorWindow*>(m_windows.find(name)))
            for (const ExpectedWrite& w : writes)
                if (const QString held = editor->unsavedEditsOf(*w.table, w.index); !held.isEmpty())
                    holders << held;
    holders.removeDuplicates();
    return holders;
}

void AppShell::start(const QString& image)
{
    m_main->show();
    if (!image.isEmpty())
        m_main->loadImage(image);
}
