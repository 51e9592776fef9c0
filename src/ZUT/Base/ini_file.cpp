#include "ZUT/Base/ini_file.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/strings.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/text.h"

#include <cstdio>
#include <exception>
#include <unordered_map>

namespace {

constexpr char16_t lineSeparator = u'\u2028';

bool HasLineBreak(std::u16string_view text) {
  return text.find_first_of(u"\r\n\u2028") != std::u16string_view::npos;
}

// Calls line for every line of text, empty ones included. Lines end at CR, LF, CR LF and at
// U+2028 (with a CR and an LF right after it); a text that ends with a line end has no
// empty last line.
template <class Function> void ForEachLine(std::u16string_view text, Function&& line) {
  const size_t n = text.size();
  size_t start = 0, i = 0;
  while (i < n) {
    char16_t c = text[i];
    if (c != u'\r' && c != u'\n' && c != lineSeparator) {
      ++i;
      continue;
    }
    line(text.substr(start, i - start));
    ++i;
    if (c == lineSeparator && i < n && text[i] == u'\r')
      ++i;
    if (c != u'\n' && i < n && text[i] == u'\n')
      ++i;
    start = i;
  }
  if (start < n)
    line(text.substr(start));
}

void CheckSectionName(std::u16string_view section) {
  if (HasLineBreak(section))
    throw EZUTIniException(zut::Format(
        u"Invalid section name \"%s\": a section name cannot contain a line break", {section}));
}

void CheckKeyAndValue(std::u16string_view key, std::u16string_view value) {
  if (key.find(u'=') != std::u16string_view::npos || HasLineBreak(key) || key.starts_with(u'['))
    throw EZUTIniException(zut::Format(u"Invalid key \"%s\": a key cannot contain \"=\" or a "
                                       u"line break, nor begin with \"[\"",
                                       {key}));
  if (HasLineBreak(value))
    throw EZUTIniException(
        zut::Format(u"Invalid value for key \"%s\": a value cannot contain a line break", {key}));
}

// A line as a message shows it: control characters as "\xNN" (a NUL would end the message
// for whoever prints it as C text), and long lines cut.
std::u16string Shown(std::u16string_view line) {
  constexpr size_t maxShown = 60;
  std::u16string out;
  for (char16_t c : line.substr(0, maxShown)) {
    if (c < 0x20)
      out += u"\\x" + zut::IntToHex(c, 2);
    else
      out += c;
  }
  return line.size() > maxShown ? out + u"..." : out;
}

// Never 0, which would read as success.
uint32_t ErrorOr(uint32_t code, uint32_t fallback) {
  return code != 0 ? code : fallback;
}

// Reads the whole file; returns 0 or the platform error code.
uint32_t ReadWholeFile(std::u16string_view fileName, std::string& bytes) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    bytes.resize(static_cast<size_t>(file.Size()));
    size_t got = 0;
    while (got < bytes.size()) {
      size_t n = file.Read(bytes.data() + got, bytes.size() - got);
      if (n == 0)
        break;
      got += n;
    }
    bytes.resize(got);
    // A file that grew since its size was taken is read to its end.
    char more[1 << 16];
    while (size_t n = file.Read(more, sizeof more))
      bytes.append(more, n);
    return 0;
  } catch (const EOSError& e) {
    return ErrorOr(e.ErrorCode(), platform::ErrorAccessDenied);
  } catch (const EFileStreamError& e) {
    return ErrorOr(e.ErrorCode(), platform::ErrorAccessDenied);
  } catch (const EStreamError&) {
    return ErrorOr(platform::GetLastError(), platform::ErrorAccessDenied);
  }
}

// Creates the file and writes the bytes; returns 0 or the platform error code.
uint32_t WriteWholeFile(std::u16string_view fileName, const TMemoryStream& data) {
  try {
    TFileStream file(fileName, fmCreate);
    file.WriteBuffer(data.Memory(), data.Bytes().size());
    return 0;
  } catch (const EOSError& e) {
    return ErrorOr(e.ErrorCode(), platform::ErrorAccessDenied);
  } catch (const EFCreateError& e) {
    return ErrorOr(e.ErrorCode(), platform::ErrorAccessDenied);
  } catch (const EWriteError&) {
    return platform::ErrorDiskFull; // a write that stored nothing
  }
}

