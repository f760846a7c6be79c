// Stopping the program (SIGTSTP from outside, as `kill -TSTP` or a shell would send it)
// gives the terminal back while it is stopped and takes it again on resume; the backend
// then repaints everything. The handler only writes bytes prepared in advance and sets
// terminal modes.
#pragma once

#include <string_view>

#include <termios.h>

namespace platform {

// `userModes` and `offText` give the terminal back; `sessionModes` and `onText` take it
// again after the stop. Call once the session is switched on.
void armSuspend(int inFd, int outFd, const termios& userModes, const termios& sessionModes,
                std::string_view offText, std::string_view onText);
void disarmSuspend();
// What a stop sends from now on, in place of armSuspend's offText.
void setSuspendOffText(std::string_view offText);

// While a frame is being written the stop waits, so that it never lands inside a
// sequence.
void holdSuspend();
void releaseSuspend();

// A pipe that becomes readable after a resume (or any SIGCONT): the screen must be
// painted again whole. The drain says whether that happened since the last call.
int resumeNoticeFd();
bool takeResumeNotice();

} // namespace platform
