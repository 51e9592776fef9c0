#include "platform/host/machine_log.h"
#include "support/temp_machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::host;

TEST(MachineLog, FieldsSurviveTabsLineBreaksAndBackslashes) {
  TempMachine machine;
  std::vector<std::u16string> fields = {u"Setup", u"Line 1\r\nLine\t2", u"C:\\Path\\", u"",
                                        u"Ünïcødé"};
  ::setenv("SETUP_HOST_ELEVATED", "1", 1);
  ASSERT_TRUE(AppendMachineLog(MachineLogKind::MessageBox, fields));
  ::unsetenv("SETUP_HOST_ELEVATED");
  std::vector<MachineLogRecord> records;
  std::string error;
  ASSERT_TRUE(ReadMachineLog(MachineLogKind::MessageBox, records, error)) << error;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].fields, fields);
  EXPECT_EQ(records[0].pid, ::getpid());
  EXPECT_TRUE(records[0].elevated);
  ASSERT_TRUE(ReadMachineLog(MachineLogKind::Shell, records, error));
  EXPECT_TRUE(records.empty());

  std::u16string field;
  EXPECT_FALSE(UnescapeLogField("bad\\x", field));
  FILE* f = std::fopen(MachineLogPath(MachineLogKind::Shell).c_str(), "w");
  std::fputs("not a record\n", f);
  std::fclose(f);
  EXPECT_FALSE(ReadMachineLog(MachineLogKind::Shell, records, error));
  EXPECT_NE(error.find("shell.log:1:"), std::string::npos);
}

TEST(MachineLog, ProcessesAppendingAtOnceLoseNoRecord) {
  TempMachine machine;
  const int children = 4, each = 200;
  std::vector<pid_t> pids;
  for (int c = 0; c < children; ++c) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::u16string payload(300, u'x');
      for (int i = 0; i < each; ++i)
        if (!AppendMachineLog(MachineLogKind::Process, {u"child", payload}))
          ::_exit(1);
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<MachineLogRecord> records;
  std::string error;
  ASSERT_TRUE(ReadMachineLog(MachineLogKind::Process, records, error)) << error;
  EXPECT_EQ(records.size(), static_cast<size_t>(children * each));
  for (const auto& r : records)
    ASSERT_EQ(r.fields.size(), 2u);
}
