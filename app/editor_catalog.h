#pragma once

#include <span>

class EditorHost;
class QWidget;
class WindowRegistry;

// The editors of the main window's list, in its order: the caption of each
// row, the object name of the window the row opens, and how that window is made.
struct ListedEditor {
    const char* caption;
    const char* window;
    QWidget* (*create)(EditorHost& host);
};

std::span<const ListedEditor> listedEditors();

// Registers every editor window, the tools' windows and the about box with
// the registry.
void registerWindows(WindowRegistry& registry, EditorHost& host);
