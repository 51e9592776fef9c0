// TZUTIniFile: an in-memory INI document (named sections of "key=value" lines, in order) that
// loads and saves text in UTF-8, UTF-16LE, UTF-16BE or an ANSI code page, with typed reads
// and writes. It never touches the operating system's profile functions.
//
// Lines are kept exactly as written: nothing is trimmed, there is no comment syntax and no
// escaping, and duplicate keys stay (reads see the first). Section names and keys compare
// case-insensitively (the locale's case mapping, equal length). Look-ups scan in order but
// compare strings only where cached 32-bit hashes match.
//
// Not synchronised: one thread at a time.
//
// For derived classes: the constructor's load and the destructor's save run this class's
// operations (C++ does not reach overrides there), and overriding one ReadString or
// WriteString overload hides the others unless the class says `using TZUTIniFile::ReadString;`.
#pragma once

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/rect.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/text_encoding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A key, value, section name or line that would not read back as itself from the saved text.
class EZUTIniException : public Exception {
public:
  using Exception::Exception;
};

// One section: its lines in order. The spare slot of each line caches the hash of the line's
// key (0 = not computed yet); it belongs to the section, so lines are added without data.
class TZUTIniFileSection : public TZUTStringList {
public:
  explicit TZUTIniFileSection(std::u16string name) : name_(std::move(name)) {}
  TZUTIniFileSection(const TZUTIniFileSection&) = delete;
  TZUTIniFileSection& operator=(const TZUTIniFileSection&) = delete;

  const std::u16string& Name() const { return name_; }
  // Renaming is a change; the cached name hash is recomputed on the next look-up.
  void SetName(std::u16string name);
  uint32_t NameHash() const;

  // A line's key is the text before its first "="; a line without one has the empty key and
  // is all value.
  static std::u16string_view KeyOf(std::u16string_view line);
  static std::u16string_view ValueOf(std::u16string_view line);

  // The first line whose key equals key, or -1.
  int IndexOfKey(std::u16string_view key) const;

  void SetString(int index, std::u16string text) override;

  // Changes between the outermost BeginUpdate and EndUpdate are reported once, at the end.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  // The owning document's change notification.
  std::function<void()> OnChange;

protected:
  void Changed() override;

private:
  int updateCount_ = 0;
  bool changedInUpdate_ = false;
  std::u16string name_;
  mutable uint32_t nameHash_ = 0;
};

class TZUTIniFile {
public:
  using TChangeEvent = std::function<void(TZUTIniFile& sender)>;
  using TSaveErrorEvent = std::function<void(TZUTIniFile& sender, const std::u16string& message)>;

  // With a file name, loads that file (a missing or unreadable one gives an empty document).
  // With autoSave, the destructor saves the document's changes (UpdateFile).
  explicit TZUTIniFile(std::u16string_view fileName = {}, bool autoSave = false);
  // A destructor cannot raise: a failed auto-save goes to OnAutoSaveError, or to stderr when
  // that is not set. Callers that must act on the failure call UpdateFile themselves first.
  virtual ~TZUTIniFile();
  TZUTIniFile(const TZUTIniFile&) = delete;
  TZUTIniFile& operator=(const TZUTIniFile&) = delete;

