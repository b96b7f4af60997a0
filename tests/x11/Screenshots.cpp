/*
 * Takes numbered screenshots of one test's desktop into a folder named after the running test,
 * which the constructor empties and creates again. Take runs the screenshot tool with the
 * session's environment, then reads the file back as RGB32.
 */
#include "x11/Screenshots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace x11 {

Screenshots::Screenshots(const XSession& x) : m_x(x) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    m_folder = std::string(KMX_X11_ARTIFACTS) + "/" +
               (test ? std::string(test->test_suite_name()) + "." + test->name() : "other");
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
}

QImage Screenshots::Take(const std::string& state) {
    // A state taken again in a row (a check that polls) keeps one file.
    if (state != m_last) ++m_taken;
    m_last = state;
    char number[8];
    // This gives, for example, "03-" for the third distinct state, so the files sort in the order
    // they were taken.
    std::snprintf(number, sizeof number, "%02d-", m_taken);
    const std::string path = m_folder + "/" + number + state + ".png";
    const e2e::Result r = e2e::RunProgram(KMX_SCREENSHOT, {path}, m_x.Env(), 30);
    QImage image(QString::fromStdString(path));
    if (r.exitCode != 0 || image.isNull()) {
        ADD_FAILURE() << "no screenshot " << path << ": " << r.err;
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace x11
