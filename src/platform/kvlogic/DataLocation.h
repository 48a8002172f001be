#pragma once

#include <QString>

// The folder "<sub>" of the client's data (e.g. "skin/client", "translations"): beside
// the executable when it exists there, else in the installed data folder (relative to the
// executable first, so that a moved installation still finds its files, then at the
// configured prefix). Falls back to the folder beside the executable. No trailing "/".
QString kvFindDataDir(const QString& sub);
