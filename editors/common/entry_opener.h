#pragma once

#include "rom/tables.h"

#include <QString>

class EditorHost;
class QWidget;

// The object name of the window that edits `table` ("Weapon", "Monster"), or
// an empty name when no window does.
QString editorWindowOf(const Table& table);

// Shows entry `index` of `table` in the window that edits it, which is opened
// or brought forward (Open Entry of the compare window and of the grid,
// Quick Edit of the Gato window). A window holding unsaved edits of another
// entry keeps them unless the user, asked over `asker`, agrees to drop them.
// False when the entry is not shown.
bool openEntry(EditorHost& host, QWidget* asker, const Table& table, int index);
