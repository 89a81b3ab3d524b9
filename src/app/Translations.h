#pragma once

class QCoreApplication;

namespace lz {

// Qt's own texts (the buttons and labels of file dialogs, message boxes, context menus of
// edit boxes) in Chinese, the interface's language, whatever the machine's locale says. The
// translations come with the system's Qt (Debian: qt6-translations-l10n). False when they
// are not installed; Qt then shows its English texts.
bool installQtTranslations(QCoreApplication& app);

}  // namespace lz