// The bytes from the stream's position to its end, without a copy for memory streams.
std::string_view RemainingBytes(TStream& stream, std::string& buffer) {
  const uint8_t* memory = nullptr;
  if (auto* m = dynamic_cast<TMemoryStream*>(&stream))
    memory = m->Memory();
  else if (auto* v = dynamic_cast<TMemoryViewStream*>(&stream))
    memory = v->Memory();
  if (memory) {
    int64_t position = stream.Position(), size = stream.Size();
    stream.Seek(0, SeekOrigin::End);
    if (position >= size)
      return {};
    return {reinterpret_cast<const char*>(memory) + position, static_cast<size_t>(size - position)};
  }
  char block[1 << 16];
  while (size_t n = stream.Read(block, sizeof block))
    buffer.append(block, n);
  return buffer;
}

} // namespace

// --- TZUTIniFileSection ---

void TZUTIniFileSection::SetName(std::u16string name) {
  name_ = std::move(name);
  nameHash_ = 0;
  Changed();
}

uint32_t TZUTIniFileSection::NameHash() const {
  if (nameHash_ == 0)
    nameHash_ = zut::HashTextLocale(name_);
  return nameHash_;
}

std::u16string_view TZUTIniFileSection::KeyOf(std::u16string_view line) {
  size_t pos = line.find(u'=');
  return pos == std::u16string_view::npos ? std::u16string_view() : line.substr(0, pos);
}

std::u16string_view TZUTIniFileSection::ValueOf(std::u16string_view line) {
  size_t pos = line.find(u'=');
  return pos == std::u16string_view::npos ? line : line.substr(pos + 1);
}

int TZUTIniFileSection::IndexOfKey(std::u16string_view key) const {
  const uint32_t hash = zut::HashTextLocale(key);
  const auto& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    uintptr_t lineHash = entries[i].Data;
    if (lineHash == 0) {
      lineHash = zut::HashTextLocale(KeyOf(entries[i].Text));
      // The slot is a cache, not content: filling it is no change of the section.
      const_cast<TZUTIniFileSection*>(this)->SetData(static_cast<int>(i), lineHash);
    }
    if (lineHash == hash && zut::SameTextLocale(KeyOf(entries[i].Text), key))
      return static_cast<int>(i);
  }
  return -1;
}

void TZUTIniFileSection::SetString(int index, std::u16string text) {
  // Dropped before the change is reported, so that a handler reading the section never
  // meets the old key's hash.
  SetData(index, 0);
  TZUTStringList::SetString(index, std::move(text));
}

void TZUTIniFileSection::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
    changedInUpdate_ = false;
    Changed();
  }
}

void TZUTIniFileSection::Changed() {
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
    return;
  }
  if (OnChange)
    OnChange();
}

// --- TZUTIniFile ---

// Holds an update for one operation. When the operation raises, the update ends without the
// event: the document still counts as modified, and the next change reports it.
class TZUTIniFile::UpdateScope {
public:
  explicit UpdateScope(TZUTIniFile& file) : file_(file), exceptions_(std::uncaught_exceptions()) {
    file_.BeginUpdate();
  }
  ~UpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() > exceptions_)
      --file_.updateCount_;
    else
      file_.EndUpdate();
  }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

private:
  TZUTIniFile& file_;
  int exceptions_;
};

TZUTIniFile::TZUTIniFile(std::u16string_view fileName, bool autoSave) : AutoSave(autoSave) {
  if (!fileName.empty())
    LoadFromFile(fileName);
}

