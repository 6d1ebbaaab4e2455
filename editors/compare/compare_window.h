#pragma once

#include "rom/field_keys.h"
#include "rom/rom_image.h"

#include <QWidget>

#include <vector>

class EditorHost;
class QLabel;
class QListWidget;
class QPushButton;

// Tools > Compare With...: every field in which the image being edited and
// another image of the game (or the image a BPS or IPS patch makes of it) differ, grouped by table ("Weapons · {Sword}
// Sword 4 · Attack: 98 -> 120", the image being edited first), then the
// bytes that differ outside all tables. The other image's value of chosen
// fields can be taken into the image being edited, as one save. The list is
// compared again after every save, undo and redo, and whenever the window
// comes forward.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompareWindow(EditorHost& host);

    // Compares the image being edited with `other`. An image that is not the
    // game's is refused with a message naming it; the window keeps what it showed.
    // A patch (by its extension or its first bytes) is applied to the image as
    // it is now, and the result compared: a patch that does not apply (a BPS
    // made for another image) is refused the same way.
    bool compareWith(const QString& other);
    QString otherPath() const { return m_other; }

    void NextDifference_Click();
    void PreviousDifference_Click();
    void TakeValue_Click();
    void OpenEntry_Click();

    // Reads both images again and fills the list, keeping the row selected.
    // The image a patch made stays as it was made, so that the values taken
    // from it leave the list; another image loaded is patched anew.
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    struct Row {
        enum class Kind { Heading, Size, Field, Unshown, Missing, Outside };
        Kind kind = Kind::Heading;
        const KeyedTable* table = nullptr;
        int index = -1;
        const KeyedField* field = nullptr;

        bool sameAs(const Row& other) const
        {
            return kind == other.kind && table == other.table && index == other.index && field == other.field;
        }
    };

    // Lists what differs in the bytes read last, selecting again the rows that are still listed.
    void listDifferences();
    // Selects the difference below (1) or above (-1) the one selected, past the headings.
    void stepToDifference(int direction);
    std::vector<int> selectedRows() const;
    // Enables Take Value and Open Entry for what the rows selected hold.
    void enableButtons();
    bool isPatch() const { return !m_patch.empty(); }
    // The other side's bytes: the other image, or the image the patch makes of `loaded`.
    Result<Bytes> readOther(const Bytes& loaded);
    // The other side as the status line names it.
    QString otherName() const;

    EditorHost& m_host;
    QString m_other;
    bool m_otherHeadered = false;  // the other file is the game behind a copier header
    Bytes m_patch;    // the other file when it is a patch, as read; empty for an image
    Bytes m_patched;  // the image the patch made; empty until it is applied (again)
    Bytes m_loaded;       // the bytes of the image being edited, as compared last
    Bytes m_otherBytes;   // the other image's, as compared last
    std::vector<Row> m_rows;  // one per list row
    QLabel* m_files;
    QListWidget* m_list;
    QPushButton* m_previous;
    QPushButton* m_next;
    QPushButton* m_take;
    QPushButton* m_open;
    QLabel* m_status;
};

QWidget* createCompareWindow(EditorHost& host);
