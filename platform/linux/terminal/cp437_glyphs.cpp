/*
 * Accepts the codeset names "UTF-8" and "utf8" in exactly those spellings; others count as not
 * UTF-8.
 */
#include "platform/linux/terminal/cp437_glyphs.h"

#include <langinfo.h>

#include <cstring>

namespace dg {

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace dg
