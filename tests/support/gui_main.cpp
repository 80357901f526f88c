// Test main for widget tests: a QApplication on the offscreen platform unless told otherwise, with
// the per-user settings pointed at a temporary folder before anything reads them (QSettings caches
// its folders on first use), so no test touches the real profile.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsHome(QDir::tempPath() + QStringLiteral("/brelvo-gui-test-XXXXXX"));
    if (settingsHome.isValid())
        qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
