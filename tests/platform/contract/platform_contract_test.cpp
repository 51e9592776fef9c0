// The platform interface's behaviour that both backends share: share modes, registry views,
// shell links, messages across threads, synchronised calls, processes, MD5.
#include "contract_fixture.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/md5.h"
#include "platform/messaging.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;

namespace {

class PlatformContract : public ::testing::Test {
protected:
  // A fresh folder below the system's temporary folder.
  std::u16string Scratch() {
    std::u16string name;
    if (!GetTempFileName(GetTempPath(), u"kct", 0, name) || !DeleteFile(name) ||
        !CreateDirectory(name))
      throw std::runtime_error("no scratch folder");
    return name + u"\\";
  }
  ContractSystem system_;
};

TEST_F(PlatformContract, ShareModesDecideWhichOpensSucceed) {
  std::u16string file = Scratch() + u"held.bin";
  FileHandle writer = CreateFile(file, GenericWrite, FileShareRead, CreationDisposition::CreateNew);
  ASSERT_NE(writer, InvalidFileHandle);
  // Reading is shared; a second writer and a delete are not.
  FileHandle reader = CreateFile(file, GenericRead, FileShareRead | FileShareWrite,
                                 CreationDisposition::OpenExisting);
  EXPECT_NE(reader, InvalidFileHandle);
  EXPECT_EQ(CreateFile(file, GenericWrite, FileShareRead | FileShareWrite,
                       CreationDisposition::OpenExisting),
            InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_EQ(CreateFile(file, GenericWrite, FileShareRead, CreationDisposition::CreateNew),
            InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorFileExists);
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_TRUE(DeleteFile(file));
}

TEST_F(PlatformContract, ThirtyTwoBitKeysOfHklmSoftwareLiveBelowWow6432Node) {
  RegKeyHolder key;
  ASSERT_EQ(RegCreateKeyEx(HKeyLocalMachine, u"Software\\KovaContract", KeyAllAccess, key.Ref()),
            ErrorSuccess);
  ASSERT_EQ(RegWriteDword(key.Get(), u"Value", 17), ErrorSuccess);

  RegKeyHolder seen;
  ASSERT_EQ(RegOpenKeyEx(HKeyLocalMachine, u"Software\\Wow6432Node\\KovaContract",
                         KeyRead | KeyWow64_64Key, seen.Ref()),
            ErrorSuccess);
  uint32_t value = 0;
  EXPECT_EQ(RegReadDword(seen.Get(), u"Value", value), ErrorSuccess);
  EXPECT_EQ(value, 17u);
  RegKeyHolder absent;
  EXPECT_EQ(RegOpenKeyEx(HKeyLocalMachine, u"Software\\KovaContract", KeyRead | KeyWow64_64Key,
                         absent.Ref()),
            ErrorFileNotFound);
  EXPECT_EQ(RegDeleteTree(HKeyLocalMachine, u"Software\\KovaContract"), ErrorSuccess);
}

TEST_F(PlatformContract, ShellLinksKeepTheirTargetAndOtherFilesAreNoLinks) {
  std::u16string folder = Scratch();
  std::u16string target = u"C:\\Windows\\notepad.exe";
  ASSERT_TRUE(SaveShellLink(folder + u"Notes.lnk", target)) << GetLastError();
  std::u16string read;
  ASSERT_TRUE(LoadShellLinkTarget(folder + u"Notes.lnk", read)) << GetLastError();
  EXPECT_EQ(read, target);

  FileHandle text =
      CreateFile(folder + u"plain.txt", GenericWrite, 0, CreationDisposition::CreateNew);
  uint32_t written = 0;
  WriteFile(text, "not a link", 10, written);
  CloseHandle(text);
  EXPECT_FALSE(LoadShellLinkTarget(folder + u"plain.txt", read));
  EXPECT_EQ(GetLastError(), ErrorBadFormat);
  EXPECT_FALSE(LoadShellLinkTarget(folder + u"missing.lnk", read));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
}

TEST_F(PlatformContract, SendsFromAnotherThreadRunOnTheOwnerAndCarryExceptionsBack) {
  WindowHandle window = CreateWindow(
      u"KovaContractWindow", WindowKind::MessageOnly,
      [](WindowHandle self, uint32_t message, WParam wParam, LParam lParam) -> LResult {
        if (message != WmUser)
          return DefWindowProc(self, message, wParam, lParam);
        if (wParam)
          throw std::runtime_error("refused");
        return IsMainThread() ? 1 : 2;
      });
  ASSERT_NE(window, 0u);
  LResult result = 0;
  std::string caught;
  bool synchronisedOnMain = false;
  Thread worker([&] {
    result = SendMessage(window, WmUser, 0, 0);
    try {
      SendMessage(window, WmUser, 1, 0);
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    Synchronize([&] { synchronisedOnMain = IsMainThread(); });
  });
  Waitable* objects[] = {&worker};
  EXPECT_EQ(MsgWaitForObjects(objects, 30000), WaitObject0);
  worker.Join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caught, "refused");
  EXPECT_TRUE(synchronisedOnMain);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(SendMessage(window, WmUser, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ErrorInvalidWindowHandle);
}

TEST_F(PlatformContract, AnAutoResetEventWakesOneWait) {
  Event event(false, true);
  Waitable* objects[] = {&event};
  EXPECT_EQ(WaitForObjects(objects, 0), WaitObject0);
  EXPECT_EQ(WaitForObjects(objects, 0), WaitTimeout);
}

TEST_F(PlatformContract, TheOwnProcessIsFoundByItsId) {
  std::u16string image;
  ASSERT_TRUE(QueryProcessImageName(GetCurrentProcessId(), image)) << GetLastError();
  EXPECT_EQ(image, GetModuleFileName());
}

TEST_F(PlatformContract, Md5OfKnownInputs) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {std::string(100000, 'a'), "1af6d6f2f682f76f80e606aeaaee1680"},
  };
  Md5 md5;
  for (const auto& c : cases) {
    md5.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Md5Hex(md5.Finish()), c.digest) << c.input.size();
  }
}

} // namespace
