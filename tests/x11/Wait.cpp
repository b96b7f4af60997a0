/*
 * Polling waits that keep Qt events served, when an application object exists, between rounds
 * roughly 30 ms apart. WaitUntil returns as soon as the condition holds, and Pause simply lets the
 * time pass.
 */
#include "x11/Wait.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace x11 {
namespace {

using Clock = std::chrono::steady_clock;

void ServeEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // The condition is tested before the deadline, so seconds of 0 still gives it one try.
        if (condition()) return true;
        if (Clock::now() > deadline) return false;
        ServeEvents();
    }
}

void Pause(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) ServeEvents();
}

}  // namespace x11
