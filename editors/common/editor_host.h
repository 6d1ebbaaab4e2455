#pragma once

#include "rom/history/checked_write.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <span>

class Platform;
class QWidget;
class HistoryNotifier;

// What an editor window needs from the application around it.
class EditorHost : public QObject {
    Q_OBJECT
public:
    ~EditorHost() override = default;

    // The image accepted last in the main window; empty before any was accepted.
    virtual QString romPath() const = 0;
    virtual Platform& platform() = 0;
    // The saves made to the image being edited, for undo and redo.
    virtual HistoryNotifier& historyNotifier() = 0;
    // Shows the window with this object name, creating it when it is not open,
    // bringing it forward when it is. nullptr for an unknown name.
    virtual QWidget* showWindow(const QString& objectName) = 0;
    // The editor windows open that hold unsaved edits of a record `writes`
    // would change, each as "Weapon (Sword 4)".
    virtual QStringList unsavedEditsOf(std::span<const ExpectedWrite> writes) const = 0;

signals:
    // The editors work on the image at `path` from now on (a Load, a recent
    // image, a file dropped, a copy without its header): a window that shows
    // facts of the image being edited reads them again.
    void imageAccepted(const QString& path);
};
