// The yardstick for key-to-update latency: answers every key with one fixed 76-byte write
// (the size of a pick-list bar move before), in raw mode, until it reads "q".
#include <cstring>

#include <termios.h>
#include <unistd.h>

int main() {
  termios saved{}, raw{};
  tcgetattr(STDIN_FILENO, &saved);
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char reply[76];
  std::memset(reply, 'x', sizeof reply);
  std::memcpy(reply, "\x1b[12;31H", 8);
  (void)!write(STDOUT_FILENO, "ready", 5);
  char key[64];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, key, sizeof key);
    if (n <= 0 || key[0] == 'q') break;
    (void)!write(STDOUT_FILENO, reply, sizeof reply);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