  virtual bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  virtual bool SectionExists(std::u16string_view section) const;
  // No sections at all (a section without lines still counts).
  virtual bool IsEmpty() const;
  // The value as a signed 32-bit integer (decimal, or hexadecimal with "$" or "0x");
  // defaultValue when missing or not a number.
  virtual int32_t ReadInteger(std::u16string_view section, std::u16string_view key,
                              int32_t defaultValue) const;
  // The value of the first line with that key; nothing when the section or key is missing.
  virtual std::optional<std::u16string> ReadString(std::u16string_view section,
                                                   std::u16string_view key) const;
  // Replaces the first line with that key (keeping its place) by key + "=" + value, or appends
  // that line, creating the section at the end when missing. Raises EZUTIniException for a
  // key containing "=" or starting with "[", or a key, value or section name containing a
  // line break, since such a line would read back as something else.
  virtual void WriteString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value);
  // Replaces the content by the file's; remembers the file name and the detected encoding.
  // A missing file gives an empty document; so does one that cannot be read, but then
  // LastFileError tells why and UpdateFile will not overwrite that file. Not modified after.
  virtual void LoadFromFile(std::u16string_view fileName);
  // Decodes the rest of the stream and replaces the content; remembers the encoding. Not
  // modified after (the change event still fires).
  virtual void LoadFromStream(TStream& stream);
  // Replaces the content by the sections and lines of the text (modified, as above).
  virtual void LoadFromText(std::u16string_view text);
  virtual void SaveToStream(TStream& stream, const TZUTTextEncoding& encoding) const;
  // Saves to FileName in the remembered encoding when modified. False without a file name,
  // when the file could not be read at load, or when saving fails (LastFileError says why).
  // Text the remembered encoding cannot hold (an ANSI code page lacks a character) is saved
  // as UTF-16LE instead, which then becomes the remembered encoding.
  virtual bool UpdateFile();
  // What the last load read but this document cannot hold, so that saving would lose or
  // change it: lines before the first section, a header whose last character is not "]"
  // (it is taken as one and saved so), or else the decoder's doubt alone (see TDecodedText).
  // One description per kind; empty when the text is all here. The document works the same
  // either way; callers that rewrite a file they do not own ask this first.
  const std::vector<std::u16string>& LoadLosses() const { return loadLosses_; }

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view defaultValue) const;
  // Integers only: "1" and "2" are true, "0" false, and text such as "true" reads as the
  // default.
  bool ReadBool(std::u16string_view section, std::u16string_view key, bool defaultValue) const;
  // "left,top,right,bottom"; the default when missing or not four integers.
  TRect ReadRect(std::u16string_view section, std::u16string_view key,
                 const TRect& defaultValue) const;
  // Hexadecimal text, two digits per byte, written into the stream at its position; the
  // stream is then rewound to 0. False, with the stream untouched, when the key is missing
  // or the text has an odd length or a character that is not a hexadecimal digit.
  bool ReadStream(std::u16string_view section, std::u16string_view key, TStream& stream) const;

  // Writes value, or deletes the key when value equals defaultValue (case-sensitively).
  void WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view defaultValue, std::u16string_view value);
  void WriteInteger(std::u16string_view section, std::u16string_view key, int32_t value);
  void WriteBool(std::u16string_view section, std::u16string_view key, bool value);
  void WriteRect(std::u16string_view section, std::u16string_view key, const TRect& value);
  // The whole stream, from its start, as lower-case hexadecimal text; an empty stream deletes
  // the key. The stream's position is kept.
  void WriteStream(std::u16string_view section, std::u16string_view key, TStream& stream);

  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  bool EraseSection(std::u16string_view section);
  // Appends the key of every line that has a non-empty one, duplicates included.
  void ReadKeys(std::u16string_view section, TZUTStringList& list) const;
  // Every line followed by CR LF; empty when there is no such section.
  std::u16string ReadSectionText(std::u16string_view section) const;
  // Replaces the section's lines (creating it at the end when missing) by the lines of text.
  // Raises EZUTIniException, changing nothing, for a line that starts with "[".
  void WriteSectionText(std::u16string_view section, std::u16string_view text);

  int SectionCount() const { return static_cast<int>(sections_.size()); }
  const std::u16string& SectionName(int index) const { return sections_.at(index)->Name(); }
  TZUTIniFileSection& Sections(int index) { return *sections_.at(index); }
  const TZUTIniFileSection& Sections(int index) const { return *sections_.at(index); }
  TZUTIniFileSection* FindSection(std::u16string_view section) const;

  void Clear();
  // A copy of source's content through its UTF-16LE text; the encoding becomes UTF-16LE.
  void Assign(const TZUTIniFile& source);
  // Sections missing here are copied line for line; in sections both have, each key of the
  // source gets the source's value, except keys that exist here when overwrite is false.
  void Merge(const TZUTIniFile& source, bool overwrite);
  // Merges the file's content; false when the file is missing or cannot be read
  // (LastFileError says why).
  bool MergeFile(std::u16string_view fileName, bool overwrite);
  // Writes the whole text, then clears the attributes of an existing file (read-only
  // included) and creates the file and stores it. False when the file cannot be created or
  // written (LastFileError says why).
  bool SaveToFile(std::u16string_view fileName, const TZUTTextEncoding& encoding);
  // The same UTF-16LE text, byte for byte.
  bool Equals(const TZUTIniFile& other) const;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  bool AutoSave = false;
  const std::u16string& FileName() const { return fileName_; }
  const TZUTTextEncoding& Encoding() const { return encoding_; }
  void SetEncoding(const TZUTTextEncoding& encoding) { encoding_ = encoding; }
  bool Modified() const { return modified_; }
  // The platform error code of the last file load or save, 0 when it succeeded (a missing
  // file on load gives 2 although the document is simply empty).
  uint32_t LastFileError() const { return lastFileError_; }

  // Fires after a change when the update count is 0; once at the end of an update.
  TChangeEvent OnChange;
  TSaveErrorEvent OnAutoSaveError;

protected:
  // Every change: marks the document modified and fires OnChange outside updates.
  virtual void Changed();

private:
  class UpdateScope;

  TZUTIniFileSection& AddSection(std::u16string name);
  TZUTIniFileSection& FindOrAddSection(std::u16string_view section);
  // Calls write for the saved text in pieces that end at line ends.
  void ForEachTextPiece(const std::function<void(std::u16string_view)>& write) const;
  bool CanEncode(const TZUTTextEncoding& encoding) const;
  void ReportAutoSaveFailure(const std::u16string& message) noexcept;

  int updateCount_ = 0;
  bool changedInUpdate_ = false;
  TZUTTextEncoding encoding_ = TZUTTextEncoding::Utf16LE();
  std::u16string fileName_;
  bool modified_ = false;
  // The file named at the last load exists but could not be read: never overwrite it.
  bool fileUnreadable_ = false;
  uint32_t unreadableError_ = 0;
  uint32_t lastFileError_ = 0;
  std::vector<std::u16string> loadLosses_;
  mutable TZUTIniFileSection* lastSection_ = nullptr;
  std::vector<std::unique_ptr<TZUTIniFileSection>> sections_;
};