TZUTIniFile::~TZUTIniFile() {
  if (!AutoSave || fileName_.empty())
    return;
  try {
    if (!UpdateFile())
      ReportAutoSaveFailure(zut::Format(u"Cannot save \"%s\". %s",
                                        {fileName_, zut::SysErrorMessage(lastFileError_)}));
  } catch (const Exception& e) {
    ReportAutoSaveFailure(zut::Format(u"Cannot save \"%s\". %s", {fileName_, e.Message()}));
  } catch (const std::exception& e) {
    ReportAutoSaveFailure(
        zut::Format(u"Cannot save \"%s\". %s", {fileName_, platform::Utf8ToUtf16(e.what())}));
  } catch (...) {
    ReportAutoSaveFailure(u"Cannot save \"" + fileName_ + u"\".");
  }
}

void TZUTIniFile::ReportAutoSaveFailure(const std::u16string& message) noexcept {
  try {
    if (OnAutoSaveError) {
      OnAutoSaveError(*this, message);
      return;
    }
    std::string text = platform::Utf16ToUtf8(message);
    std::fprintf(stderr, "%s\n", text.c_str());
  } catch (...) {
    // Nothing is left to tell it to; a destructor must not raise.
  }
}

void TZUTIniFile::Changed() {
  modified_ = true;
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
    return;
  }
  if (OnChange)
    OnChange(*this);
}

void TZUTIniFile::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
    changedInUpdate_ = false;
    Changed();
  }
}

TZUTIniFileSection& TZUTIniFile::AddSection(std::u16string name) {
  auto section = std::make_unique<TZUTIniFileSection>(std::move(name));
  section->OnChange = [this] { Changed(); };
  sections_.push_back(std::move(section));
  lastSection_ = sections_.back().get();
  Changed();
  return *lastSection_;
}

TZUTIniFileSection* TZUTIniFile::FindSection(std::u16string_view section) const {
  if (lastSection_ && zut::SameTextLocale(lastSection_->Name(), section))
    return lastSection_;
  const uint32_t hash = zut::HashTextLocale(section);
  for (const auto& s : sections_) {
    if (s->NameHash() == hash && zut::SameTextLocale(s->Name(), section)) {
      lastSection_ = s.get();
      return lastSection_;
    }
  }
  return nullptr;
}

TZUTIniFileSection& TZUTIniFile::FindOrAddSection(std::u16string_view section) {
  if (TZUTIniFileSection* found = FindSection(section))
    return *found;
  return AddSection(std::u16string(section));
}

bool TZUTIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
  const TZUTIniFileSection* s = FindSection(section);
  return s && s->IndexOfKey(key) >= 0;
}

bool TZUTIniFile::SectionExists(std::u16string_view section) const {
  return FindSection(section) != nullptr;
}

bool TZUTIniFile::IsEmpty() const {
  return sections_.empty();
}

std::optional<std::u16string> TZUTIniFile::ReadString(std::u16string_view section,
                                                      std::u16string_view key) const {
  const TZUTIniFileSection* s = FindSection(section);
  if (!s)
    return std::nullopt;
  int index = s->IndexOfKey(key);
  if (index < 0)
    return std::nullopt;
  return std::u16string(TZUTIniFileSection::ValueOf(s->Strings(index)));
}

std::u16string TZUTIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultValue) const {
  std::optional<std::u16string> value = ReadString(section, key);
  return value ? std::move(*value) : std::u16string(defaultValue);
}

int32_t TZUTIniFile::ReadInteger(std::u16string_view section, std::u16string_view key,
                                 int32_t defaultValue) const {
  std::optional<std::u16string> value = ReadString(section, key);
  return value ? zut::StrToIntDef(*value, defaultValue) : defaultValue;
}

