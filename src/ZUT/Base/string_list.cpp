#include "ZUT/Base/string_list.h"

#include "ZUT/Base/strings.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

void TZUTStringList::SetString(int index, std::u16string text) {
  items_.at(index).Text = std::move(text);
  Changed();
}

int TZUTStringList::Add(std::u16string text, uintptr_t data) {
  items_.push_back({std::move(text), data});
  Changed();
  return Count() - 1;
}

void TZUTStringList::Insert(int index, std::u16string text, uintptr_t data) {
  if (index < 0 || index > Count())
    throw std::out_of_range("TZUTStringList::Insert");
  items_.insert(items_.begin() + index, {std::move(text), data});
  Changed();
}

void TZUTStringList::Delete(int index) {
  if (index < 0 || index >= Count())
    throw std::out_of_range("TZUTStringList::Delete");
  items_.erase(items_.begin() + index);
  Changed();
}

void TZUTStringList::Clear() {
  if (items_.empty())
    return;
  items_.clear();
  Changed();
}

void TZUTStringList::Exchange(int a, int b) {
  std::swap(items_.at(a), items_.at(b));
  Changed();
}

void TZUTStringList::Move(int from, int to) {
  if (from == to)
    return;
  Entry e = std::move(items_.at(from));
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + std::clamp(to, 0, Count()), std::move(e));
  Changed();
}

void TZUTStringList::AddStrings(const TZUTStringList& other) {
  items_.insert(items_.end(), other.items_.begin(), other.items_.end());
  Changed();
}

bool TZUTStringList::SameString(std::u16string_view a, std::u16string_view b) const {
  return CaseSensitive ? a == b : zut::SameTextLocale(a, b);
}

int TZUTStringList::IndexOf(std::u16string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameString(items_[i].Text, text))
      return i;
  return -1;
}

std::u16string TZUTStringList::Names(int index) const {
  const std::u16string& line = Strings(index);
  size_t pos = line.find(NameValueSeparator);
  return pos == std::u16string::npos ? std::u16string() : line.substr(0, pos);
}

std::u16string TZUTStringList::ValueFromIndex(int index) const {
  const std::u16string& line = Strings(index);
  size_t pos = line.find(NameValueSeparator);
  return pos == std::u16string::npos ? line : line.substr(pos + 1);
}

int TZUTStringList::IndexOfName(std::u16string_view name) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const std::u16string& line = items_[i].Text;
    size_t pos = line.find(NameValueSeparator);
    if (pos != std::u16string::npos && SameString(std::u16string_view(line).substr(0, pos), name))
      return i;
  }
  return -1;
}

std::u16string TZUTStringList::Values(std::u16string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::u16string() : ValueFromIndex(i);
}

void TZUTStringList::SetValue(std::u16string_view name, std::u16string_view value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0)
      Delete(i);
    return;
  }
  std::u16string line = std::u16string(name) + NameValueSeparator + std::u16string(value);
  if (i >= 0)
    SetString(i, std::move(line));
  else
    Add(std::move(line));
}

void TZUTStringList::RemoveDuplicates() {
  // Buckets by a hash that agrees with SameString, so that lists of many thousand paths (an
  // uninstall record, a removal list) are not compared pairwise.
  std::unordered_map<uint32_t, std::vector<size_t>> buckets;
  buckets.reserve(items_.size());
  std::vector<Entry> kept;
  kept.reserve(items_.size());
  for (auto& e : items_) {
    const uint32_t hash = CaseSensitive ? static_cast<uint32_t>(std::hash<std::u16string>{}(e.Text))
                                        : zut::HashTextLocale(e.Text);
    std::vector<size_t>& bucket = buckets[hash];
    const bool seen = std::any_of(bucket.begin(), bucket.end(),
                                  [&](size_t k) { return SameString(kept[k].Text, e.Text); });
    if (!seen) {
      bucket.push_back(kept.size());
      kept.push_back(std::move(e));
    }
  }
  const bool changed = kept.size() != items_.size();
  items_ = std::move(kept);
  if (changed)
    Changed();
}

void TZUTStringList::Sort() {
  CustomSort(&zut::CompareStringLocale);
}

void TZUTStringList::CustomSort(int (*compare)(std::u16string_view, std::u16string_view)) {
  std::stable_sort(items_.begin(), items_.end(), [compare](const Entry& a, const Entry& b) {
    return compare(a.Text, b.Text) < 0;
  });
  Changed();
}

std::u16string TZUTStringList::Text() const {
  std::u16string out;
  for (const auto& e : items_) {
    out += e.Text;
    out += u"\r\n";
  }
  return out;
}

void TZUTStringList::SetText(std::u16string_view text) {
  items_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
      items_.push_back({std::u16string(text.substr(start)), 0});
      break;
    }
    items_.push_back({std::u16string(text.substr(start, end - start)), 0});
    start = end + 1;
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n')
      ++start;
  }
  Changed();
}

std::u16string TZUTStringList::Join(std::u16string_view separator) const {
  std::u16string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i)
      out += separator;
    out += items_[i].Text;
  }
  return out;
}
