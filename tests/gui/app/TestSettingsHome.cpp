// Points the per-user settings of this test program at a temporary folder before anything reads
// them (QSettings caches its folders on first use), so no test touches the real profile. The
// folder is removed when the program ends.
#include <QByteArray>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
struct SettingsHome {
    SettingsHome()
    {
        std::string pattern = "/tmp/brelvo-gui-test-XXXXXX";
        if (char* dir = mkdtemp(pattern.data())) {
            path = dir;
            qputenv("XDG_CONFIG_HOME", QByteArray(dir));
        }
    }
    ~SettingsHome()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};
const SettingsHome settingsHome;
} // namespace