bool TZUTIniFile::ReadBool(std::u16string_view section, std::u16string_view key,
                           bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

TRect TZUTIniFile::ReadRect(std::u16string_view section, std::u16string_view key,
                            const TRect& defaultValue) const {
  std::optional<std::u16string> value = ReadString(section, key);
  if (!value)
    return defaultValue;
  int32_t parts[4];
  std::u16string_view rest = *value;
  for (int i = 0; i < 4; ++i) {
    size_t comma = i < 3 ? rest.find(u',') : std::u16string_view::npos;
    if (i < 3 && comma == std::u16string_view::npos)
      return defaultValue;
    if (!zut::TryStrToInt(rest.substr(0, comma), parts[i]))
      return defaultValue;
    if (i < 3)
      rest.remove_prefix(comma + 1);
  }
  return {parts[0], parts[1], parts[2], parts[3]};
}

bool TZUTIniFile::ReadStream(std::u16string_view section, std::u16string_view key,
                             TStream& stream) const {
  std::optional<std::u16string> value = ReadString(section, key);
  if (!value || value->size() % 2 != 0)
    return false;
  std::string bytes(value->size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = platform::HexDigitValue((*value)[2 * i]),
        low = platform::HexDigitValue((*value)[2 * i + 1]);
    if (high < 0 || low < 0)
      return false;
    bytes[i] = static_cast<char>(high << 4 | low);
  }
  stream.WriteBytes(bytes);
  stream.SetPosition(0);
  return true;
}

void TZUTIniFile::WriteString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view value) {
  CheckSectionName(section);
  CheckKeyAndValue(key, value);
  std::u16string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append(1, u'=').append(value);
  UpdateScope update(*this);
  TZUTIniFileSection& s = FindOrAddSection(section);
  int index = s.IndexOfKey(key);
  if (index >= 0)
    s.SetString(index, std::move(line));
  else
    s.Add(std::move(line));
}

void TZUTIniFile::WriteString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view defaultValue, std::u16string_view value) {
  if (value == defaultValue)
    DeleteKey(section, key);
  else
    WriteString(section, key, value);
}

void TZUTIniFile::WriteInteger(std::u16string_view section, std::u16string_view key,
                               int32_t value) {
  WriteString(section, key, zut::IntToStr(value));
}

void TZUTIniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  WriteString(section, key, value ? u"1" : u"0");
}

void TZUTIniFile::WriteRect(std::u16string_view section, std::u16string_view key,
                            const TRect& value) {
  WriteString(section, key,
              zut::Format(u"%d,%d,%d,%d", {value.Left, value.Top, value.Right, value.Bottom}));
}

void TZUTIniFile::WriteStream(std::u16string_view section, std::u16string_view key,
                              TStream& stream) {
  const int64_t position = stream.Position();
  const int64_t size = stream.Size();
  if (size <= 0) {
    DeleteKey(section, key);
    return;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), bytes.size());
  stream.SetPosition(position);
  static constexpr char16_t digits[] = u"0123456789abcdef";
  std::u16string text(bytes.size() * 2, u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    text[2 * i] = digits[b >> 4];
    text[2 * i + 1] = digits[b & 15];
  }
  WriteString(section, key, text);
}

bool TZUTIniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  TZUTIniFileSection* s = FindSection(section);
  int index = s ? s->IndexOfKey(key) : -1;
  if (index < 0)
    return false;
  s->Delete(index);
  return true;
}

bool TZUTIniFile::EraseSection(std::u16string_view section) {
  TZUTIniFileSection* s = FindSection(section);
  if (!s)
    return false;
  lastSection_ = nullptr;
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (it->get() == s) {
      sections_.erase(it);
      break;
    }
  }
  Changed();
  return true;
}

void TZUTIniFile::ReadKeys(std::u16string_view section, TZUTStringList& list) const {
  const TZUTIniFileSection* s = FindSection(section);
  if (!s)
    return;
  for (const auto& entry : s->Entries()) {
    std::u16string_view key = TZUTIniFileSection::KeyOf(entry.Text);
    if (!key.empty())
      list.Add(std::u16string(key));
  }
}

std::u16string TZUTIniFile::ReadSectionText(std::u16string_view section) const {
  const TZUTIniFileSection* s = FindSection(section);
  return s ? s->Text() : std::u16string();
}

void TZUTIniFile::WriteSectionText(std::u16string_view section, std::u16string_view text) {
  CheckSectionName(section);
  std::vector<std::u16string> lines;
  ForEachLine(text, [&](std::u16string_view line) {
    if (line.starts_with(u'['))
      throw EZUTIniException(
          zut::Format(u"Invalid line \"%s\" in section \"%s\": a line cannot begin with \"[\"",
                      {line, section}));
    lines.emplace_back(line);
  });
  UpdateScope update(*this);
  TZUTIniFileSection& s = FindOrAddSection(section);
  s.Clear();
  for (auto& line : lines)
    s.Add(std::move(line));
}

