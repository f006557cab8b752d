/* iconv_open for the page's build: the target's "//TRANSLIT" or "//IGNORE"
 * suffix, which musl's iconv does not know, is dropped. */
#include <iconv.h>
#include <string.h>

iconv_t csvbook_web_iconv_open(const char* to, const char* from);

iconv_t csvbook_web_iconv_open(const char* to, const char* from) {
  char name[64];
  const char* suffix = strstr(to, "//");
  if (suffix != NULL && (size_t)(suffix - to) < sizeof name) {
    memcpy(name, to, (size_t)(suffix - to));
    name[suffix - to] = '\0';
    to = name;
  }
  return iconv_open(to, from);
}
