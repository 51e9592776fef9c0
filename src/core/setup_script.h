// The setup script ("Install.xml"): the product's settings and the four lists of file entries
// (components to extract, final actions, licence texts, shortcuts) that drive the generic
// engine. Read once from the packages; never written back.
//
// Not synchronised: filled on the main thread before any worker exists, read-only afterwards.
#pragma once

#include "ZUT/Base/streams.h"
#include "ZUT/Base/string_list.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TZUTXMLNode;

class TSetupScriptFile {
public:
  virtual ~TSetupScriptFile() = default;

  // Text when there is one, else the part of FileName after its last ":", "\" or "/".
  std::u16string DisplayName() const;

  std::u16string FileName;
  std::u16string Text;
  std::u16string LangFamily;
};

// The entries of one group, in document order; owns them.
class TSetupScriptGroup {
public:
  TSetupScriptGroup() = default;
  virtual ~TSetupScriptGroup() = default;
  TSetupScriptGroup(const TSetupScriptGroup&) = delete;
  TSetupScriptGroup& operator=(const TSetupScriptGroup&) = delete;

  // Appends the "File" children of the element; an element without any child element but
  // with text is one entry named by that text.
  virtual void Load(const TZUTXMLNode& element);
  virtual void LoadItem(const TZUTXMLNode& element);

  int Count() const { return static_cast<int>(items_.size()); }
  TSetupScriptFile& Items(int index) const { return *items_.at(index); }
  TSetupScriptFile& Add();
  // The first entry serving the family: one without a family, or with that family (ignoring
  // case).
  bool FindByLangFamily(std::u16string_view family, TSetupScriptFile*& entry) const;

private:
  std::vector<std::unique_ptr<TSetupScriptFile>> items_;
};

class TSetupScript {
public:
  TSetupScript();
  virtual ~TSetupScript() = default;
  TSetupScript(const TSetupScript&) = delete;
  TSetupScript& operator=(const TSetupScript&) = delete;

  // Reads the first top-level element of the document (text or binary XML). A damaged text
  // document keeps what was read before the damage: later groups are then missing.
  void LoadFromStream(TStream& stream);
  // The value of the last setting of that name (ignoring case); empty when there is none.
  std::u16string GetSetting(std::u16string_view name) const;

  TSetupScriptGroup Actions;
  TSetupScriptGroup Components;
  TSetupScriptGroup License;
  TZUTStringList ProductSettings; // "name=value" lines
  TSetupScriptGroup Shortcuts;

private:
  void LoadRoot(const TZUTXMLNode& root);
  void LoadSettings(const TZUTXMLNode& element);
};
