#pragma once
// The search page's controls under the main window's names, with the real page controller and
// fake ports, searching one folder: what the search benchmarks drive.

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QWidget>
#include <filesystem>

#include "platform/Platform.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "search/SearchPageController.h"

struct SearchPageWindow {
  explicit SearchPageWindow(const std::filesystem::path& folder) {
    edit->setObjectName("SearchNameEdit");
    start->setObjectName("SearchStartButton");
    scope->setObjectName("SearchScopeCombo");
    list->setObjectName("SearchResultList");
    list->setGeometry(0, 0, 300, 400);
    window.resize(320, 420);
    window.show();
    platform.ui = &ui;
    platform.shell = &shell;
    controller = new lz::SearchPageController(window, platform);
    scope->addItem(QString::fromStdString(folder.string()));
    scope->setCurrentIndex(scope->count() - 1);
  }

  QWidget window;
  QLineEdit* edit = new QLineEdit(&window);
  QPushButton* start = new QPushButton(&window);
  QComboBox* scope = new QComboBox(&window);
  QListView* list = new QListView(&window);
  lz::FakeUi ui;
  lz::FakeShell shell;
  lz::Platform platform;
  lz::SearchPageController* controller = nullptr;  // a child of the window
};
