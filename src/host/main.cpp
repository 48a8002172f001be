// kvclient: the client program. It sets up the application, starts the local service when
// needed, logs in and runs the main window, back at the login after every switch of user.
#include "host/HostApplication.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    HostApplication::prepare(arguments);
    if (!HostApplication::needsDisplay(argc, argv)) {
        // Help, version and what is wrong with the command line are printed without a
        // display.
        QCoreApplication app(argc, argv);
        HostApplication::setUpApplication(app);
        return HostApplication::exec(app);
    }
    QApplication app(argc, argv);
    HostApplication::setUpApplication(app);
    return HostApplication::exec(app);
}
