/*
 * Exercises ProfileStore, which reads and writes keys in INI files on disk with Windows profile
 * rules. Reads fall back to defaults and are cut to a buffer size. A write keeps every untouched
 * byte, or is refused and leaves the file as it was. Files with a UTF-16 byte-order mark are read
 * through code page 936 and written back in UTF-16. The last tests fork processes that write at
 * once or are killed mid-write, and check that the file stays whole and keeps every key. Each test
 * gets a fresh folder and store from the fixture, and each child uses its own store.
 */
#include "platform/ProfileStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace {

using platform::ProfileStore;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Members are initialised in declaration order, so dir exists before file is built from it.
class ProfileStoreTest : public testing::Test {
  protected:
    TempDir dir;
    ProfileStore store;
    std::string file = dir / "test.ini";
};

// A null default reads as an empty string. An empty path behaves like a missing file.
TEST_F(ProfileStoreTest, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(store.ReadString(file, "S", "k", "dflt", 260), "dflt");
    EXPECT_EQ(store.ReadInt(file, "S", "k", 7), 7);
    WriteFile(file, "[S]\r\na=1\r\n");
    EXPECT_EQ(store.ReadString(file, "T", "a", "d", 260), "d");
    EXPECT_EQ(store.ReadString(file, "S", "k", nullptr, 260), "");
    EXPECT_EQ(store.ReadInt(file, "S", "k", -3), -3);
    EXPECT_EQ(store.ReadString("", "S", "a", "d", 260), "d");  // an unresolved path
}

// A default loses its trailing blanks but keeps its leading ones. The size counts a terminator, so
// a size of 3 holds two characters and NONE becomes NO.
TEST_F(ProfileStoreTest, DefaultsLoseTrailingSpacesAndAreCut) {
    EXPECT_EQ(store.ReadString(file, "S", "k", "d  ", 260), "d");
    EXPECT_EQ(store.ReadString(file, "S", "k", "  d", 260), "  d");
    EXPECT_EQ(store.ReadString(file, "S", "k", "", 260), "");
    EXPECT_EQ(store.ReadString(file, "S", "k", "NONE", 3), "NO");
}

// The size counts a terminating byte. 5 fits all four characters, 4 keeps three, 1 keeps none, and
// 40 bytes in 32 give 31.
TEST_F(ProfileStoreTest, ValuesAreCutToTheBuffer) {
    WriteFile(file, "[S]\r\nk=val1\r\n");
    EXPECT_EQ(store.ReadString(file, "S", "k", "", 5), "val1");
    EXPECT_EQ(store.ReadString(file, "S", "k", "", 4), "val");
    EXPECT_EQ(store.ReadString(file, "S", "k", "", 1), "");
    WriteFile(file, "[S]\r\nzPort=" + std::string(40, 'P') + "\r\n");
    EXPECT_EQ(store.ReadString(file, "S", "zPort", "NONE", 32), std::string(31, 'P'));
}

// Empty and blank values give the default. Quotes are stripped, and the blanks left inside them
// still parse to 7. Non-blank text without digits gives 0, not the default.
TEST_F(ProfileStoreTest, EmptyOrBlankIntegerGivesTheDefault) {
    WriteFile(file, "[S]\r\na=\r\nb=  \r\nc=\" 7 \"\r\nd=abc\r\n");
    EXPECT_EQ(store.ReadInt(file, "S", "a", 9), 9);
    EXPECT_EQ(store.ReadInt(file, "S", "b", 9), 9);
    EXPECT_EQ(store.ReadInt(file, "S", "c", 9), 7);
    EXPECT_EQ(store.ReadInt(file, "S", "d", 9), 0);
}

// The new file holds exactly one header and one key line, with no leading blank line.
TEST_F(ProfileStoreTest, WriteIntoAMissingFileCreatesExactlyOneSection) {
    ASSERT_TRUE(store.WriteString(file, "S", "k", "v"));
    EXPECT_EQ(ReadFile(file), "[S]\r\nk=v\r\n");
}

