/*
 * Lists the restore points kept for an image and writes one back, either over the loaded image or
 * into a new file. The combo box offers the loaded image and any recent images that no longer
 * exist on disk. refresh refills it, reads the shown image's points into m_points and rebuilds the
 * list rows in the same order, so a row index is also an index into m_points. Restore is offered
 * only when the shown image is the one the editors have loaded, while writing to a new file works
 * for any shown image. The window refreshes itself whenever the history notifier reports a change.
 */
#include "app/restore_points_window.h"

#include "editors/common/editor_host.h"
#include "editors/common/platform.h"
#include "editors/common/history_notifier.h"
#include "rom/files.h"

#include "app/recent_images.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

RestorePointsWindow::RestorePointsWindow(EditorHost& host) : QWidget(nullptr, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("RestorePoints"));
    setWindowTitle(QStringLiteral("Restore Points"));
    // Closing the window deletes it, along with its widgets and connections.
    setAttribute(Qt::WA_DeleteOnClose);
    m_images = new QComboBox(this);
    m_images->setObjectName(QStringLiteral("RestoreImage"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("RestoreList"));
    m_restore = new QPushButton(QStringLiteral("Restore"), this);
    m_restore->setObjectName(QStringLiteral("Restore"));
    m_toFile = new QPushButton(QStringLiteral("Write to New File..."), this);
    m_toFile->setObjectName(QStringLiteral("RestoreToFile"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("RestoreStatus"));
    m_status->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_images);
    layout->addWidget(m_list);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_toFile);
    layout->addLayout(buttons);
    resize(520, 300);
    connect(m_restore, &QPushButton::clicked, this, &RestorePointsWindow::Restore_Click);
    connect(m_toFile, &QPushButton::clicked, this, &RestorePointsWindow::RestoreToFile_Click);
    // Activating a row with a double-click or Enter restores like the button does, so
    // Restore_Click repeats the button's checks itself.
    connect(m_list, &QListWidget::itemActivated, this, &RestorePointsWindow::Restore_Click);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Restore also needs the shown image to be the loaded one, because restoreInPlace writes
        // over the file the editors work on.
        m_restore->setEnabled(row >= 0 && shownImage() == m_host.romPath());
        m_toFile->setEnabled(row >= 0);
    });
    // Only a choice by the user emits activated, and fillImages blocks signals while refilling, so
    // a refresh never triggers another refresh through the combo box.
    connect(m_images, &QComboBox::activated, this, [this] { refresh(); });
    // a first save keeps a point: the list follows
    connect(&m_host.historyNotifier(), &HistoryNotifier::changed, this, &RestorePointsWindow::refresh);
    refresh();
}

// Counts the applied history entries whose time is at or after the point's time; entries past
// applied() are not counted. Example: entries at times 10, 20 and 30, all applied, and a point at
// 20 give 2.
int RestorePointsWindow::savesAfter(const RestorePoint& point) const
{
    // the image's history is read back from its journal on Load: the saves of
    // earlier runs and of the tool count too
    const UndoStack& history = m_host.historyNotifier().history();
    int count = 0;
    for (std::size_t i = 0; i < history.applied(); ++i)
        count += history.entries()[i].time >= point.time ? 1 : 0;
    return count;
}

// The item data holds the raw path, while the text has native separators and perhaps "(gone)", so
// comparisons use the data. With no items this returns an empty string.
QString RestorePointsWindow::shownImage() const { return m_images->currentData().toString(); }

void RestorePointsWindow::fillImages()
{
    // The current choice is read before clear() so it can be picked again after the refill; if it
    // is no longer listed, the first item is chosen.
    const QString shown = shownImage();
    const QSignalBlocker quiet(m_images);  // filling the list is no choice of the user's
    m_images->clear();
    if (const QString loaded = m_host.romPath(); !loaded.isEmpty())
        m_images->addItem(QDir::toNativeSeparators(loaded), loaded);
    // Only recent images missing from disk are added, because their points can still be written to
    // a new file.
    for (const QString& recent : RecentImages().paths())
        if (!QFileInfo::exists(recent))
            m_images->addItem(QStringLiteral("%1 (gone)").arg(QDir::toNativeSeparators(recent)), recent);
    const int index = m_images->findData(shown);
    m_images->setCurrentIndex(index >= 0 ? index : 0);
}

