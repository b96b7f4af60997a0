// Section PRINT as field values: decoding and the 259-character cut.
#include <gtest/gtest.h>

#include "LogRoot.h"
#include "platform/ProfileStore.h"
#include "printlog/PrintJob.h"

namespace {

using printlog::CutToCharacters;
using printlog::ReadPrintJob;

// The limit counts characters, not bytes. A multi-byte character is either kept whole or dropped,
// so "😀x" cut to 1 keeps the whole emoji. A limit of 0 gives "", and an empty text stays empty.
TEST(CutToCharacters, CountsCharactersNotBytes) {
    struct Case {
        std::string_view text;
        std::size_t limit;
        std::string_view cut;
    };
    const Case cases[] = {
        {"abc", 2, "ab"},  {"abc", 3, "abc"},  {"abc", 0, ""}, {"", 5, ""},
        {"文档", 1, "文"}, {"a文b", 2, "a文"}, {"😀x", 1, "😀"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutToCharacters(c.text, c.limit), c.cut) << c.text << " to " << c.limit;
    }
}

TEST(ReadPrintJob, NamesTheSevenFieldsInTheOrderTheyAreSet) {
    const printlogtest::LogRoot root;
    // The lower- and upper-case section and key names show that matching ignores case. Values come
    // back as text: PageNum=-1 stays "-1", and Copies=0x1A is read as hexadecimal, giving "26".
    root.WriteSmd(
        "[print]\r\nusername=u\r\nCOMPUTERNAME=c\r\nstrDocmentName=d\r\n"
        "strPrintTime=t\r\nPageNum=-1\r\nCopies=0x1A\r\nPrintResult=r\r\n");
    // The job is a list of (column name, value) pairs in the order of the seven columns.
    const printlog::PrintJob job = ReadPrintJob(platform::ProfileStore(), root.Smd());
    const printlog::PrintJob expected = {{"用户名", "u"},   {"计算机名", "c"},  {"文件名", "d"},
                                         {"打印时间", "t"}, {"打印页数", "-1"}, {"打印份数", "26"},
                                         {"打印结果", "r"}};
    EXPECT_EQ(job, expected);
}

TEST(ReadPrintJob, DecodesTextsToUtf8AndCutsThemAfterDecoding) {
    struct Case {
        const char* name;
        std::string file;
        std::string userName;
    };
    const std::string a258(258, 'a');
    const Case cases[] = {
        {"code page 936", "[PRINT]\r\nUserName=\xD5\xC5\xC8\xFD\r\n", "张三"},
        {"UTF-16LE with a byte-order mark",
         testsupport::Bytes("\xFF\xFE[\0P\0R\0I\0N\0T\0]\0\r\0\n\0U\0s\0e\0r\0N\0a\0m\0e\0=\0"
                            "\x20\x5F\x09\x4E\r\0\n\0"),
         "张三"},
        {"a byte that is not code page 936",
         "[PRINT]\r\nUserName=a\xFF"
         "b\r\n",
         "a\uFFFD"
         "b"},
        // A byte cut at 259 would split the first "文"; a character cut keeps it whole.
        {"cut inside a double-byte character",
         "[PRINT]\r\nUserName=" + a258 + "\xCE\xC4\xB5\xB5\r\n", a258 + "文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const printlogtest::LogRoot root;
        root.WriteSmd(c.file);
        // The first pair of the job holds the user name.
        EXPECT_EQ(ReadPrintJob(platform::ProfileStore(), root.Smd()).at(0).second, c.userName);
    }
}

}  // namespace
