// Giving the terminal back when a signal ends the program, and noticing resizes. The
// handlers only write bytes prepared in advance and put back the saved terminal modes;
// they never touch the roster.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

// The signals after which the handlers give the terminal back, in increasing order:
// every one the system has (1 to NSIG - 1, the real-time ones included) whose default
// action ends the process, but for SIGKILL, which no handler sees. Left out: those that
// stop or continue the process (terminal_suspend gives the terminal back around a stop),
// those ignored by default (SIGCHLD, SIGURG, SIGWINCH, which the program uses), and
// those the C library keeps for its own use.
std::vector<int> restoringSignals();

// Saves the terminal modes of inFd as they are now and installs the handlers for the
// signals that end the program (restoringSignals). Call before any mode is changed.
void armTerminalRestore(int inFd, int outFd);
// What the handlers write to outFd before the modes go back (leave the alternate screen,
// show the cursor, attributes off, ...). Set once terminfo is known.
void setTerminalRestoreText(std::string_view text);
// Puts back the handlers found by armTerminalRestore.
void disarmTerminalRestore();

// SIGWINCH: a pipe the backend can wait on, and a drain that says whether the terminal
// changed size since the last call.
int resizeNoticeFd();
bool takeResizeNotice();

// While on (from armTerminalRestore until disarmTerminalRestore), the first SIGHUP or
// SIGTERM does not end the program in its handler: it posts a notice the backend's wait
// sees, so that the unsaved changes can be kept by ordinary code before the program ends
// by that signal. A second one, or any other, ends it at once as before.
void deferHangUp(bool on);
int hangUpNoticeFd();
// The signal the notice stands for (SIGHUP or SIGTERM), 0 when none has come.
int takeHangUpNotice();

} // namespace platform