void TZUTIniFile::Clear() {
  if (sections_.empty())
    return;
  lastSection_ = nullptr;
  sections_.clear();
  Changed();
}

void TZUTIniFile::Assign(const TZUTIniFile& source) {
  if (&source == this)
    return;
  TMemoryStream text;
  source.SaveToStream(text, TZUTTextEncoding::Utf16LE());
  text.SetPosition(0);
  UpdateScope update(*this);
  Clear();
  LoadFromStream(text);
}

void TZUTIniFile::Merge(const TZUTIniFile& source, bool overwrite) {
  if (&source == this)
    return;
  UpdateScope update(*this);
  for (int i = 0; i < source.SectionCount(); ++i) {
    const TZUTIniFileSection& from = source.Sections(i);
    TZUTIniFileSection* here = FindSection(from.Name());
    if (!here) {
      WriteSectionText(from.Name(), from.Text());
      continue;
    }
    TZUTStringList keys;
    source.ReadKeys(from.Name(), keys);
    for (const auto& entry : keys.Entries()) {
      if (!overwrite && here->IndexOfKey(entry.Text) >= 0)
        continue;
      int index = from.IndexOfKey(entry.Text);
      WriteString(from.Name(), entry.Text, TZUTIniFileSection::ValueOf(from.Strings(index)));
    }
  }
}

bool TZUTIniFile::MergeFile(std::u16string_view fileName, bool overwrite) {
  TZUTIniFile other;
  other.LoadFromFile(fileName);
  lastFileError_ = other.LastFileError();
  if (lastFileError_ != 0)
    return false;
  Merge(other, overwrite);
  return true;
}

void TZUTIniFile::LoadFromFile(std::u16string_view fileName) {
  {
    UpdateScope update(*this);
    Clear();
    loadLosses_.clear();
    fileName_ = fileName;
    std::string bytes;
    lastFileError_ = ReadWholeFile(fileName_, bytes);
    fileUnreadable_ = lastFileError_ != 0 && lastFileError_ != platform::ErrorFileNotFound &&
                      lastFileError_ != platform::ErrorPathNotFound;
    unreadableError_ = fileUnreadable_ ? lastFileError_ : 0;
    if (lastFileError_ == 0) {
      TMemoryViewStream view(bytes.data(), bytes.size());
      LoadFromStream(view);
    }
  }
  modified_ = false;
}

void TZUTIniFile::LoadFromStream(TStream& stream) {
  {
    UpdateScope update(*this);
    std::string buffer;
    zut::TDecodedText decoded = zut::DecodeText(RemainingBytes(stream, buffer));
    buffer = std::string();
    encoding_ = decoded.Encoding;
    LoadFromText(decoded.Text);
    // When the decoding is in doubt, the lines it made are too: the doubt says it all.
    if (!decoded.Doubt.empty())
      loadLosses_ = {std::move(decoded.Doubt)};
  }
  // A load is not a change. Inside an outer update (Assign) that update still ends as a
  // change and marks the document modified again.
  modified_ = false;
}

