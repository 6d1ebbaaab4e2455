#pragma once

#include "editors/common/editor_host.h"

class WindowRegistry;

// The application as the main window and its menus see it: what an editor
// sees, and besides the registry of windows and the accepting of an image.
class ShellHost : public EditorHost {
public:
    virtual WindowRegistry& windows() = 0;
    // The editors work on `path` from now on; the history of another image is
    // forgotten. Announced to the windows as imageAccepted.
    virtual void acceptImage(const QString& path) = 0;
};
