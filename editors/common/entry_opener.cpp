/*
 * Finds the window that edits a table and shows one of its entries there. openEntry looks the
 * window name up with editorWindowOf, has the host open it or bring it forward, asks before
 * dropping unsaved edits of another entry, then calls showEntry. Several monster tables share one
 * window.
 */
#include "editors/common/entry_opener.h"

#include "editors/common/editor_host.h"
#include "editors/common/editor_window.h"
#include "editors/common/labels.h"
#include "editors/common/platform.h"
#include "rom/entry_names.h"

// A linear scan by table address; an unlisted table yields an empty name.
QString editorWindowOf(const Table& table)
{
    using namespace tables;
    const struct {
        const Table* table;
        const char* window;
    } kEditors[] = {
        {&characterSprites, "Character"},   {&npcSprites, "NPC"},
        {&enemySpriteCreation, "Monster"},  {&enemyNames, "Monster"},
        {&enemyStats, "Monster"},           {&enemyAiPointers, "Monster"},
        {&enemyRewards, "Monster"},         {&weapons, "Weapon"},
        {&armor, "Armor"},                  {&accessoryEffects, "Accessory"},
        {&accessoryEquip, "Accessory"},     {&itemSecondary, "Item2"},
        {&consumables, "KeyItemandConsumables"}, {&gatoSlot, "Gato"},
        {&chests, "Chests"},
    };
    for (const auto& editor : kEditors)
        if (editor.table == &table)
            return QString::fromLatin1(editor.window);
    return {};
}

bool openEntry(EditorHost& host, QWidget* asker, const Table& table, int index)
{
    const QString name = editorWindowOf(table);
    // Without an accepted image there is nothing to read the entry from.
    if (name.isEmpty() || host.romPath().isEmpty())
        return false;
    // The cast yields nullptr for an unknown name or a window that is not an EditorWindow.
    auto* editor = qobject_cast<EditorWindow*>(host.showWindow(name));
    if (!editor)
        return false;
    // the window is in front while the user decides about its edits
    if (editor->hasUserEdits() && !editor->showsRecord(table, index)) {
        const QStringList labels = entryLabels(table);
        // When the labels are fewer than the index, the entry's list text is used instead.
        const QString entry = index < labels.size() ? labels[index] : QString::fromStdString(entryListText(table, index));
        if (!host.platform().ask(asker, QStringLiteral("The %1 window has edits that are not saved. Show %2 there "
                                                       "anyway? The edits are then lost.")
                                            .arg(editor->windowTitle(), entry)))
            return false;
    }
    editor->showEntry(table, index);
    return true;
}
