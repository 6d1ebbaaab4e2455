#pragma once

#include "rom/image_merge.h"
#include "rom/rom_image.h"

#include <QWidget>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

class EditorHost;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class StatusLine;

// Tools > Merge...: the image being edited ("ours") and another copy of it
// ("theirs"), both edited from one base image, merged field by field. The list
// shows every field either side changed, grouped by table, with the base's,
// ours, theirs and the merged value; a field both sides changed to different
// values is a conflict until one side is taken. Save Merge writes the merged
// records into the image being edited as one checked save, one step that Undo
// Save takes back whole. The merge is made again after every save, undo and
// redo, and whenever the window comes forward; the sides taken stay taken.
class MergeWindow : public QWidget {
    Q_OBJECT
public:
    explicit MergeWindow(EditorHost& host);

    // Merges the image being edited with `other` over `base`. A file that is
    // not the game, images of another size, or a copier header on one of the
    // two files only are refused with a message; the window keeps what it showed.
    bool mergeWith(const QString& base, const QString& other);

    void TakeOurs_Click();
    void TakeTheirs_Click();
    void NextConflict_Click();
    void MergeSave_Click();

    // Reads the three images again and merges them, keeping the sides taken.
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    // a list row: a table's (or the bytes') heading, a field, or a run of bytes
    struct Row {
        enum class Kind { Heading, Field, Bytes };
        Kind kind = Kind::Heading;
        std::size_t at = 0;  // into the merge's fields or outside runs
    };
    // a conflict as the user settled it, known again in a merge made anew
    using FieldKey = std::tuple<const KeyedTable*, int, const KeyedField*>;
    using BytesKey = std::pair<std::uint64_t, std::uint64_t>;

    void listMerge();
    void showResult(QTreeWidgetItem* item);
    void settleSelected(MergeSide side);
    std::vector<QTreeWidgetItem*> rowItems() const;
    bool isOpenConflict(const QTreeWidgetItem* item) const;
    bool isConflict(const QTreeWidgetItem* item) const;
    // The merged image, refused while a conflict is open.
    Result<Bytes> merged() const;
    // Save Merge greyed, its tool tip saying why, while a conflict is open or nothing is left to write.
    void enableSave();
    // The buttons for the rows selected, and the status line: `note`, else the count of conflicts.
    void showState(const QString& note = {});
    void rememberSettled();

    EditorHost& m_host;
    QString m_basePath;
    QString m_otherPath;
    bool m_baseHeadered = false;
    bool m_otherHeadered = false;
    Bytes m_base;
    Bytes m_ours;  // the image being edited, as merged last
    Bytes m_theirs;
    std::optional<ImageMerge> m_merge;
    std::vector<Row> m_rows;  // by the row's number (Qt::UserRole)
    std::map<FieldKey, MergeSide> m_settledFields;
    std::map<BytesKey, MergeSide> m_settledBytes;
    QLabel* m_files;
    QTreeWidget* m_list;
    QPushButton* m_takeOurs;
    QPushButton* m_takeTheirs;
    QPushButton* m_next;
    QPushButton* m_save;
    StatusLine* m_status;
};

QWidget* createMergeWindow(EditorHost& host);
