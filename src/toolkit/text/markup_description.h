// A markup block described in one line, for `setup-tool markup` and the tests. A unit of its
// own: its number formatting brings the standard library's floating-point tables, which the
// setup program has no use for.
#pragma once

#include "toolkit/text/markup.h"

#include <string>

namespace zut {

// One line that names the block and its payload, as `setup-tool markup` prints it: `text "..."`,
// `space`, `break`, `bold +`, `color + #FF0000` (`none` for a value that is no colour,
// nothing on closing lines), `size + 12` (points) or `size + x1.5` (factor), `link + TARGET`,
// `link -`, ...
std::u16string DescribeMarkupBlock(const TZUTMarkupBlock& block);

} // namespace zut
