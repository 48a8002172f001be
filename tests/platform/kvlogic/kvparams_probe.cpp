// Reads or writes the client's parameters in a process of its own, with the same test
// names and private HOME as the test that runs it.
//   kvparams_probe write   stores a known set of values
//   kvparams_probe read    prints the values, one "key=value" per line

#include "ParamsMgr.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("KvTest"));
    app.setApplicationName(QStringLiteral("kvtest"));
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    if (args.at(1) == QLatin1String("write")) {
        ParamsMgr::setRememberPsw(true);
        ParamsMgr::setAutoLogin(true);
        ParamsMgr::setCurrentLanCode(QStringLiteral("de"));
        ParamsMgr::setIniServerPort(31234);
        return 0;
    }
    if (args.at(1) == QLatin1String("read")) {
        QTextStream out(stdout);
        out << "remember=" << ParamsMgr::isRememberPsw() << '\n'
            << "autoLogin=" << ParamsMgr::isAutoLogin() << '\n'
            << "language=" << ParamsMgr::currentLanCode() << '\n'
            << "port=" << ParamsMgr::g5rServerPort() << '\n';
        return 0;
    }
    return 2;
}
