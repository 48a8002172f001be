#include "host/HostApplication.h"

#include "AppdataPath.h"
#include "KvMessageBox.h"
#include "LanguageMgr.h"
#include "LogMgr.h"
#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "host/ClientHost.h"
#include "host/HostDataDir.h"
#include "host/HostGraphics.h"
#include "host/HostOptions.h"
#include "host/HostSingleInstance.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

void HostApplication::prepare(const QStringList& arguments)
{
    // The web engine shares its OpenGL contexts with the widgets' ones; this must be set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QLatin1String(kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
    HostDataDir::prepareEnvironment(dataDirArgument(arguments));
    // The web engine prints its whole graphics set-up at every start; keep the terminal
    // for what matters (QT_LOGGING_RULES still turns it back on).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void HostApplication::setUpApplication(QCoreApplication& app)
{
    app.setOrganizationName(QLatin1String(kOrganizationName));
    app.setApplicationName(QLatin1String(kApplicationName));
}

QStringList HostApplication::languageCodes()
{
    QStringList codes;
    for (const KvLanguage& language : LanguageMgr::suportedLanguages())
        codes << language.code;
    return codes;
}

bool HostApplication::installLanguage(QCoreApplication* app, const QString& code)
{
    // The run's language is kept in memory only; the stored choice stays as it was.
    ParamsMgr::setRunLanCode(code);
    return LanguageMgr::init(app);
}

bool HostApplication::isTextOnlyRun(const QStringList& arguments)
{
    static const QStringList textOptions = {QStringLiteral("-h"), QStringLiteral("--help"),
                                            QStringLiteral("--help-all"), QStringLiteral("-v"),
                                            QStringLiteral("--version")};
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--"))
            break;
        if (textOptions.contains(arguments.at(i)))
            return true;
    }
    return false;
}

bool HostApplication::needsDisplay(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (isTextOnlyRun(arguments))
        return false;
    QCoreApplication probe(argc, argv);
    setUpApplication(probe);
    // Read as the graphical application object will leave it, without its own options.
    const HostOptions options = parseHostOptions(withoutToolkitOptions(arguments), languageCodes());
    if (options.action != HostOptions::Action::Run)
        return false;
    // exec() makes the folder first of all; a folder it cannot make ends the run there.
    return options.dataDir.isEmpty() || HostDataDir::apply(options.dataDir, nullptr);
}

int HostApplication::exec(QCoreApplication& app)
{
    // A plain QCoreApplication leaves the toolkit's own options in place; they are read
    // as the graphical application object would leave them.
    const QStringList arguments = withoutToolkitOptions(app.arguments());
    const QStringList codes = languageCodes();
    HostOptions options = parseHostOptions(arguments, codes);

    if (!options.dataDir.isEmpty()) {
        QString error;
        if (!HostDataDir::apply(options.dataDir, &error)) {
            print(stderr, QStringLiteral("kvclient: %1\n").arg(error));
            return HostOptions::kBadCommandLineExitCode;
        }
    }
    installLanguage(&app, options.language);
    // Read once more, so that help and errors come in the language of the run.
    options = parseHostOptions(arguments, codes);

    switch (options.action) {
    case HostOptions::Action::ShowHelp:
    case HostOptions::Action::ShowVersion:
        print(stdout, options.message);
        return 0;
    case HostOptions::Action::Error:
        print(stderr,
              QStringLiteral("kvclient: %1\n%2\n").arg(options.message, tr("Try \"kvclient --help\".")));
        return HostOptions::kBadCommandLineExitCode;
    case HostOptions::Action::Run:
        break;
    }
    if (!qobject_cast<QApplication*>(&app)) {
        print(stderr, QStringLiteral("kvclient: the client needs a graphical application object\n"));
        return HostOptions::kBadCommandLineExitCode;
    }

    if (options.port != 0)
        ParamsMgr::setG5rServerPort(options.port);
    app.setApplicationVersion(ParamsMgr::version());

    LogMgr::logInfo(QStringLiteral("kvclient %1 started; service port %2; language %3; data folder %4")
                        .arg(ParamsMgr::version())
                        .arg(ParamsMgr::g5rServerPort())
                        .arg(LanguageMgr::curCode(), AppdataPath::GetPath()));
    HostGraphics::chooseSceneGraphRenderer();
    // The login dialog, message boxes and every other window take their look (window
    // buttons, check boxes, the login illustration) from the client's global sheet.
    if (QString qss; kvSkinMgr()->getQss(qss))
        qobject_cast<QApplication*>(&app)->setStyleSheet(qss);
    // Two clients on one data folder would share its saved logins and settings.
    HostSingleInstance instance(AppdataPath::GetPath());
    if (!instance.claim()) {
        KvMessageBox::information(
            nullptr,
            tr("The client already runs with this data folder. Its window has been brought to the front."),
            ParamsMgr::appName());
        return HostSingleInstance::kAlreadyRunningExitCode;
    }
    QObject::connect(&instance, &HostSingleInstance::activationRequested, &app,
                     [] { HostSingleInstance::bringToFront(); });
    ClientHost host(options.relogin);
    if (!options.dataDir.isEmpty())
        host.setWebEngineSetUp([dir = options.dataDir] { HostDataDir::applyToWebEngine(dir); });
    const int code = host.run();
    LogMgr::logInfo(QStringLiteral("kvclient ended with exit code %1").arg(code));
    return code;
}
