// The small stand-ins: folders, attributes, single instance, command line, code page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/CodePage.h"
#include "platform/CommandLine.h"
#include "platform/FileAttributes.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"
#include "support/TempDir.h"

namespace {

using testsupport::Bytes;

using testsupport::TempDir;

// Each usual Windows folder is mapped to a path below the root, and the root's trailing slash does
// not double up. After these calls the driver folder exists on disk.
TEST(Folders, LayTheWindowsFoldersUnderTheRoot) {
    TempDir dir;
    const platform::Folders folders(dir.path() + "/");
    EXPECT_EQ(folders.ProgramFiles(), dir / "Program Files");
    EXPECT_EQ(folders.ProgramData(), dir / "ProgramData");
    EXPECT_EQ(folders.Windows(), dir / "windows");
    EXPECT_EQ(folders.PrinterDriver(), dir / "windows/system32/spool/drivers/x64");
    EXPECT_EQ(folders.WinIni(), dir / "windows/win.ini");
    EXPECT_TRUE(std::filesystem::is_directory(folders.PrinterDriver()));
}

// When the root is a plain file, so no folder below it can be made, or when the root is empty,
// each accessor returns an empty string instead of a path.
TEST(Folders, AFolderThatCannotBeMadeIsEmpty) {
    TempDir dir;
    testsupport::WriteFile(dir / "file", "x");
    const platform::Folders underFile(dir / "file");
    EXPECT_EQ(underFile.ProgramFiles(), "");
    EXPECT_EQ(underFile.WinIni(), "");
    const platform::Folders none("");
    EXPECT_EQ(none.Windows(), "");
}

// Lookup order: the program's own root variable first, then XDG_DATA_HOME with a lowercase program
// folder, then HOME with .local/share. Each variable is unset before the next check so that the
// lower one is reached.
TEST(Folders, RootComesFromTheEnvironment) {
    ::setenv("KMX4410RS_ROOT", "/some/root", 1);
    EXPECT_EQ(platform::Folders::RootFromEnvironment(), "/some/root");
    ::unsetenv("KMX4410RS_ROOT");
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(platform::Folders::RootFromEnvironment(), "/xdg/kmx4410rs");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(platform::Folders::RootFromEnvironment(), "/home/u/.local/share/kmx4410rs");
}

// A 0444 file ends up as 0644. For a missing path the call returns false and creates nothing.
TEST(FileAttributes, NormalMakesAReadOnlyFileWritable) {
    TempDir dir;
    const std::string file = dir / "f";
    testsupport::WriteFile(file, "x");
    ::chmod(file.c_str(), 0444);
    EXPECT_TRUE(platform::SetAttributesNormal(file));
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_FALSE(platform::SetAttributesNormal(dir / "missing"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Holding is per pair of root and name. A second object for the same pair sees the first. A
// different name or root does not. Destroying the holder frees the pair.
TEST(SingleInstance, OneHolderPerNameAndRoot) {
    TempDir a;
    TempDir b;
    auto first = std::make_unique<platform::SingleInstance>(a.path(), "KMX4410RS_PSM.EXE");
    EXPECT_FALSE(first->AlreadyExists());
    EXPECT_TRUE(platform::SingleInstance(a.path(), "KMX4410RS_PSM.EXE").AlreadyExists());
    EXPECT_FALSE(platform::SingleInstance(a.path(), "KMX4410RS_PSM_NET.EXE").AlreadyExists());
    EXPECT_FALSE(platform::SingleInstance(b.path(), "KMX4410RS_PSM.EXE").AlreadyExists());
    first.reset();
    EXPECT_FALSE(platform::SingleInstance(a.path(), "KMX4410RS_PSM.EXE").AlreadyExists());
}

// The child takes the hold, writes one byte to the pipe and then waits forever. The parent's read
// makes it check only once the hold exists. SIGKILL runs no destructor, so after the kill a new
// object must still find the pair free. Whatever marks the hold must end with the process.
TEST(SingleInstance, AKilledHolderLeavesNothingStale) {
    TempDir root;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        platform::SingleInstance held(root.path(), "X");
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_TRUE(platform::SingleInstance(root.path(), "X").AlreadyExists());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(platform::SingleInstance(root.path(), "X").AlreadyExists());
    ::close(ready[0]);
    ::close(ready[1]);
}

// Arguments are joined with one blank each and no quoting. An empty last argument still adds its
// blank, and a single argument is returned as it is.
TEST(CommandLine, JoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"/opt/Path With Blanks/KMX4410RS_PSM", "ini"};
    EXPECT_EQ(platform::JoinCommandLine(2, argv), "/opt/Path With Blanks/KMX4410RS_PSM ini");
    const char* trailing[] = {"prog", ""};
    EXPECT_EQ(platform::JoinCommandLine(2, trailing), "prog ");
    EXPECT_EQ(platform::JoinCommandLine(1, argv), argv[0]);
}

// Both directions are checked for each encoding. The UTF-16 form is little-endian with no
// byte-order mark, and plain ASCII passes through unchanged.
TEST(CodePage, ConvertsBetweenCp936Utf8AndUtf16) {
    const std::string cp936 = "\xD3\xC3\xBB\xA7";  // 用户
    const std::string utf8 = "\xE7\x94\xA8\xE6\x88\xB7";
    const std::string utf16 = Bytes("\x28\x75\x37\x62");
    EXPECT_EQ(platform::Cp936ToUtf8(cp936), utf8);
    EXPECT_EQ(platform::Utf8ToCp936(utf8), cp936);
    EXPECT_EQ(platform::Cp936ToUtf16Le(cp936), utf16);
    EXPECT_EQ(platform::Utf16LeToCp936(utf16), cp936);
    EXPECT_EQ(platform::Cp936ToUtf8("plain"), "plain");
}

// Code page 936 as Windows has it, with its default character: not GB18030.
TEST(CodePage, ConvertsAsWindowsCodePage936) {
    struct Case {
        const char* name;
        std::string utf16;
        std::string cp936;
    };
    // A character with no code page 936 form becomes one '?'. A surrogate pair counts as one
    // character. An odd last byte of the UTF-16 input is dropped.
    const Case toCp936[] = {
        {"euro sign is 0x80", Bytes("\xAC\x20"), "\x80"},
        {"Korean is not in 936", Bytes("a\0\x5C\xD5z\0"), "a?z"},
        {"emoji pair is one ?", Bytes("a\0\x3D\xD8\x00\xDEz\0"), "a?z"},
        {"lone surrogate costs itself", Bytes("a\0\x00\xD8z\0"), "a?z"},
        {"odd byte dropped", Bytes("a\0z"), "a"},
    };
    for (const Case& c : toCp936) EXPECT_EQ(platform::Utf16LeToCp936(c.utf16), c.cp936) << c.name;
    // Going back from code page 936, 0x80 gives the euro unit. The invalid byte 0xFF gives '?' in
    // UTF-16 but a replacement sequence in UTF-8.
    EXPECT_EQ(platform::Cp936ToUtf16Le("\x80"), Bytes("\xAC\x20"));
    EXPECT_EQ(platform::Cp936ToUtf16Le("a\xFFz"), Bytes("a\0?\0z\0"));
    EXPECT_EQ(platform::Cp936ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(platform::Cp936ToUtf8("a\xFF"
                                    "b"),
              "a\xEF\xBF\xBD"
              "b");                                                 // never fails
    EXPECT_EQ(platform::Utf8ToCp936("a\xF0\x9F\x98\x80z"), "a?z");  // one ? per character
}

// A broken character costs itself only: what follows it and cannot be a trail byte stays.
TEST(CodePage, KeepsWhatFollowsABrokenCharacter) {
    // CR is not a trail byte, so only the lead byte \xBF is replaced, and the CR LF and code
    // survive.
    EXPECT_EQ(platform::Cp936ToUtf8("\xBF\r\nCode: 44113"), "\xEF\xBF\xBD\r\nCode: 44113");
    // Unlike CutCp936, conversion does not pair a lead byte with a digit or 0x7F. Each \x81 is
    // replaced alone, and the '1' and \x7F that follow are kept.
    EXPECT_EQ(platform::Cp936ToUtf8("\x81"
                                    "1\x81\x7F"),
              "\xEF\xBF\xBD"
              "1\xEF\xBF\xBD\x7F");
    // A blank cannot be a trail byte, so \xFE turns into '?' and the blank survives as its own
    // unit.
    EXPECT_EQ(platform::Cp936ToUtf16Le("a\xFE "), Bytes("a\0?\0 \0"));
    // A pair in the trail range that names no character is one character.
    EXPECT_EQ(platform::Cp936ToUtf16Le("\xA2\xA0z"), Bytes("?\0z\0"));
}

}  // namespace
