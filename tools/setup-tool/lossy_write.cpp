// The one decision every rewriting command makes the same way: a write that would lose part of
// the user's data is refused unless asked for.
#include "command.h"
#include "platform/text.h"

#include <cstdio>

namespace setup_tool {

void RefuseLossyWrite(const std::string& file, std::string_view consequence,
                      const std::vector<std::u16string>& losses, size_t count, bool force) {
  if (count == 0)
    return;
  std::string list;
  for (const auto& loss : losses)
    list += "\n  " + platform::Utf16ToUtf8(loss);
  if (count > losses.size())
    list += "\n  and " + std::to_string(count - losses.size()) + " more";
  if (!force)
    throw ToolError(file + ": " + std::string(consequence) + ":" + list +
                    "\nleft unchanged (--force writes it all the same)");
  std::fprintf(stderr, "setup-tool: warning: %s: %.*s (written all the same, --force):%s\n",
               file.c_str(), static_cast<int>(consequence.size()), consequence.data(),
               list.c_str());
}

} // namespace setup_tool
