#pragma once

#include <functional>

// Ends the client's event loop with an exit code on the GUI thread, from any thread; the
// host decides what follows (773: back to the login dialog).
namespace ClientRestart {

constexpr int kReloginExitCode = 773;

// Asks the application to leave its event loop with code; queued to the GUI thread, so
// that an SDK thread never touches the event loops itself.
void requestExit(int code);

// Replaces the exit (tests); an empty function restores it. GUI thread only.
using ExitHandler = std::function<void(int code)>;
void setExitHandler(ExitHandler handler);

} // namespace ClientRestart