void RestorePointsWindow::refresh()
{
    fillImages();
    const QString image = shownImage();
    // The selection is remembered by the point's name in UserRole, so the same point stays
    // selected across a refresh even when rows shift.
    const QString selected = m_list->currentItem() ? m_list->currentItem()->data(Qt::UserRole).toString() : QString();
    m_list->clear();
    m_points.clear();
    // This is reached when nothing is loaded and no missing recent image is listed either.
    if (image.isEmpty()) {
        m_status->setText(QStringLiteral("No image is loaded."));
    } else if (auto points = listRestorePoints(image.toStdString()); !points) {
        m_status->setText(QString::fromStdString(points.error()));
    } else {
        m_points = std::move(points.value());
        m_status->setText(m_points.empty() ? QStringLiteral("No restore points of %1 are kept yet: the first save keeps one.")
                                                 .arg(QDir::toNativeSeparators(image))
                                           : QString());
    }
    // Rows are appended in m_points order, which chosenPoint relies on.
    for (const RestorePoint& point : m_points) {
        const int saves = savesAfter(point);
        auto* row = new QListWidgetItem(QStringLiteral("%1 \u00b7 %2 \u00b7 %3")
                                            .arg(QString::fromStdString(restorePointTimeText(point)),
                                                 QString::fromStdString(point.writer),
                                                 saves == 1 ? QStringLiteral("1 save after it")
                                                            : QStringLiteral("%1 saves after it").arg(saves)),
                                        m_list);
        row->setData(Qt::UserRole, QString::fromStdString(point.name));
        row->setToolTip(QDir::toNativeSeparators(QString::fromStdString(point.file.string())));
        if (row->data(Qt::UserRole).toString() == selected)
            m_list->setCurrentItem(row);
    }
    // The enable rule is the same as in the row-change lambda, applied again after the list has
    // been rebuilt.
    m_restore->setEnabled(m_list->currentRow() >= 0 && image == m_host.romPath());
    m_toFile->setEnabled(m_list->currentRow() >= 0);
}

const RestorePoint* RestorePointsWindow::chosenPoint() const
{
    const int row = m_list->currentRow();
    return row >= 0 && std::size_t(row) < m_points.size() ? &m_points[std::size_t(row)] : nullptr;
}

void RestorePointsWindow::Restore_Click()
{
    const QString image = m_host.romPath();
    // These checks repeat the button's enable rule because item activation reaches this method
    // even while Restore is disabled.
    if (!chosenPoint() || image.isEmpty() || shownImage() != image)
        return;
    // The point is copied because refresh() clears m_points before the success message below uses
    // the point again.
    const RestorePoint point = *chosenPoint();
    if (!m_host.platform().ask(this, QStringLiteral("Write %1 back to its restore point of %2?\nThe whole file is replaced; "
                                                    "the image as it is now is kept as a new restore point first.")
                                         .arg(QDir::toNativeSeparators(image),
                                              QString::fromStdString(restorePointTimeText(point)))))
        return;
    // Whole-file copies from before and after are handed to imageReplaced. If either read fails,
    // the restore stands but is not passed on.
    const auto before = readWholeFile(image.toStdString());
    const Status done = restoreInPlace(image.toStdString(), point);
    if (!done) {
        m_host.platform().showMessage(this, QString::fromStdString(done.error()));
        // The list is refreshed on failure too, so it shows the points as they are on disk now.
        refresh();
        return;
    }
    const auto after = readWholeFile(image.toStdString());
    if (before && after)
        m_host.historyNotifier().imageReplaced(*before, *after);
    // The status text is set after refresh(), because refresh() overwrites it.
    refresh();
    m_status->setText(QStringLiteral("%1 was restored to %2. To undo this, restore the newest point.")
                          .arg(QDir::toNativeSeparators(image), QString::fromStdString(restorePointTimeText(point))));
}

void RestorePointsWindow::RestoreToFile_Click()
{
    // Only a chosen point is needed here, so this works for a shown image that is missing from
    // disk as well.
    if (!chosenPoint())
        return;
    const RestorePoint point = *chosenPoint();
    const QString output = m_host.platform().chooseSaveFile(this, QStringLiteral("Write the Restore Point to a New File"),
                                                            QStringLiteral("ROM images (*.sfc *.smc);;All files (*)"),
                                                            QString());
    // An empty path means the dialog was cancelled.
    if (output.isEmpty())
        return;
    if (const Status done = restoreToNewFile(point, output.toStdString()); !done) {
        m_host.platform().showMessage(this, QString::fromStdString(done.error()));
        return;
    }
    m_status->setText(QStringLiteral("The restore point %1 of %2 was written to %3.")
                          .arg(QString::fromStdString(restorePointTimeText(point)),
                               QDir::toNativeSeparators(shownImage()), QDir::toNativeSeparators(output)));
}
