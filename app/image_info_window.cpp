/*
 * A window showing the facts read from an image file and offering to fix its checksum. It follows
 * the host: imageAccepted calls showFacts. refresh, which also runs on window activation, switches
 * to the image being edited whenever that differs from the path shown, then rebuilds the fact
 * rows. Fix Checksum writes only through the history notifier and only when the path shown is the
 * image being edited, so the fix becomes a step of the image's history. m_status carries the
 * outcome of the last action and is cleared when the shown image changes.
 */
#include "app/image_info_window.h"

#include "editors/common/editor_host.h"
#include "editors/common/history_notifier.h"
#include "rom/image_facts_text.h"
#include "rom/image_jobs.h"
#include "rom/platform/path_text.h"

#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ImageInfoWindow::ImageInfoWindow(EditorHost& host) : m_host(host)
{
    setObjectName(QStringLiteral("ImageInfo"));
    setWindowTitle(QStringLiteral("Image Info"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("File"));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_file);
    m_facts = new QFormLayout;
    layout->addLayout(m_facts);
    m_fix = new QPushButton(QStringLiteral("Fix Checksum"), this);
    m_fix->setObjectName(QStringLiteral("FixChecksum"));
    m_fix->setToolTip(QStringLiteral("Writes the computed checksum and its complement into the image (4 bytes)"));
    layout->addWidget(m_fix, 0, Qt::AlignRight);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("bar"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    connect(m_fix, &QPushButton::clicked, this, &ImageInfoWindow::FixChecksum_Click);
    // the window follows the image being edited
    connect(&host, &EditorHost::imageAccepted, this, &ImageInfoWindow::showFacts);
}

// Records the new path and clears the previous outcome before rereading. refresh then keeps
// m_path, since it already equals the rom path.
void ImageInfoWindow::showFacts(const QString& path)
{
    m_path = path;
    m_status->clear();
    refresh();
}

void ImageInfoWindow::FixChecksum_Click()
{
    // only the image being edited is written, and only when it is the one shown
    const QString loaded = m_host.romPath();
    if (loaded.isEmpty()) {
        m_status->setText(QStringLiteral("Nothing was written: Fix Checksum writes only the image being edited; "
                                         "load one first."));
        return;
    }
    // When the window shows another file, refresh switches it to the loaded image and nothing is
    // written, so the user sees which image's checksum would change before any write.
    if (loaded != m_path) {
        refresh();
        m_status->setText(QStringLiteral("Nothing was written: the window shows %1 now, the image being edited.")
                              .arg(loaded));
        return;
    }
    // a step of the image's history, as the tool's checksum --fix is
    const auto fixed = m_host.historyNotifier().fixChecksum(pathFromUtf8(loaded.toStdString()), "Image Info");
    // Refreshing before the report makes the rows show the checksum as it now is on disk, whether
    // or not the write worked. The status set next survives, because m_path already equals the
    // loaded path and refresh then leaves the status alone.
    refresh();
    if (!fixed) {
        m_status->setText(QString::fromStdString(fixed.error()));
        return;
    }
    // The new value comes first and the old one second, both formatted by hexWord.
    m_status->setText(QStringLiteral("Wrote the checksum %1 (it was %2).")
                          .arg(QString::fromStdString(hexWord(fixed->after)), QString::fromStdString(hexWord(fixed->before))));
}

bool ImageInfoWindow::event(QEvent* event)
{
    // Rereads on activation unless nothing was ever shown and nothing is loaded, so an empty
    // window is not reread for an empty path.
    if (event->type() == QEvent::WindowActivate && !(m_path.isEmpty() && m_host.romPath().isEmpty()))
        refresh();
    return QWidget::event(event);
}

void ImageInfoWindow::refresh()
{
    // the image being edited, whichever was shown before
    const QString loaded = m_host.romPath();
    // An empty rom path leaves m_path as it is, so a file shown before stays shown.
    if (!loaded.isEmpty() && loaded != m_path) {
        m_path = loaded;
        m_status->clear();
    }
    // The old fact rows are all removed before the new ones are added, so a reread never doubles
    // them.
    while (m_facts->rowCount() > 0)
        m_facts->removeRow(0);
    m_file->setText(m_path);
    const auto facts = readImageFacts(m_path.toStdString());
    if (!facts) {
        // Without facts there is nothing to fix: the button is disabled and the read error takes
        // the status line.
        m_fix->setEnabled(false);
        m_status->setText(QString::fromStdString(facts.error()));
        return;
    }
    for (const FactLine& line : factLines(*facts)) {
        auto* value = new QLabel(QString::fromStdString(line.text), this);
        // Each value label is named after its caption with the spaces removed; a caption "A B"
        // gives the object name "AB".
        value->setObjectName(QString::fromStdString(line.label).remove(QLatin1Char(' ')));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_facts->addRow(QString::fromStdString(line.label) + QLatin1Char(':'), value);
    }
    // only an image of the game is fixed, and only the one being edited; the
    // sum of another file is no business of ours
    const bool stale = facts->identityOk && facts->header && !facts->checksumOk;
    const bool editing = !loaded.isEmpty();
    m_fix->setEnabled(stale && editing);
    // A file that needs a fix while no image is being edited gets a status saying why the button
    // stays disabled. Otherwise the earlier status is left as it was.
    if (stale && !editing)
        m_status->setText(QStringLiteral("Fix Checksum writes only the image being edited: load this file to fix it."));
}
