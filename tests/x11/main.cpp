// The tests drive other processes' windows; this one needs Qt only for its event loop (the
// notification server on a test's private bus) and for reading screenshots.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
