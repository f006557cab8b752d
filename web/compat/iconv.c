/* iconv for the page's build. musl's iconv knows no "//TRANSLIT" suffix and
 * writes '*' for whatever the target set lacks; glibc's, which the program
 * has on Linux, writes what the C.UTF-8 locale's transliterations give, or
 * '?'. A descriptor opened from UTF-8 with the suffix does as glibc's does,
 * a character at a time, with the locale's table (translit.py). */
#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern const size_t csvbook_translit_count;
extern const uint32_t csvbook_translit_from[];
extern const uint32_t csvbook_translit_at[];
extern const uint8_t csvbook_translit_to[];

struct descriptor {
  iconv_t cd;     /* musl's */
  int translit;   /* from UTF-8, with //TRANSLIT */
};

iconv_t csvbook_web_iconv_open(const char* to, const char* from);
size_t csvbook_web_iconv(iconv_t h, char** in, size_t* in_left, char** out, size_t* out_left);
int csvbook_web_iconv_close(iconv_t h);

static int names_utf8(const char* name) {
  char folded[8];
  size_t n = 0;
  for (; *name != '\0' && n < sizeof folded - 1; ++name)
    if (*name != '-' && *name != '_') folded[n++] = (char)(*name | 0x20);
  folded[n] = '\0';
  return *name == '\0' && strcmp(folded, "utf8") == 0;
}

iconv_t csvbook_web_iconv_open(const char* to, const char* from) {
  char name[64];
  const char* suffix = strstr(to, "//");
  int translit = 0;
  if (suffix != NULL && (size_t)(suffix - to) < sizeof name) {
    translit = strcmp(suffix, "//TRANSLIT") == 0 && names_utf8(from);
    memcpy(name, to, (size_t)(suffix - to));
    name[suffix - to] = '\0';
    to = name;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return cd;
  struct descriptor* d = malloc(sizeof *d);
  if (d == NULL) {
    iconv_close(cd);
    errno = ENOMEM;
    return (iconv_t)-1;
  }
  d->cd = cd;
  d->translit = translit;
  return (iconv_t)d;
}

int csvbook_web_iconv_close(iconv_t h) {
  struct descriptor* d = (struct descriptor*)h;
  int r = iconv_close(d->cd);
  free(d);
  return r;
}

static size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

static uint32_t code_point(const unsigned char* s, size_t n) {
  static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t c = s[0] & kLeadBits[n];
  for (size_t i = 1; i < n; ++i) c = (c << 6) | (s[i] & 0x3F);
  return c;
}

/* Converts n bytes whole into buf; the bytes written, or -1 if a character
 * is missing from the target set or the bytes are no text. */
static long convert_exactly(iconv_t cd, const char* bytes, size_t n, char* buf, size_t size) {
  char* p = (char*)bytes;
  size_t p_left = n;
  char* q = buf;
  size_t q_left = size;
  size_t r = iconv(cd, &p, &p_left, &q, &q_left);
  if (r != 0 || p_left != 0) return -1;
  return (long)(q - buf);
}

/* What glibc writes for code point c: the first of its transliterations
 * that the target set has, else '?'. */
static long transliterate(iconv_t cd, uint32_t c, char* buf, size_t size) {
  size_t lo = 0;
  size_t hi = csvbook_translit_count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (csvbook_translit_from[mid] < c) lo = mid + 1;
    else hi = mid;
  }
  if (lo < csvbook_translit_count && csvbook_translit_from[lo] == c) {
    const uint8_t* alt = csvbook_translit_to + csvbook_translit_at[lo];
    for (; *alt != 0xFF; alt += 1 + *alt) {
      long got = convert_exactly(cd, (const char*)alt + 1, *alt, buf, size);
      if (got >= 0) return got;
    }
  }
  buf[0] = '?';
  return 1;
}

size_t csvbook_web_iconv(iconv_t h, char** in, size_t* in_left, char** out, size_t* out_left) {
  struct descriptor* d = (struct descriptor*)h;
  if (!d->translit || in == NULL || *in == NULL) return iconv(d->cd, in, in_left, out, out_left);
  size_t approximated = 0;
  while (*in_left > 0) {
    size_t n = sequence_length((unsigned char)**in);
    if (n > *in_left) n = *in_left;
    char buf[64];
    char* p = *in;
    size_t p_left = n;
    char* q = buf;
    size_t q_left = sizeof buf;
    size_t r = iconv(d->cd, &p, &p_left, &q, &q_left);
    if (r == (size_t)-1) return r; /* errno says why; *in stays at the character */
    long got = q - buf;
    if (r > 0) {
      got = transliterate(d->cd, code_point((const unsigned char*)*in, n), buf, sizeof buf);
      ++approximated;
    }
    if ((size_t)got > *out_left) {
      errno = E2BIG;
      return (size_t)-1;
    }
    memcpy(*out, buf, (size_t)got);
    *out += got;
    *out_left -= (size_t)got;
    *in += n;
    *in_left -= n;
  }
  return approximated;
}
