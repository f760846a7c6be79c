// Built into the program only in the sanitizer configuration. When newterm refuses a
// terminal type it does not know, ncurses drops the screen record it had begun to
// prepare, and it offers no call that frees it; the program exits straight after. The
// leak checker is told to pass over that one allocation, not over the whole library.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:new_prescr\n";
}

// Quiet about it, so that what the program writes for the user stays exactly its own.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
