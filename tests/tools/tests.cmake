lz_add_test(test_tools_unzip LABEL core SOURCES tools/SafeUnzipTest.cpp tools/DownloadJobTest.cpp LIBS lz_core)
lz_add_test(test_tools_download_window LABEL gui SOURCES tools/DownloadWindowTest.cpp LIBS lz_gui lz_qt_test_main)
# Deployment with stand-in archives (and the real carried updater), the tool actions, the
# sibling tools' launch against a local download server.
lz_add_test(test_tools_deploy LABEL gui SOURCES tools/ToolDeploymentTest.cpp LIBS lz_gui lz_qt_test_main)
lz_add_test(test_tools_launch LABEL core SOURCES tools/ToolActionsTest.cpp tools/SiblingLaunchTest.cpp LIBS lz_core)
