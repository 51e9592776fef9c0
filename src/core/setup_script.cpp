// The setup script reader.
#include "core/setup_script.h"

#include "ZUT/Base/strings.h"
#include "ZUT/Base/xml_document.h"

std::u16string TSetupScriptFile::DisplayName() const {
  if (!Text.empty())
    return Text;
  size_t last = FileName.find_last_of(u":\\/");
  return last == std::u16string::npos ? FileName : FileName.substr(last + 1);
}

TSetupScriptFile& TSetupScriptGroup::Add() {
  items_.push_back(std::make_unique<TSetupScriptFile>());
  return *items_.back();
}

void TSetupScriptGroup::Load(const TZUTXMLNode& element) {
  for (int i = 0; i < element.Count(); ++i)
    LoadItem(*element.Items(i));
  if (element.Count() == 0 && !element.NodeValue.empty())
    Add().FileName = element.NodeValue;
}

void TSetupScriptGroup::LoadItem(const TZUTXMLNode& element) {
  if (!zut::SameTextLocale(element.NodeName, u"File"))
    return;
  TSetupScriptFile& entry = Add();
  entry.Text = element.NodeValue;
  entry.FileName = element.Attributes().GetValue(u"name");
  entry.LangFamily = element.Attributes().GetValue(u"lang-family");
}

bool TSetupScriptGroup::FindByLangFamily(std::u16string_view family,
                                         TSetupScriptFile*& entry) const {
  for (const auto& item : items_) {
    if (item->LangFamily.empty() || zut::SameTextLocale(item->LangFamily, family)) {
      entry = item.get();
      return true;
    }
  }
  entry = nullptr;
  return false;
}

TSetupScript::TSetupScript() {
  ProductSettings.NameValueSeparator = u'=';
}

void TSetupScript::LoadFromStream(TStream& stream) {
  TZUTXMLDocument document;
  document.LoadFromStream(stream);
  if (document.Count() > 0)
    LoadRoot(*document.Items(0));
}

void TSetupScript::LoadRoot(const TZUTXMLNode& root) {
  TZUTXMLNode* setup = nullptr;
  TZUTXMLNode* license = nullptr;
  if (root.FindNode(u"setup", setup) && setup->FindNode(u"license", license))
    License.Load(*license);

  TZUTXMLNode* product = nullptr;
  if (!root.FindNode(u"product", product))
    return;
  for (int i = 0; i < product->Count(); ++i) {
    const TZUTXMLNode& child = *product->Items(i);
    if (zut::SameTextLocale(child.NodeName, u"Components"))
      Components.Load(child);
    else if (zut::SameTextLocale(child.NodeName, u"Actions"))
      Actions.Load(child);
    else if (zut::SameTextLocale(child.NodeName, u"Settings"))
      LoadSettings(child);
    else if (zut::SameTextLocale(child.NodeName, u"Shortcuts"))
      Shortcuts.Load(child);
  }
}

void TSetupScript::LoadSettings(const TZUTXMLNode& element) {
  for (int i = 0; i < element.Count(); ++i) {
    const TZUTXMLAttributes& attributes = element.Items(i)->Attributes();
    ProductSettings.Add(attributes.GetValue(u"name") + u"=" + attributes.GetValue(u"value"));
  }
}

std::u16string TSetupScript::GetSetting(std::u16string_view name) const {
  return ProductSettings.Values(name);
}
