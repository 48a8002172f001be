#pragma once

#include <QString>
#include <QStringList>

// The command line of kvclient, as read by parseHostOptions.
struct HostOptions
{
    enum class Action
    {
        Run,         // start the client
        ShowHelp,    // print message (the help text) and end with 0
        ShowVersion, // print message (the version line) and end with 0
        Error        // print message (what is wrong) and end with kBadCommandLineExitCode
    };

    // Exit code of a run whose command line (or data folder) is unusable.
    static constexpr int kBadCommandLineExitCode = 2;

    Action action = Action::Run;
    int port = 0;         // --port, 1..65535; 0 when not given
    QString dataDir;      // --data-dir, absolute and cleaned; empty when not given
    QString language;     // --lang, a supported code; empty when not given
    bool relogin = false; // --relogin: the first login submits the last stored login again
    QString message;      // help text, version line or error text, by action
};

// Reads the client's command line (arguments[0] is the program). languageCodes are the
// codes --lang accepts. The texts are translated in the context "HostOptions" with the
// translators installed at the time of the call. Needs a QCoreApplication (the help text
// names the program). There is no option that takes a password, and an error never
// repeats a value given to an unknown option after "=", nor a stray argument.
HostOptions parseHostOptions(const QStringList& arguments, const QStringList& languageCodes);

// The value of --data-dir (either "--data-dir DIR" or "--data-dir=DIR"), found without a
// QCoreApplication, for what must be set before it exists. Empty when not given.
QString dataDirArgument(const QStringList& arguments);

// The arguments without those the toolkit's application object takes for itself
// (-platform NAME, -style NAME, -reverse, ...; also with two dashes), as the command line
// reads once a graphical application object exists. Options of the client stay.
QStringList withoutToolkitOptions(const QStringList& arguments);
