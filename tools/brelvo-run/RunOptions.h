#pragma once
// Command line of the headless runner, parsed into a plain record.
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct RunOptions {
    QString project;
    QStringList windows; // --window, repeatable; empty: every window of the project
    double seconds = 0; // --seconds: without a plan, how long to run; with one, a time limit
    QString plan;
    QString junit;
    QString json;
    bool autoSend = false; // --auto-send: periodic sending of every started window
    bool list = false; // --list: the send list of every started window, as stored
    std::vector<std::pair<QString, QString>> databases; // --dbc WINDOW=FILE, repeatable, in order
    bool socketcand = false; // --socketcand [ADDR:]PORT: serve every window as a socketcand bus
    QHostAddress socketcandAddress { QHostAddress::LocalHost };
    quint16 socketcandPort = 0;
};

struct RunParseResult {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Error;
    RunOptions options;
    QString error; // one line
    QString helpText;
};

RunParseResult ParseRunOptions(const QStringList& args);

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
