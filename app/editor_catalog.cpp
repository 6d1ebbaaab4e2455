/*
 * Builds the table of editors shown in the main window's list and registers a factory with the
 * window registry for each window's object name. Each factory is a lambda that makes a new widget
 * when the registry calls it. The listed editors and the Gato editor pass through finished(),
 * which runs the common editor finishing step before the registry gets the widget. The tool
 * windows and dialogs are built directly.
 */
#include "app/editor_catalog.h"

#include "app/about_dialog.h"
#include "app/emulator.h"
#include "app/history_settings_window.h"
#include "app/history_window.h"
#include "app/restore_points_window.h"
#include "app/image_info_window.h"
#include "app/window_registry.h"
#include "editors/chests/chest_window.h"
#include "editors/common/editor_host.h"
#include "editors/common/window_finish.h"
#include "editors/compare/compare_window.h"
#include "editors/enemy/monster_window.h"
#include "editors/equipment/accessory_window.h"
#include "editors/equipment/equipment_window.h"
#include "editors/gato/gato_window.h"
#include "editors/grid/grid_window.h"
#include "editors/items/consumables_window.h"
#include "editors/items/item2_window.h"
#include "editors/merge/merge_window.h"
#include "editors/sprites/sprite_window.h"

namespace {

// Runs finishEditorWindow on the newly created editor and returns the same pointer, so a factory
// can make and finish its window in one expression.
QWidget* finished(QWidget* editor)
{
    finishEditorWindow(editor);
    return editor;
}

// the captions are the list's own texts (the blank after "Item" included)
constexpr ListedEditor kListed[] = {
    {"Characters", "Character", createCharacterWindow},
    {"NPCs", "NPC", createNpcWindow},
    {"Enemy", "Monster", createMonsterWindow},
    {"Weapons", "Weapon", createWeaponWindow},
    {"Armor", "Armor", createArmorWindow},
    {"Accessory", "Accessory", createAccessoryWindow},
    {"Item Secondary", "Item2", createItem2Window},
    {"Consumable and Key Item ", "KeyItemandConsumables", createConsumablesWindow},
    {"Chest Editing", "Chests", createChestWindow},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run and keeps the list's order.
// MainWindow uses that order both for the row captions and for mapping a row number back to a
// window name.
std::span<const ListedEditor> listedEditors() { return kListed; }

void registerWindows(WindowRegistry& registry, EditorHost& host)
{
    // The about box and the emulator dialog need no host. The other factories capture host by
    // reference, so the host must outlive every later call of them; AppShell passes itself and
    // owns the registry.
    registry.add(QStringLiteral("Dialog"), [] { return new AboutDialog; });
    registry.add(QStringLiteral("History"), [&host] { return new HistoryWindow(host.historyNotifier()); });
    // Each listed editor's create pointer is captured by value, so every lambda keeps its own
    // creator. The registered name comes from the same row as the caption, so a list row and its
    // window cannot drift apart.
    for (const ListedEditor& editor : kListed)
        registry.add(QString::fromLatin1(editor.window), [&host, create = editor.create] { return finished(create(host)); });
    registry.add(QStringLiteral("Gato"), [&host] { return finished(createGatoWindow(host)); });
    registry.add(QStringLiteral("ImageInfo"), [&host] { return new ImageInfoWindow(host); });
    registry.add(QStringLiteral("RestorePoints"), [&host] { return new RestorePointsWindow(host); });
    registry.add(QStringLiteral("HistorySettings"), [&host] { return new HistorySettingsWindow(host); });
    registry.add(QStringLiteral("Grid"), [&host] { return createGridWindow(host); });
    registry.add(QStringLiteral("Compare"), [&host] { return createCompareWindow(host); });
    registry.add(QStringLiteral("Merge"), [&host] { return createMergeWindow(host); });
    registry.add(QStringLiteral("Emulator"), [] { return new EmulatorDialog; });
}
