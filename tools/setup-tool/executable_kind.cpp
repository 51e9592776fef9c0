// Which of our two stubs a file is, told from its first bytes: the Windows loader looks for
// "MZ", the Linux one for the ELF magic. Anything else would make a setup that runs nowhere.
#include "command.h"
#include "pe_resources.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace setup_tool {

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw ToolError(path.string() + ": " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

StubKind ReadStubKind(const fs::path& path) {
  char head[4] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw ToolError(path.string() + ": " + std::strerror(errno));
  in.read(head, sizeof head);
  std::string_view read(head, static_cast<size_t>(in.gcount()));
  if (pe::LooksLikePe(read))
    return StubKind::WindowsPe;
  if (read == std::string_view("\x7f"
                               "ELF",
                               4))
    return StubKind::LinuxElf;
  throw ToolError(path.string() +
                  ": not an executable of ours (neither a Windows PE nor a Linux ELF file)");
}

} // namespace setup_tool
