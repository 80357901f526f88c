#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include "persist/ProjectFile.h"

namespace {
CommandLineRequest Fail(const QString& message, const QString& usage)
{
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Error;
    request.error = message;
    request.usageLine = usage;
    return request;
}

// Qt's own texts of its help, translated with Qt's translations (not Brelvo's).
constexpr const char* kQtParserContext = "QCommandLineParser";

// The usage line names the program as the user runs it, whatever binary the parser was built
// into, in the words of Qt's own help.
QString UsageLine()
{
    return QCoreApplication::translate(kQtParserContext, "Usage: %1")
        .arg(QStringLiteral("brelvo ") + QCoreApplication::translate(kQtParserContext, "[options]")
            + QStringLiteral(" [project.bp]"));
}

QString WithUsageLine(const QString& helpText)
{
    return UsageLine() + helpText.mid(helpText.indexOf(QLatin1Char('\n')));
}

bool IsLanguageCode(const QString& code)
{
    return code == QLatin1String("zh") || code == QLatin1String("en");
}
} // namespace

CommandLineRequest CommandLine::Parse(const QStringList& args)
{
    QCommandLineParser parser;
    // Qt's own options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(tr("测试和操作 CAN 转以太网转换器：每个连接窗口是一条 TCP 服务器、"
                                        "TCP 客户端或 UDP 链路。"));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, tr("显示本帮助并退出。"));
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, tr("显示版本并退出。"));
    const QCommandLineOption lang(
        QStringLiteral("lang"), tr("界面语言：zh（中文）或 en（英文）。"), QStringLiteral("zh|en"));
    parser.addOptions({ help, version, lang });

    // Options QApplication takes for itself; they are hidden from the help.
    const char* const qtValueOptions[]
        = { "platform", "platformpluginpath", "platformtheme", "plugin", "style", "stylesheet", "session",
              "display", "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "title" };
    for (const char* name : qtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : { "reverse", "widgetcount", "nograb", "dograb", "sync" }) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // The argument's name is syntax, like the options' names: it stays as it is in every language.
    parser.addPositionalArgument(QStringLiteral("project.bp"), tr("打开这个项目，而不是上次打开的项目。"),
        QStringLiteral("[project.bp]"));

    const QString helpText = WithUsageLine(parser.helpText());
    const QString usage = UsageLine();
    const bool parsed = parser.parse(args);
    // The language is known beside most errors, so they are said in it.
    const QString language = parser.isSet(lang) ? parser.value(lang) : QString();
    if (!parsed) {
        CommandLineRequest failed = Fail(parser.errorText(), usage);
        if (IsLanguageCode(language))
            failed.language = language;
        return failed;
    }

    CommandLineRequest request;
    request.language = IsLanguageCode(language) ? language : QString();
    if (parser.isSet(help)) {
        request.action = CommandLineRequest::Action::Help;
        request.helpText = helpText;
        return request;
    }
    if (parser.isSet(version)) {
        request.action = CommandLineRequest::Action::Version;
        return request;
    }
    if (parser.isSet(lang) && !IsLanguageCode(language))
        return Fail(tr("--lang 只能是 zh 或 en，而不是“%1”").arg(language), usage);
    request.platform = parser.value(QStringLiteral("platform"));
    request.display = parser.value(QStringLiteral("display"));

    auto failed = [&request, &usage](const QString& message) {
        CommandLineRequest f = Fail(message, usage);
        f.language = request.language;
        return f;
    };
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return failed(tr("只能打开一个项目，多余的参数：“%1”").arg(positional.at(1)));
    if (!positional.isEmpty()) {
        const QFileInfo file(positional.first());
        if (!file.fileName().endsWith(QLatin1String(".bp"), Qt::CaseInsensitive))
            return failed(tr("“%1”不是项目文件（*.bp）").arg(positional.first()));
        if (!file.isFile() || !file.isReadable())
            return failed(tr("无法读取项目文件“%1”").arg(positional.first()));
        if (!IsProjectFile(file.absoluteFilePath()))
            return failed(tr("“%1”不是可读的 Brelvo 项目文件").arg(positional.first()));
        request.projectPath = file.absoluteFilePath();
    }
    request.action = CommandLineRequest::Action::Run;
    return request;
}

bool CommandLine::HasDisplay(const CommandLineRequest& request)
{
    const bool x11 = !request.display.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY");
    // Without WAYLAND_DISPLAY a Wayland client tries the compositor's default socket.
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
            && QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/wayland-0")));
    const QString platform
        = request.platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : request.platform;
    if (platform.isEmpty())
        return x11 || wayland;
    // A list ("wayland;xcb") is tried in turn. Platforms that draw without a display server
    // (offscreen, minimal, vnc, eglfs, linuxfb ...) always start.
    for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            if (x11)
                return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return true;
        } else {
            return true;
        }
    }
    return false;
}

QString CommandLine::NoDisplayText()
{
    return tr("找不到图形显示（DISPLAY 或 WAYLAND_DISPLAY），无法打开窗口；不用屏幕运行请用 brelvo-run");
}
