#pragma once
// A per-test config folder: XDG_CONFIG_HOME points into a temporary directory, so the profile
// and the default-parameter file of one test never leak into another or into the user's own.
#include <QCoreApplication>
#include <QTemporaryDir>

class TempConfig {
public:
    TempConfig()
    {
        m_old = qgetenv("XDG_CONFIG_HOME");
        m_hadOld = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("Brelvo"));
        QCoreApplication::setApplicationName(QStringLiteral("Brelvo"));
    }
    ~TempConfig()
    {
        if (m_hadOld)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld = false;
};