// Parent folders are not created, so the missing folder stays missing. An empty path fails as
// well.
TEST_F(ProfileStoreTest, WriteIntoAMissingFolderFailsAndCreatesNothing) {
    const std::string missing = dir / "no/such/folder/x.ini";
    EXPECT_FALSE(store.WriteString(missing, "S", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    EXPECT_FALSE(store.WriteString("", "S", "k", "v"));
}

// Comments, blank lines, and CRLF, LF and CR line ends all survive. The lowercase section and
// uppercase key still match [S] and k, and only the value bytes change.
TEST_F(ProfileStoreTest, WriteKeepsEveryOtherByte) {
    const std::string before =
        "; header comment\r\n\r\n[A]\nx = 1 \n\n[S]\r\nk=old\r\n; trailing\r\n\r\n[Z]\rz=1\r";
    WriteFile(file, before);
    ASSERT_TRUE(store.WriteString(file, "s", "K", "new"));
    EXPECT_EQ(
        ReadFile(file),
        "; header comment\r\n\r\n[A]\nx = 1 \n\n[S]\r\nk=new\r\n; trailing\r\n\r\n[Z]\rz=1\r");
}

TEST_F(ProfileStoreTest, ReadOnlyFileRefusesTheWriteAndStaysAsItWas) {
    WriteFile(file, "[S]\r\nk=1\r\n");
    ::chmod(file.c_str(), 0444);
    EXPECT_FALSE(store.WriteString(file, "S", "k", "2"));
    EXPECT_EQ(ReadFile(file), "[S]\r\nk=1\r\n");
}

// Anything that would end a line or break INI syntax is rejected before the file is touched: CR or
// LF in any part, '=' in a key, or ']' in a section name.
TEST_F(ProfileStoreTest, LineBreaksInNamesOrValuesAreRefused) {
    WriteFile(file, "[S]\r\nk=1\r\n");
    EXPECT_FALSE(store.WriteString(file, "S", "k", "2\r\n[X]"));
    EXPECT_FALSE(store.WriteString(file, "S\n", "k", "2"));
    EXPECT_FALSE(store.WriteString(file, "S", "k=j", "2"));
    EXPECT_FALSE(store.WriteString(file, "S]", "k", "2"));
    EXPECT_EQ(ReadFile(file), "[S]\r\nk=1\r\n");
}

// The link stays a link. The new text lands in the target, which keeps its 0640 mode.
TEST_F(ProfileStoreTest, WriteKeepsPermissionsAndFollowsSymbolicLinks) {
    const std::string real = dir / "real.ini";
    WriteFile(real, "[S]\r\nk=1\r\n");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, file);
    ASSERT_TRUE(store.WriteString(file, "S", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(ReadFile(real), "[S]\r\nk=2\r\n");
    struct stat st {};
    ::stat(real.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// After two writes the folder holds only the INI file, so no scratch file is left behind.
TEST_F(ProfileStoreTest, WriteLeavesNoTemporaryFileBehind) {
    ASSERT_TRUE(store.WriteString(file, "S", "k", "1"));
    ASSERT_TRUE(store.WriteString(file, "S", "k", "2"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// st is zeroed first, so a failed stat yields 0.
ino_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// A change of a single byte goes into the existing file and keeps its inode. 10023 to 10001
// changes two digits, and that write gives a new inode, meaning the file was replaced.
TEST_F(ProfileStoreTest, AOneByteChangeIsWrittenInPlaceAndEveryOtherChangeReplacesTheFile) {
    WriteFile(file, "[DRVMSG]\r\nSTMreaddata=0\r\nmsgCode=10023\r\n");
    const ino_t original = Inode(file);
    ASSERT_TRUE(store.WriteString(file, "DRVMSG", "STMreaddata", "1"));
    EXPECT_EQ(ReadFile(file), "[DRVMSG]\r\nSTMreaddata=1\r\nmsgCode=10023\r\n");
    EXPECT_EQ(Inode(file), original);
    ASSERT_TRUE(store.WriteString(file, "DRVMSG", "msgCode", "10001"));  // two bytes differ
    EXPECT_EQ(ReadFile(file), "[DRVMSG]\r\nSTMreaddata=1\r\nmsgCode=10001\r\n");
    EXPECT_NE(Inode(file), original);
}

// The byte-order mark selects UTF-16. The value comes back in code page 936, and the new key is
// appended as UTF-16 units after the last key.
TEST_F(ProfileStoreTest, Utf16FileIsReadAndWrittenBackAsUtf16) {
    // "[S]\r\nk=中\r\n" in UTF-16LE with its byte-order mark
    const std::string utf16 = Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x2D\x4E\r\0\n\0");
    WriteFile(file, utf16);
    EXPECT_EQ(store.ReadString(file, "S", "k", "", 260), "\xD6\xD0");  // 中 in code page 936
    ASSERT_TRUE(store.WriteString(file, "S", "j", "1"));
    EXPECT_EQ(ReadFile(file), utf16 + Bytes("j\0=\0"
                                            "1\0\r\0\n\0"));
}

// UTF-16LE text of an ASCII string, for building files.
std::string Wide(std::string_view ascii) {
    // Each ASCII byte is followed by a zero high byte, giving one little-endian unit.
    std::string out;
    for (const char c : ascii) out += std::string{c, '\0'};
    return out;
}

// A UTF-16 file reads through code page 936 as Windows converts it, and a write converts
// only the lines it touches: every other line keeps its units, even where code page 936
// has no character for them.
TEST_F(ProfileStoreTest, Utf16FileKeepsTheUnitsOfLinesAWriteDoesNotTouch) {
    const std::string bom = "\xFF\xFE";
    const std::string korean = "\x5C\xD5";         // U+D55C, not in code page 936
    const std::string emoji = Bytes("\x3D\xD8\x00\xDE");  // U+1F600, a surrogate pair
    const std::string lone = Bytes("\x00\xD8");  // a lone surrogate
    const std::string euro = "\xAC\x20";
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // Units that code page 936 cannot hold, a lone surrogate and an unterminated last line are all
    // copied through unchanged. Only the line that is written is converted from 936, so 0x80 lands
    // as the euro unit.
    const Case cases[] = {
        {"other lines keep what 936 lacks",
         bom + Wide("[S]\r\nk=") + korean + emoji + Wide("\r\nj=1\r\n"), "S", "j", "2",
         bom + Wide("[S]\r\nk=") + korean + emoji + Wide("\r\nj=2\r\n")},
        {"a bad unit stays where it is", bom + Wide("[S]\r\nbad=") + lone + Wide("\r\n[T]\r\n"),
         "T", "n", "1", bom + Wide("[S]\r\nbad=") + lone + Wide("\r\n[T]\r\nn=1\r\n")},
        {"an unterminated last line keeps its units", bom + Wide("[S]\r\nk=") + korean, "T", "n",
         "1", bom + Wide("[S]\r\nk=") + korean + Wide("\r\n[T]\r\nn=1\r\n")},
        {"the euro sign is 0x80", bom + Wide("[S]\r\n"), "S", "p", "\x80",
         bom + Wide("[S]\r\np=") + euro + Wide("\r\n")},
    };
    for (const Case& c : cases) {
        WriteFile(file, c.before);
        ASSERT_TRUE(store.WriteString(file, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ReadFile(file), c.after) << c.name;
    }
    // Reads convert with loss: the lone surrogate and the Korean character each read as '?', and
    // the euro reads as 0x80.
    WriteFile(file, bom + Wide("[S]\r\nbad=a") + lone + Wide("b\r\neuro=") + euro + Wide("\r\nk=") +
                        korean + Wide("\r\nok=1\r\n"));
    EXPECT_EQ(store.ReadString(file, "S", "bad", "", 260), "a?b");
    EXPECT_EQ(store.ReadString(file, "S", "euro", "", 260), "\x80");
    EXPECT_EQ(store.ReadString(file, "S", "k", "", 260), "?");
    EXPECT_EQ(store.ReadInt(file, "S", "ok", 0), 1);
}

// A trailing odd byte still lets reads work, but a write is refused and the file is left as it
// was.
TEST_F(ProfileStoreTest, Utf16FileCutInAUnitIsReadButNotWritten) {
    const std::string before = "\xFF\xFE" + Wide("[S]\r\nk=1\r\n") + "x";
    WriteFile(file, before);
    EXPECT_EQ(store.ReadInt(file, "S", "k", 0), 1);
    EXPECT_FALSE(store.WriteString(file, "S", "k", "2"));
    EXPECT_EQ(ReadFile(file), before);
}

// Each bad file is read first, and neither read may fail. The write must then keep the old text as
// an exact prefix and add a new section that reads back.
TEST_F(ProfileStoreTest, BadFilesGiveDefinedResultsAndKeepWhatAWriteDoesNotTouch) {
    std::string garbage;
    // 131 is odd, so (i*131+7)%256 runs through all 256 byte values in every 256 steps. The 4096
    // bytes hold each value 16 times.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    const std::string tenMegabytes = std::string(10 * 1024 * 1024, 'x') + "\n[S]\nk=1\n";
    const std::string cases[] = {
        garbage,
        tenMegabytes,
        Bytes("[S]\r\nno equals here\r\n[T\r\n\0\0\0\r\nk=\0v\r\n"),
        "\xEF\xBB\xBF[S]\r\nk=1\r\n",
        "[S]\nk=1\r\nj=2\rz=3",
    };
    for (const std::string& before : cases) {
        WriteFile(file, before);
        (void)store.ReadString(file, "S", "k", "d", 260);
        (void)store.ReadInt(file, "T", "k", 1);
        ASSERT_TRUE(store.WriteString(file, "NEW", "key", "value"));
        const std::string after = ReadFile(file);
        EXPECT_EQ(after.substr(0, before.size()), before);
        EXPECT_EQ(store.ReadString(file, "NEW", "key", "", 260), "value");
    }
}

// Two processes each write 1,000 keys of their own into one file; none may be lost.
TEST_F(ProfileStoreTest, ConcurrentWritersLoseNoKey) {
    // Each child writes its own 1000 keys into the one file. Every key must read back its index
    // afterwards. That holds only if one writer's read and replace are never interleaved with the
    // other's.
    WriteFile(file, "[Shared]\r\nkeep=1\r\n");
    constexpr int kKeys = 1000;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ProfileStore own;
            bool ok = true;
            for (int i = 0; i < kKeys; ++i) {
                ok &= own.WriteString(file, "Shared",
                                      "p" + std::to_string(c) + "_" + std::to_string(i),
                                      std::to_string(i));
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kKeys; ++i) {
            // The -1 default marks a key that went missing.
            ASSERT_EQ(store.ReadInt(file, "Shared",
                                    "p" + std::to_string(c) + "_" + std::to_string(i), -1),
                      i)
                << "writer " << c << " key " << i;
        }
    }
    EXPECT_EQ(store.ReadInt(file, "Shared", "keep", 0), 1);
}

// A writer killed at any moment leaves the old or the new file, never a part of one.
TEST_F(ProfileStoreTest, WriterKilledMidWriteLeavesAWholeFile) {
    // The 512 KiB value makes each rewrite long. The kill comes 700 µs later in each round, from
    // 300 µs up, so some rounds land during a write.
    const std::string bulk(512 * 1024, 'b');
    for (int round = 0; round < 12; ++round) {
        WriteFile(file, "[S]\r\nbulk=" + bulk + "\r\nk=old\r\n");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProfileStore own;
            // The child writes until it is killed, switching between two values so that each write
            // changes the file.
            for (int i = 0;; ++i) own.WriteString(file, "S", "k", i % 2 ? "new1" : "new2");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300 + round * 700));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // A whole file has k equal to one of its three values and the bulk value intact, and it
        // ends with the k line and its CRLF, so no tail is cut off.
        const std::string after = ReadFile(file);
        const std::string k = store.ReadString(file, "S", "k", "", 260);
        EXPECT_TRUE(k == "old" || k == "new1" || k == "new2") << k;
        EXPECT_EQ(store.ReadString(file, "S", "bulk", "", 1 << 20), bulk);
        EXPECT_TRUE(after.ends_with("k=" + k + "\r\n"));
    }
}

}  // namespace
