/*
 * Turns the core's label reading into Qt types. The file names are converted once and cached. A
 * set that was read keeps its folder as an absolute path, and for each known file name the core
 * returned, that file's lines as a QStringList.
 */
#include "editors/common/label_set.h"

#include <QDir>

int longestLabel(const QString& fileName) { return maxLabelLength(fileName.toStdString()); }

const QStringList& LabelSet::fileNames()
{
    // Built by the lambda on the first call only; every later call returns the same list.
    static const QStringList names = [] {
        QStringList all;
        for (const std::string_view name : labelFileNames())
            all << QString::fromUtf8(name.data(), qsizetype(name.size()));
        return all;
    }();
    return names;
}

Result<LabelSet> LabelSet::read(const QString& folder, const std::function<int(const QString&)>& expectedCount)
{
    auto read = UserLabels::read(folder.toStdString(), [&](std::string_view name) {
        return expectedCount(QString::fromUtf8(name.data(), qsizetype(name.size())));
    });
    if (!read)
        return Result<LabelSet>::failure(read.error());
    LabelSet set;
    set.m_folder = QDir(folder).absolutePath();
    for (const QString& name : fileNames()) {
        const std::vector<std::string>* lines = read->list(name.toStdString());
        // A name the core returned no list for is left out of m_lists, so has() is false for it
        // and list() gives an empty list.
        if (!lines)
            continue;
        QStringList texts;
        for (const std::string& line : *lines)
            texts << QString::fromStdString(line);
        set.m_lists.insert(name, texts);
    }
    return set;
}