void TZUTIniFile::LoadFromText(std::u16string_view text) {
  UpdateScope update(*this);
  Clear();
  // Headers are looked up by hash so that a file with many sections loads in linear time;
  // a repeated header continues the section it names.
  std::unordered_multimap<uint32_t, TZUTIniFileSection*> byHash;
  TZUTIniFileSection* current = nullptr;
  // Counted with the first example, for LoadLosses.
  size_t orphanLines = 0, openHeaders = 0;
  std::u16string_view firstOrphan, firstOpenHeader;
  ForEachLine(text, [&](std::u16string_view line) {
    if (line.empty())
      return;
    if (line[0] != u'[') {
      if (current) { // lines before the first header belong to no section
        current->Add(std::u16string(line));
      } else if (orphanLines++ == 0) {
        firstOrphan = line;
      }
      return;
    }
    if (line.size() < 2 || line.back() != u']') {
      if (openHeaders++ == 0)
        firstOpenHeader = line;
    }
    std::u16string_view name = line.substr(1, line.size() >= 2 ? line.size() - 2 : 0);
    const uint32_t hash = zut::HashTextLocale(name);
    current = nullptr;
    for (auto [it, end] = byHash.equal_range(hash); it != end; ++it) {
      if (zut::SameTextLocale(it->second->Name(), name)) {
        current = it->second;
        break;
      }
    }
    if (!current) {
      current = &AddSection(std::u16string(name));
      byHash.emplace(hash, current);
    }
  });
  loadLosses_.clear();
  if (orphanLines > 0)
    loadLosses_.push_back(zut::Format(u"%u line(s) before the first section, such as \"%s\"",
                                      {orphanLines, Shown(firstOrphan)}));
  if (openHeaders > 0)
    loadLosses_.push_back(
        zut::Format(u"%u section header(s) without a closing \"]\", such as \"%s\"",
                    {openHeaders, Shown(firstOpenHeader)}));
}

void TZUTIniFile::ForEachTextPiece(const std::function<void(std::u16string_view)>& write) const {
  constexpr size_t pieceSize = 1 << 16;
  std::u16string piece;
  for (const auto& s : sections_) {
    if (s->Empty())
      continue;
    piece.append(1, u'[').append(s->Name()).append(u"]\r\n");
    for (const auto& entry : s->Entries()) {
      piece.append(entry.Text).append(u"\r\n");
      if (piece.size() >= pieceSize) {
        write(piece);
        piece.clear();
      }
    }
    piece.append(u"\r\n");
  }
  if (!piece.empty())
    write(piece);
}

void TZUTIniFile::SaveToStream(TStream& stream, const TZUTTextEncoding& encoding) const {
  stream.WriteBytes(zut::ByteOrderMarkOf(encoding));
  std::string bytes;
  ForEachTextPiece([&](std::u16string_view piece) {
    bytes.clear();
    zut::EncodeText(piece, encoding, bytes);
    stream.WriteBytes(bytes);
  });
}

bool TZUTIniFile::CanEncode(const TZUTTextEncoding& encoding) const {
  if (encoding.IsUtf16())
    return true;
  bool exact = true;
  std::string bytes;
  ForEachTextPiece([&](std::u16string_view piece) {
    bytes.clear();
    exact = exact && zut::EncodeText(piece, encoding, bytes);
  });
  return exact;
}

bool TZUTIniFile::SaveToFile(std::u16string_view fileName, const TZUTTextEncoding& encoding) {
  // The whole text first, so that a failure while producing it cannot leave the file
  // truncated.
  TMemoryStream data;
  SaveToStream(data, encoding);
  // A read-only, hidden or system file would refuse to be replaced.
  if (zut::FileExists(fileName))
    zut::SetFileAttr(fileName, platform::FileAttributeNormal);
  lastFileError_ = WriteWholeFile(fileName, data);
  if (lastFileError_ != 0)
    return false;
  if (fileName == fileName_)
    fileUnreadable_ = false;
  return true;
}

bool TZUTIniFile::UpdateFile() {
  if (fileName_.empty())
    return false;
  if (!modified_)
    return true;
  if (fileUnreadable_) {
    // Saving would replace a file whose content was never read.
    lastFileError_ = unreadableError_;
    return false;
  }
  TZUTTextEncoding encoding = CanEncode(encoding_) ? encoding_ : TZUTTextEncoding::Utf16LE();
  if (!SaveToFile(fileName_, encoding))
    return false;
  encoding_ = encoding;
  modified_ = false;
  return true;
}

bool TZUTIniFile::Equals(const TZUTIniFile& other) const {
  TMemoryStream mine, theirs;
  SaveToStream(mine, TZUTTextEncoding::Utf16LE());
  other.SaveToStream(theirs, TZUTTextEncoding::Utf16LE());
  return mine.Bytes() == theirs.Bytes();
}
