#include "ZUT/Base/command_line.h"
#include "ZUT/Base/strings.h"
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

std::u16string Dump(std::u16string_view text) {
  TZUTCommandLineProcessor processor;
  processor.Parse(text);
  return processor.Dump();
}

std::string Utf8(std::u16string_view text) {
  return platform::Utf16ToUtf8(text);
}

struct Case {
  const char16_t* text;
  const char16_t* expected;
};

void ExpectEach(std::u16string (*function)(std::u16string_view),
                std::initializer_list<Case> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(function(c.text), c.expected) << "text: " << Utf8(c.text);
}

TEST(CommandLine, SwitchesAndTheirValues) {
  ExpectEach(
      Dump,
      {
          {u"/AUTO=\"C:\\KOVA Test\\\" /SILENT /NOBACKUP",
           u"AUTO=<C:\\KOVA Test\\> SILENT= NOBACKUP="},
          // After a blank the whole folder is the value; after "=" it ends at the first blank.
          {u"/AUTO C:\\Program Files\\KOVA", u"AUTO=<C:\\Program Files\\KOVA>"},
          {u"/AUTO=C:\\Program Files\\KOVA", u"AUTO=<C:\\Program> =<Files\\KOVA>"},
          {u"/A=x;y;;z", u"A=<x><y><z>"},
          {u"/A=;x", u"A=<x>"},
          {u"/A=a/b-c=d", u"A=<a/b-c=d>"}, // after "=", "/", "-" and "=" are text
          {u"/A= /B", u"A= B="},
          {u"/A:b /c", u"A:b= c="}, // ":" separates nothing
          {u"/A\tB", u"A\tB="},
          {u"/A=x /A=y", u"A=<x> A=<y>"},
          {u"", u""},
      });
}

TEST(CommandLine, FreeTextAndWhereMinusStartsASwitch) {
  ExpectEach(Dump, {
                       {u"-x", u"x="},
                       {u"foo -x", u"=<foo -x>"}, // free text pending: the minus sign is text
                       {u"foo  -x", u"=<foo  -x>"},
                       {u"foo /x", u"=<foo> x="}, // a slash always starts a switch
                       {u"/A foo -x", u"A=<foo> x="},
                       {u"/A=x -y", u"A=<x> y="},
                       {u"/A=x foo", u"A=<x> =<foo>"},
                       {u"foo /A=x;y \"z\"", u"=<foo> A=<x><y> =<z>"},
                       {u"/A foo bar  baz ", u"A=<foo bar  baz>"},
                       {u"foo\r\nbar", u"=<foo><bar>"},
                       // "/" or "-" without a name stays text.
                       {u"/ x", u"=</ x>"},
                       {u"//x", u"=<//x>"},
                       {u"/A - x", u"A=<- x>"},
                   });
}

TEST(CommandLine, QuotesAndDrives) {
  ExpectEach(Dump,
             {
                 {u"/A=\"  C:\\x y\\  \" /B", u"A=<C:\\x y\\> B="},
                 {u"/A=\"\" /B", u"A= B="},
                 {u"/PATH=\"C:\\KOVA\\\" /AUTO", u"PATH=<C:\\KOVA\\> AUTO="},
                 {u"/A foo \"bar baz\" qux", u"A=<foo><bar baz><qux>"},
                 {u"/A=x\"y\"", u"A=<x\"y\">"}, // a quote inside a word is text
                 {u"\"C:\\KOVA Test\\\"", u"=<C:\\KOVA Test\\>"},
                 // Lone quotes: text in free text, dropped after "=".
                 {u"foo \" bar", u"=<foo \" bar>"},
                 {u"/A \"", u"A=<\">"},
                 {u"/A=\"x y", u"A=<x> =<y>"},
                 {u"\"", u"=<\">"},
                 // A word that starts with a drive starts a new value of the same switch.
                 {u"/A C:\\x D:\\y z", u"A=<C:\\x><D:\\y z>"},
                 {u"/A foo \\\\srv\\share\\d x", u"A=<foo><\\\\srv\\share\\d x>"},
                 {u"/A foo \\\\srv \\\\\\x", u"A=<foo \\\\srv \\\\\\x>"}, // no share: not a drive
                 {u"/A=C:\\x;D:\\y", u"A=<C:\\x><D:\\y>"},
             });
}

TEST(CommandLine, LeadingBlanksDoNotCountAsPendingText) {
  // Blanks alone are not free text, so a minus sign after them still starts a switch.
  EXPECT_EQ(Dump(u"   -x foo"), u"x=<foo>");
  EXPECT_EQ(Dump(u"  \t -x"), u"x=");
}

