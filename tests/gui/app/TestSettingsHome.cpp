// Points the per-user settings of this test program at a temporary folder before anything reads
// them (QSettings caches its folders on first use), so no test touches the real profile.
#include <QByteArray>
#include <cstdlib>
#include <string>

namespace {
struct SettingsHome {
    SettingsHome()
    {
        std::string pattern = "/tmp/brelvo-app-test-XXXXXX";
        if (char* dir = mkdtemp(pattern.data()))
            qputenv("XDG_CONFIG_HOME", QByteArray(dir));
    }
};
const SettingsHome settingsHome;
} // namespace
