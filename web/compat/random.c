/* getrandom for the page's build: emscripten's C library declares it but
 * has only getentropy, which takes the browser's random numbers. */
#include <errno.h>
#include <sys/random.h>
#include <unistd.h>

ssize_t getrandom(void* buf, size_t n, unsigned flags) {
  (void)flags;
  if (n > 256) n = 256; /* as much as getentropy gives at once */
  if (getentropy(buf, n) != 0) return -1;
  return (ssize_t)n;
}
