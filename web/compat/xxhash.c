/* The functions of xxhash.h, which the page's build compiles itself. */
#define XXH_STATIC_LINKING_ONLY
#define XXH_IMPLEMENTATION
#include <xxhash.h>
