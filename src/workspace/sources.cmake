# Files of the workspace module.
target_sources(lz_core PRIVATE
  workspace/FileKind.cpp
  workspace/FilePictures.cpp
  workspace/FileServices.cpp
  workspace/ItemMenuRules.cpp
  workspace/Launching.cpp
  workspace/ListSort.cpp
  workspace/ShellLink.cpp
  workspace/ToolsTable.cpp
  workspace/Workspace.cpp
)

target_sources(lz_gui PRIVATE
  workspace/ItemListBinding.cpp
  workspace/WorkspaceController.cpp
)

# Folder tabs and document operations.
target_sources(lz_core PRIVATE
  workspace/ClipboardFiles.cpp
  workspace/DocumentOperations.cpp
  workspace/FileCopy.cpp
  workspace/FolderTabs.cpp
  workspace/OfficeDocuments.cpp
)
target_sources(lz_gui PRIVATE
  workspace/FolderTabsController.cpp
  workspace/FolderWatch.cpp
)
