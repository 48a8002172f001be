#pragma once

#include <QString>

// A user name and password on their way to the service. The password lives only as long
// as the login needs it: clear() overwrites it before letting it go.
struct HostCredentials
{
    QString user;
    QString password;

    bool isComplete() const { return !user.isEmpty() && !password.isEmpty(); }

    void clear()
    {
        // fill() writes into this object's own buffer (it detaches first when shared).
        password.fill(QChar(u'\0'));
        password.clear();
        user.clear();
    }
};
