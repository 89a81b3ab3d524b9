#pragma once

#include <QString>

class QWidget;

namespace lz::tools {

// Asks where to save, with `suffix` (without the dot) added to a name typed without one
// before the dialog checks for an existing file, so replacing one is always asked first.
// Empty when the user cancels.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                        const QString& suffix);

}  // namespace lz::tools
