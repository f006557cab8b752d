/* The one file-system number the run asks of the kernel's header, which
 * emscripten's sysroot lacks: /proc's, which never matches in the page. */
#pragma once
#define PROC_SUPER_MAGIC 0x9fa0
