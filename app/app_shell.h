#pragma once

#include "app/shell_host.h"
#include "app/window_registry.h"
#include "editors/common/history_notifier.h"

#include <QIcon>

#include <memory>

class MainWindow;

// The application around the windows: the image accepted last, the platform
// seam and the registry of windows. The program makes one; tests make one per
// case with a scripted platform.
class AppShell : public ShellHost {
public:
    explicit AppShell(Platform& platform);
    ~AppShell() override;

    MainWindow& mainWindow() { return *m_main; }
    WindowRegistry& windows() override { return m_windows; }

    QString romPath() const override { return m_romPath; }
    Platform& platform() override { return m_platform; }
    HistoryNotifier& historyNotifier() override { return m_historyNotifier; }
    QWidget* showWindow(const QString& objectName) override;
    QStringList unsavedEditsOf(std::span<const ExpectedWrite> writes) const override;

    void acceptImage(const QString& path) override;

    // Shows the main window and loads `image` when one is named.
    void start(const QString& image);

private:
    Platform& m_platform;
    HistoryNotifier m_historyNotifier;
    WindowRegistry m_windows;
    QString m_romPath;
    std::unique_ptr<MainWindow> m_main;
};

// The program's icon, as drawn for its desktop entry.
QIcon applicationIcon();
