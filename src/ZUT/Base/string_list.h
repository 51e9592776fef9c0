// TZUTStringList: an ordered list of strings, optionally "name=value" lines, each with a
// spare pointer-sized slot for the owner's use (a cached hash, an index).
//
// Comparisons ignore case (locale-aware, equal length) unless CaseSensitive is set.
// A name look-up takes the LAST line with that name; IndexOf takes the first equal line;
// RemoveDuplicates keeps the first occurrence; Sort uses the locale's case-sensitive order.
// Not synchronised: one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TZUTStringList {
public:
  struct Entry {
    std::u16string Text;
    uintptr_t Data = 0;
  };

  TZUTStringList() = default;
  virtual ~TZUTStringList() = default;
  TZUTStringList(const TZUTStringList&) = default;
  TZUTStringList& operator=(const TZUTStringList&) = default;

  bool CaseSensitive = false;
  char16_t NameValueSeparator = u'=';

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::u16string& Strings(int index) const { return items_.at(index).Text; }
  const std::u16string& operator[](int index) const { return Strings(index); }
  // Virtual so that a derived list that caches something per line in the spare slot can
  // drop it when the line's text changes.
  virtual void SetString(int index, std::u16string text);
  uintptr_t Data(int index) const { return items_.at(index).Data; }
  void SetData(int index, uintptr_t data) { items_.at(index).Data = data; }
  const std::vector<Entry>& Entries() const { return items_; }

  int Add(std::u16string text, uintptr_t data = 0);
  void Insert(int index, std::u16string text, uintptr_t data = 0);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void AddStrings(const TZUTStringList& other);

  // First line equal to text, or -1.
  int IndexOf(std::u16string_view text) const;

  // The name part of a line (before the first separator); empty when there is none.
  std::u16string Names(int index) const;
  // The value part of a line (after the first separator); the whole line when there is none.
  std::u16string ValueFromIndex(int index) const;
  // Last line whose name equals name, or -1.
  int IndexOfName(std::u16string_view name) const;
  // Value of the last line with that name; empty when missing.
  std::u16string Values(std::u16string_view name) const;
  // Replaces the value of the last line with that name, or appends "name=value".
  // An empty value deletes that line, as the Delphi list does.
  void SetValue(std::u16string_view name, std::u16string_view value);

  void RemoveDuplicates();
  void Sort();
  void CustomSort(int (*compare)(std::u16string_view, std::u16string_view));

  // Lines joined, each followed by CR LF.
  std::u16string Text() const;
  // Replaces the content by the lines of text (CR, LF or CR LF end a line; a last line
  // without an end is kept).
  void SetText(std::u16string_view text);
  // The strings joined by a separator, with nothing after the last.
  std::u16string Join(std::u16string_view separator) const;

  bool SameString(std::u16string_view a, std::u16string_view b) const;

protected:
  // Called after every change of the content.
  virtual void Changed() {}

private:
  std::vector<Entry> items_;
};
