/*
 * Turns section PRINT of the SMD file into one print-log row. Each key in the table is read
 * through ProfileStore; text values are decoded from code page 936 and then cut to a number of
 * characters. Numbers become decimal text. CutToCharacters counts UTF-8 lead bytes, so a cut never
 * splits a character.
 */
#include "printlog/PrintJob.h"

#include <array>

#include "platform/CodePage.h"
#include "platform/ProfileStore.h"

namespace printlog {
namespace {

struct JobKey {
    std::string_view key;
    std::string_view field;
    bool number;
};

// Key, print-log field and kind, in the order the fields are set; number marks the page count and
// the copies.
constexpr std::array<JobKey, 7> kJobKeys{{
    {"UserName", "用户名", false},
    {"ComputerName", "计算机名", false},
    {"strDocmentName", "文件名", false},
    {"strPrintTime", "打印时间", false},
    {"PageNum", "打印页数", true},
    {"Copies", "打印份数", true},
    {"PrintResult", "打印结果", false},
}};

constexpr std::string_view kSection = "PRINT";

}  // namespace

PrintJob ReadPrintJob(const platform::ProfileStore& profiles, const std::string& smdFile) {
    PrintJob job;
    job.reserve(kJobKeys.size());
    for (const JobKey& k : kJobKeys) {
        if (k.number) {
            // ReadInt's default 0 makes a missing number key give "0".
            job.emplace_back(k.field,
                             std::to_string(profiles.ReadInt(smdFile, kSection, k.key, 0)));
        } else {
            // Cut after decoding: the limit counts characters, not code page 936 bytes.
            const std::string text = platform::Cp936ToUtf8(profiles.ReadString(
                smdFile, kSection, k.key, "", platform::ProfileStore::kUnlimited));
            job.emplace_back(k.field, std::string(CutToCharacters(text, kMaxTextCharacters)));
        }
    }
    return job;
}

// Cuts before the lead byte of character limit+1. Example: "ab中" with limit 2: at byte 2 the count
// is already 2, so "ab" is returned. A limit of 0 gives "" for any non-empty text.
std::string_view CutToCharacters(std::string_view utf8, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Every byte that is not a continuation byte starts a character.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (characters == limit) return utf8.substr(0, i);
            ++characters;
        }
    }
    // At most limit characters: the whole text.
    return utf8;
}

}  // namespace printlog
