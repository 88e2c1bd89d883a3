/*
 * Stores a refusal's code and formatted text, cut to fit its buffer, and returns false.
 */
#include <cstdarg>
#include <cstdio>

#include "answer.h"

namespace handcoded {

bool Error::fail(int c, const char* format, ...) {
    code = c;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return false;
}

} // namespace handcoded
