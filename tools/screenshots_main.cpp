// Writes a PNG of every window, offscreen, on a generated sample image:
// veldra-forge-screenshots FOLDER
#include "app/app_shell.h"
#include "editors/compare/compare_window.h"
#include "editors/merge/merge_window.h"
#include "app/main_window.h"
#include "app/quiet_platform.h"
#include "rom/sample_image.h"
#include "rom/tables.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <iostream>

namespace {

// Runs three rounds of queued events, then grabs the window into FOLDER/name.png; a null window or
// a failed write prints to stderr and returns false, and a written file prints its path to stdout.
bool save(QWidget* window, const QDir& folder, const QString& name)
{
    // a window that fills itself on activation shows its new rows a turn later
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!window || !window->grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    std::cout << path.toStdString() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // QApplication takes argc by reference and strips the arguments Qt itself recognizes, so the
    // count check below sees only this tool's own arguments.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: veldra-forge-screenshots FOLDER\n";
        // Exit code 2 is kept for wrong usage, apart from the 1 that means a failed screenshot or
        // sample.
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Veldra Forge"));
    // the user's settings (recent images, label set) stay untouched
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QApplication::setOrganizationName(QStringLiteral("veldra-forge-screenshots"));

    // The folder and everything written into it (sample, base and changed copies) are removed when
    // `work` is destroyed at the end of main.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("veldra-sample-XXXXXX")));
    const QString image = work.filePath(QStringLiteral("sample.sfc"));
    if (const Status written = writeSampleImage(image.toStdString()); !written) {
        std::cerr << written.error() << "\n";
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QuietPlatform platform;
    AppShell shell(platform);
    shell.start(image);
    // `ok` gathers every result; each later call is written `save(...) && ok` so that a screenshot
    // is still taken after an earlier one failed.
    bool ok = save(&shell.mainWindow(), folder, QStringLiteral("main"));

    const QStringList windows{QStringLiteral("Character"), QStringLiteral("NPC"),   QStringLiteral("Monster"),
                              QStringLiteral("Weapon"),    QStringLiteral("Armor"), QStringLiteral("Accessory"),
                              QStringLiteral("Item2"),     QStringLiteral("KeyItemandConsumables"),
                              QStringLiteral("Chests"),    QStringLiteral("Gato"),  QStringLiteral("Dialog"),
                              QStringLiteral("Grid")};
    for (const QString& name : windows) {
        QWidget* window = shell.showWindow(name);
        ok = save(window, folder, name.toLower()) && ok;
        // The extra pages are named from the button's text, lowercased with spaces turned into
        // dashes: a button reading "Foo Bar" gives monster-foo-bar.png.
        if (name == QLatin1String("Monster")) {
            // the other three pages of the enemy window, through their buttons
            const QStringList pages{QStringLiteral("Command4"), QStringLiteral("Command5"), QStringLiteral("Command6")};
            for (const QString& button : pages) {
                if (auto* selector = window->findChild<QAbstractButton*>(button)) {
                    selector->click();
                    ok = save(window, folder, QStringLiteral("monster-") + selector->text().toLower().replace(QLatin1Char(' '), QLatin1Char('-'))) && ok;
                }
            }
        }
        window->close();
    }
    // File > Image Info..., on the image loaded
    if (auto* action = shell.mainWindow().findChild<QAction*>(QStringLiteral("ImageInfo"))) {
        action->trigger();
        if (QWidget* info = shell.windows().find(QStringLiteral("ImageInfo")))
            ok = save(info, folder, QStringLiteral("imageinfo")) && ok;
    }
    // Tools > Compare With..., against a copy with a few values changed
    const QString base = work.filePath(QStringLiteral("base.sfc"));
    const QString other = work.filePath(QStringLiteral("changed.sfc"));
    if (QFile::copy(image, base) && QFile::copy(image, other)) {
        const RomImage changed(other.toStdString());
        // Adds `by` to one byte of a record, wrapping modulo 256 through the uint8 cast; a
        // position the file cannot read is skipped silently.
        const auto poke = [&changed](const Table& table, int index, int offset, std::uint8_t by) {
            const std::uint32_t at = table.base + std::uint32_t(index) * table.recordSize + std::uint32_t(offset);
            if (const auto was = changed.read(at, 1))
                (void)changed.write(at, Bytes{std::uint8_t((*was)[0] + by)});
        };
        poke(tables::weapons, 4, 0, 22);
        poke(tables::weapons, 9, 2, 5);
        poke(tables::enemyStats, 12, 0, 40);
        poke(tables::enemyStats, 12, 4, 3);
        poke(tables::itemSecondary, 20, 0, 8);
        poke(tables::chests, 30, 0, 1);
        (void)changed.write(0x200, Bytes{0xEA, 0xEA});
        // A compare that cannot be opened or run fails the whole run rather than skipping the
        // shot.
        auto* compare = qobject_cast<CompareWindow*>(shell.showWindow(QStringLiteral("Compare")));
        if (compare && compare->compareWith(other)) {
            if (auto* list = compare->findChild<QListWidget*>(QStringLiteral("CompareList")))
                list->setCurrentRow(1);
            ok = save(compare, folder, QStringLiteral("compare")) && ok;
        } else {
            ok = false;
        }
        // Tools > Merge..., the copy merged over the base into the image
        // loaded, which changed one of the copy's fields otherwise
        const RomImage ours(image.toStdString());
        // Offset 0 of weapon 4, the same byte that changed received +22: from a base value v, ours
        // holds v+9 and theirs v+22, so the merge has a conflict to show.
        const std::uint32_t attack = tables::weapons.base + 4 * tables::weapons.recordSize;
        (void)ours.write(attack, Bytes{std::uint8_t(ours.read(attack, 1).value()[0] + 9)});
        auto* merge = qobject_cast<MergeWindow*>(shell.showWindow(QStringLiteral("Merge")));
        // `mergeWith` reads the image loaded at start as ours, so the +9 written just above is
        // what makes that side differ from the base.
        if (merge && merge->mergeWith(base, other)) {
            // the conflict selected, as Next Conflict leaves it
            if (auto* next = merge->findChild<QAbstractButton*>(QStringLiteral("NextConflict")))
                next->click();
            ok = save(merge, folder, QStringLiteral("merge")) && ok;
        } else {
            ok = false;
        }
    }
    shell.windows().closeAll();
    // Success (0) needs every save to have worked and the quiet platform to have counted no
    // messages shown during the run.
    return ok && platform.messages == 0 ? 0 : 1;
}