TEST(CommandLine, SwitchValueTakesTheFirstMatchOfEqualName) {
  struct ValueCase {
    const char16_t* text;
    const char16_t* name;
    bool found;
    const char16_t* value;
  } cases[] = {
      {u"/auto=\"C:\\x\\\"", u"AUTO", true, u"C:\\x\\"},
      {u"/AUTOX", u"AUTO", false, u""},
      {u"/AUTO", u"AUTOX", false, u""},
      {u"/AUTO", u"AUTO", true, u""},
      {u"/A=x;y;z /B", u"a", true, u"x;y;z"},
      {u"/A=1 /A=2", u"A", true, u"1"},
      {u"/пуск=1", u"ПУСК", true, u"1"},
      {u"foo", u"foo", false, u""},
  };
  for (const auto& c : cases) {
    std::u16string value = u"stale";
    EXPECT_EQ(GetSwitchValue(c.text, c.name, value), c.found) << Utf8(c.text);
    EXPECT_EQ(value, c.value) << Utf8(c.text);
    EXPECT_EQ(HasSwitch(c.text, c.name), c.found) << Utf8(c.text);
  }
}

TEST(CommandLine, RestOfTheCommandLineDropsTheProgram) {
  ExpectEach(GetCommandLineRest,
             {
                 {u"\"C:\\Program Files\\KOVA\\setup.exe\" /AUTO /SILENT", u"/AUTO /SILENT"},
                 {u"C:\\setup.exe /AUTO=\"C:\\x y\\\"", u"/AUTO=\"C:\\x y\\\""},
                 {u" 'C:\\a b\\setup.exe'   /AUTO  \r\n", u"/AUTO"},
                 {u"C:\\Bob's\\setup.exe /AUTO", u"/AUTO"},
                 {u"\"C:\\setup.exe\"/AUTO", u"/AUTO"},
                 {u"  setup.exe  ", u""},
                 {u"setup.exe", u""},
                 {u"", u""},
                 // A quote without a partner is the program's whole name.
                 {u"\"C:\\setup.exe /AUTO", u"C:\\setup.exe /AUTO"},
             });
}

TEST(CommandLine, RelaunchCommandLinesPutTheNewSwitchFirst) {
  const std::u16string restart =
      BuildRestartCommandLine(u"C:\\Program Files\\KOVA\\", u"/PATH=\"D:\\old\\\" /AUTO");
  EXPECT_EQ(restart, u"/PATH=\"C:\\Program Files\\KOVA\\\" /PATH=\"D:\\old\\\" /AUTO");
  std::u16string value;
  EXPECT_TRUE(GetSwitchValue(restart, u"PATH", value));
  EXPECT_EQ(value, u"C:\\Program Files\\KOVA\\");
  EXPECT_TRUE(HasSwitch(restart, u"AUTO"));

  EXPECT_TRUE(GetSwitchValue(BuildRestartCommandLine(u"C:\\KOVA\\", u""), u"PATH", value));
  EXPECT_EQ(value, u"C:\\KOVA\\");

  for (intptr_t handle : {intptr_t{-123456}, intptr_t{0}, intptr_t{0x7FFFFFFF}}) {
    const std::u16string elevated = BuildElevatedCommandLine(handle, u"/SKIPUAC=5 /AUTO C:\\x");
    EXPECT_TRUE(GetSwitchValue(elevated, u"SKIPUAC", value));
    EXPECT_EQ(value, zut::FromAscii(std::to_string(handle)));
    EXPECT_TRUE(GetSwitchValue(elevated, u"AUTO", value));
    EXPECT_EQ(value, u"C:\\x");
  }
  EXPECT_EQ(BuildElevatedCommandLine(-5, u"/AUTO"), u"/SKIPUAC=-5 /AUTO");
}

TEST(CommandLine, AFolderWithADoubleQuoteCannotBeQuoted) {
  // Quoted, it would end early and the new process would read another folder.
  EXPECT_THROW(BuildRestartCommandLine(u"Z:\\tmp\\a\"b\\", u"/AUTO"), EZUTCommandLineError);
}

TEST(CommandLine, MillionCharacterLinesParse) {
  const size_t n = 1000000;
  std::u16string value;
  EXPECT_TRUE(GetSwitchValue(u"/A=" + std::u16string(n, u'x'), u"A", value));
  EXPECT_EQ(value.size(), n);

  TZUTCommandLineProcessor processor;
  std::u16string many;
  for (size_t i = 0; i < n / 4; ++i)
    many += u"/a \"";
  processor.Parse(many);
  // Every quote pairs with the next one ("/a " between them is its text), save the last.
  EXPECT_EQ(processor.Commands.Count(), 1);

  processor.Parse(std::u16string(n, u'"'));
  EXPECT_EQ(processor.Commands.Count(), 0);

  processor.Parse(u"\"" + std::u16string(n, u'-'));
  ASSERT_EQ(processor.Commands.Count(), 1);
  EXPECT_EQ(processor.Commands[0].Strings(0).size(), n + 1);
}

} // namespace
