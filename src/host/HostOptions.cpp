#include "host/HostOptions.h"

#include "ParamsMgr.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The other fields keep their defaults, so values read before the problem are not passed on.
HostOptions failed(const QString& message)
{
    HostOptions options;
    options.action = HostOptions::Action::Error;
    options.message = message;
    return options;
}

// Returns 0 for anything unusable, such as "abc", "0" or "65536". This is free to mean failure
// because 0 lies outside the valid range.
int portFrom(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

} // namespace

HostOptions parseHostOptions(const QStringList& arguments, const QStringList& languageCodes)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("HostOptions", "The video management client."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QCoreApplication::translate("HostOptions", "HTTP port of the local service (1 to 65535)."),
        QStringLiteral("N"));
    const QCommandLineOption dataOption(
        QStringLiteral("data-dir"),
        QCoreApplication::translate(
            "HostOptions", "An isolated folder for settings, saved logins, logs and web data of this run."),
        QStringLiteral("DIR"));
    const QCommandLineOption langOption(
        QStringLiteral("lang"),
        QCoreApplication::translate("HostOptions", "Language of this run: %1.")
            .arg(languageCodes.join(QStringLiteral(", "))),
        QStringLiteral("CODE"));
    const QCommandLineOption reloginOption(
        QStringLiteral("relogin"),
        QCoreApplication::translate(
            "HostOptions", "Log in again with the last stored login, as after a restart of the client."));
    parser.addOptions({portOption, dataOption, langOption, reloginOption});

    // parse() reports errors through its result, whereas process() would print and end the program
    // itself.
    if (!parser.parse(arguments))
        return failed(parser.errorText());

    HostOptions options;
    // Help and version are settled before the values are checked, so "--help --port 0" still shows
    // the help. An unknown option beside --help has already ended in an error above.
    if (parser.isSet(helpOption)) {
        options.action = HostOptions::Action::ShowHelp;
        options.message = parser.helpText();
        return options;
    }
    if (parser.isSet(versionOption)) {
        options.action = HostOptions::Action::ShowVersion;
        options.message = QStringLiteral("kvclient %1\n").arg(ParamsMgr::version());
        return options;
    }
    // Positional arguments are not repeated: a password typed in the wrong place must not
    // be printed back.
    if (!parser.positionalArguments().isEmpty())
        return failed(
            QCoreApplication::translate("HostOptions", "kvclient takes no arguments besides its options."));

    if (parser.isSet(portOption)) {
        // Checked only when the option is given, so that a port of 0 in a successful result means
        // "not given".
        options.port = portFrom(parser.value(portOption));
        if (options.port == 0)
            return failed(QCoreApplication::translate(
                              "HostOptions", "The port must be a number from 1 to 65535, not \"%1\".")
                              .arg(parser.value(portOption)));
    }
    if (parser.isSet(dataOption)) {
        const QString dir = parser.value(dataOption);
        if (dir.trimmed().isEmpty())
            return failed(QCoreApplication::translate("HostOptions", "The data folder must not be empty."));
        // A path that does not exist yet is accepted, as the folder can be made later; only an
        // existing non-folder is refused.
        const QFileInfo info(dir);
        if (info.exists() && !info.isDir())
            return failed(QCoreApplication::translate("HostOptions", "\"%1\" is not a folder.").arg(dir));
        // Made absolute against the current folder now, so a later change of that folder cannot
        // move it: "a/../kv" read in /home/u becomes /home/u/kv.
        options.dataDir = QDir::cleanPath(info.absoluteFilePath());
    }
    if (parser.isSet(langOption)) {
        const QString code = parser.value(langOption);
        // The comparison is exact, including upper and lower case.
        if (!languageCodes.contains(code))
            return failed(
                QCoreApplication::translate("HostOptions", "Unknown language \"%1\"; the languages are: %2.")
                    .arg(code, languageCodes.join(QStringLiteral(", "))));
        options.language = code;
    }
    options.relogin = parser.isSet(reloginOption);
    return options;
}

// The last occurrence wins, as with the parser's value(): "--data-dir a --data-dir=b" gives "b".
// Nothing is checked or made absolute here.
QString dataDirArgument(const QStringList& arguments)
{
    const QString option = QStringLiteral("--data-dir");
    const QString prefix = option + QLatin1Char('=');
    QString value;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // After "--" everything is positional, so a later --data-dir is no option.
        if (argument == QLatin1String("--"))
            break;
        // The extra step over the value keeps it from being read as an option itself. A trailing
        // --data-dir without a value is ignored here; parseHostOptions() reports it.
        if (argument == option && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (argument.startsWith(prefix))
            value = argument.mid(prefix.size());
    }
    return value;
}

// For example, "kvclient -platform offscreen --lang de" becomes "kvclient --lang de".
QStringList withoutToolkitOptions(const QStringList& arguments)
{
    // What the graphical application objects (and the X11 platform) take from argv.
    static const QStringList withValue = {QStringLiteral("platform"),
                                          QStringLiteral("platformpluginpath"),
                                          QStringLiteral("platformtheme"),
                                          QStringLiteral("plugin"),
                                          QStringLiteral("qwindowgeometry"),
                                          QStringLiteral("geometry"),
                                          QStringLiteral("qwindowicon"),
                                          QStringLiteral("icon"),
                                          QStringLiteral("qwindowtitle"),
                                          QStringLiteral("title"),
                                          QStringLiteral("session"),
                                          QStringLiteral("display"),
                                          QStringLiteral("name"),
                                          QStringLiteral("style"),
                                          QStringLiteral("stylesheet")};
    static const QStringList withoutValue = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                             QStringLiteral("nograb"), QStringLiteral("dograb"),
                                             QStringLiteral("sync")};
    static const QStringList joinedValue = {QStringLiteral("style="), QStringLiteral("stylesheet="),
                                            QStringLiteral("qmljsdebugger=")};
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The program name, "--" and arguments without a leading dash stay.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            kept << argument;
            if (argument == QLatin1String("--") && i > 0) {
                // What follows "--" is copied unchanged, even if it looks like a toolkit option.
                kept << arguments.mid(i + 1);
                break;
            }
            continue;
        }
        // One or two dashes are cut off, so "-style" and "--style" are looked up alike.
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (withValue.contains(name)) {
            // When the option comes last, this moves i past the end and the loop simply finishes.
            ++i; // its value goes with it
            continue;
        }
        // Forms such as "-style=NAME" carry their value in the same argument, so nothing after
        // them is skipped.
        const bool joined = std::any_of(joinedValue.cbegin(), joinedValue.cend(),
                                        [&name](const QString& prefix) { return name.startsWith(prefix); });
        if (withoutValue.contains(name) || joined)
            continue;
        kept << argument;
    }
    return kept;
}
