#pragma once

#include <QProcessEnvironment>
#include <QString>

// The process set-up that the benchmarks share with scripts/test: a headless platform
// unless one is chosen, the web engine without GPU and background networking, and
// without its sandbox only when running as root (it refuses to start one then).
namespace BenchEnvironment {

// Before the application object exists.
void prepare();

// The environment of a program the benchmark starts, with its standard folders (XDG)
// below home, so that nothing it writes reaches a real user's folders.
QProcessEnvironment childEnvironment(const QString& home);

// The folder of the benchmark's programs (kvclient, kvservice and the bare baseline
// live beside them).
QString programPath(const QString& name);

} // namespace BenchEnvironment
