#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QApplication;

// Sets up the process and the application for the client and runs it (main.cpp):
//
//   HostApplication::prepare(arguments);   // before the QApplication
//   QApplication app(argc, argv);           // QCoreApplication unless needsDisplay()
//   HostApplication::setUpApplication(app);
//   return HostApplication::exec(app);
class HostApplication
{
    Q_DECLARE_TR_FUNCTIONS(HostApplication)

public:
    // Settings and data folders follow these names.
    static constexpr const char* kOrganizationName = "KvMainFrame";
    static constexpr const char* kApplicationName = "kvclient";

    // What must precede the QApplication: the attributes a web engine widget application
    // needs, the names, and the environment of an isolated data folder (--data-dir).
    static void prepare(const QStringList& arguments);

    // Names and version of the application object.
    static void setUpApplication(QCoreApplication& app);

    // Reads the command line; prints help, version or an error, or sets up the run
    // (data folder, service port, language, log) and runs the client (ClientHost).
    // Returns the process's exit code.
    static int exec(QCoreApplication& app);

    // True when the command line only asks for the help or the version.
    static bool isTextOnlyRun(const QStringList& arguments);

    // True when the command line starts the client, which needs a display. Help, version,
    // a wrong command line and a data folder that cannot be made are answered without
    // one: main() then makes a plain QCoreApplication, and exec() prints and ends with 2.
    // Call it before any application object exists: the command line is read with a
    // short-lived QCoreApplication, since the list of languages needs one.
    static bool needsDisplay(int& argc, char** argv);

    // Installs the translators of code for this run, without changing the stored choice;
    // an empty code installs those of the stored choice (LanguageMgr).
    static bool installLanguage(QCoreApplication* app, const QString& code);

    // Codes of the languages the client has.
    static QStringList languageCodes();
};
