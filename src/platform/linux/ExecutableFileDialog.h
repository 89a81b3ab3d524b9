#pragma once

#include <QString>

class QWidget;

namespace lz {

// An open-file dialog whose filter ("可执行文件 (*.exe *.desktop *.AppImage)") also offers every
// file with an execute bit, which no name pattern can express. Empty when cancelled.
QString getOpenExecutableFileName(QWidget* parent, const QString& title, const QString& filter);

}  // namespace lz
