#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <vector>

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

// The parser names whatever binary it was built into; the user runs brelvo.
QString WithProgramName(const QString& helpText)
{
    const qsizetype lineEnd = helpText.indexOf(QLatin1Char('\n'));
    const QString usage = helpText.left(lineEnd);
    const qsizetype firstSpace = usage.indexOf(QLatin1Char(' '));
    const qsizetype programEnd = usage.indexOf(QLatin1Char(' '), firstSpace + 1);
    return usage.left(firstSpace + 1) + QStringLiteral("brelvo") + usage.mid(programEnd)
        + helpText.mid(lineEnd);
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

    const QString helpText = WithProgramName(parser.helpText());
    const QString usage = helpText.left(helpText.indexOf(QLatin1Char('\n')));
    if (!parser.parse(args))
        return Fail(parser.errorText(), usage);

    CommandLineRequest request;
    if (parser.isSet(help)) {
        request.action = CommandLineRequest::Action::Help;
        request.helpText = helpText;
        return request;
    }
    if (parser.isSet(version)) {
        request.action = CommandLineRequest::Action::Version;
        return request;
    }
    if (parser.isSet(lang)) {
        request.language = parser.value(lang);
        if (request.language != QLatin1String("zh") && request.language != QLatin1String("en"))
            return Fail(tr("--lang 只能是 zh 或 en，而不是“%1”").arg(request.language), usage);
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return Fail(tr("只能打开一个项目，多余的参数：“%1”").arg(positional.at(1)), usage);
    if (!positional.isEmpty()) {
        const QFileInfo file(positional.first());
        if (!file.fileName().endsWith(QLatin1String(".bp"), Qt::CaseInsensitive))
            return Fail(tr("“%1”不是项目文件（*.bp）").arg(positional.first()), usage);
        std::vector<TreeNodeData> nodes;
        if (!file.isFile() || !file.isReadable())
            return Fail(tr("无法读取项目文件“%1”").arg(positional.first()), usage);
        if (!LoadProjectFile(file.absoluteFilePath(), nodes))
            return Fail(tr("“%1”不是可读的 Brelvo 项目文件").arg(positional.first()), usage);
        request.projectPath = file.absoluteFilePath();
    }
    request.action = CommandLineRequest::Action::Run;
    return request;
}
