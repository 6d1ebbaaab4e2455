#pragma once

#include "rom/result.h"
#include "rom/user_labels.h"

#include <QHash>
#include <QStringList>

#include <functional>

// The longest label a set may hold, in characters (rom/user_labels.h says why).
int longestLabel(const QString& fileName);

// A user's own list texts, read and checked by the core (rom/user_labels.h),
// held as the windows show them.
class LabelSet {
public:
    // The files a set may hold, by name without ".txt".
    static const QStringList& fileNames();

    // Reads and checks every label file in `folder`, as UserLabels::read does.
    // `expectedCount` gives the number of lines each file must have.
    static Result<LabelSet> read(const QString& folder, const std::function<int(const QString&)>& expectedCount);

    QString folder() const { return m_folder; }
    bool has(const QString& name) const { return m_lists.contains(name); }
    QStringList list(const QString& name) const { return m_lists.value(name); }

private:
    QString m_folder;
    QHash<QString, QStringList> m_lists;
};
