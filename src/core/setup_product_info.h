// The product description: what the generic engine asks about the product it installs (name,
// versions, home page, default folders, the installed copy in the destination, the action
// and page classes of a run). The base answers from the setup script; a product unit derives
// its own class and registers it in ProductInfoClass.
//
// Used on the main thread; the worker only reads (the destination does not change while a
// run is in progress).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TSetupAction;
class TSetupPage;
class TSetupScript;

// Class references: a class's name and its constructor, so that lists of classes can be
// handed around and instantiated later.
struct TSetupActionClass {
  std::u16string_view Name;
  std::unique_ptr<TSetupAction> (*Create)();
};

struct TSetupPageClass {
  std::u16string_view Name;
  std::unique_ptr<TSetupPage> (*Create)();
};

using TSetupActionClassProc = std::function<void(const TSetupActionClass&)>;
using TSetupPageClassProc = std::function<void(const TSetupPageClass&)>;

class TSetupProductInfo {
public:
  TSetupProductInfo() = default;
  virtual ~TSetupProductInfo() = default;
  TSetupProductInfo(const TSetupProductInfo&) = delete;
  TSetupProductInfo& operator=(const TSetupProductInfo&) = delete;

  // The Program Files folder + GetName + "\".
  virtual std::u16string GetDefaultPath();
  // The desktop (the temporary folder when the shell has none) + GetName + "\".
  virtual std::u16string GetDefaultPortablePath();
  virtual std::u16string GetHomePage();
  // Whether the copy installed in the destination can be updated by this setup.
  virtual bool CanUpdate() = 0;
  virtual bool IsInstalledPortable() = 0;
  // The installed copy's version number (major * 1000 + minor * 10 + a last digit), 0 when
  // there is none.
  virtual int32_t GetInstalledVersion() = 0;
  // The script's "ProductName"; raises EInstallerGeneralError when it is empty, as the
  // folders, the registration and "$NAME" cannot do without it.
  virtual std::u16string GetName();
  virtual std::u16string GetPublisher();
  virtual std::u16string GetVersion();
  // The script's "ProductVersionId" as an integer; 0 when missing or not a number.
  virtual int32_t GetVersionId();
  // GetVersion + ", " + the script's "BuildDate".
  virtual std::u16string GetVersionText();
  // Reads what is installed in the setup's destination folder; called whenever it changes.
  virtual void LoadInstalledInfo() = 0;
  // Calls proc once per action class of the run, in execution order.
  virtual void PopulateActions(const TSetupActionClassProc& proc) = 0;
  // Calls proc once per page class of the product's own wizard pages, in order.
  virtual void PopulatePages(const TSetupPageClassProc& proc) = 0;

  // The installed version as shown to users: 5302 is "5.30" (the last digit is not shown).
  std::u16string GetInstalledVersionText();
  std::u16string GetVersionNo();

protected:
  // The script of the running setup.
  static const TSetupScript& Script();
};

// The display form of a version number: thousands, a point, then two digits.
std::u16string VersionNumberText(int32_t version);

struct TSetupProductInfoClass {
  std::u16string_view Name;
  std::unique_ptr<TSetupProductInfo> (*Create)();
};

// The product description class of this program; empty until a product unit registers one.
extern const TSetupProductInfoClass* ProductInfoClass;
