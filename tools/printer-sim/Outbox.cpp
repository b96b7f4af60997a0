/*
 * Keeps deliveries sorted by due time and sends them in Flush. A due UDP delivery, or one without
 * blocks, goes out whole at once. A due USB delivery moves into the single m_usb slot, and
 * AdvanceUsb writes its blocks one per call, once the monitor has drained the pipe or kUsbBound
 * has passed. Wait tells the caller when to call Flush again.
 */
#include "printer-sim/Outbox.h"

#include <algorithm>

namespace printersim {

void Outbox::Add(Delivery delivery) {
    if (delivery.blocks.empty() && !delivery.dieAfter) return;
    // upper_bound places the new delivery after every delivery with the same due time, so equal
    // times keep their order of arrival.
    const auto later = std::upper_bound(
        m_pending.begin(), m_pending.end(), delivery.due,
        [](Clock::time_point due, const Delivery& other) { return due < other.due; });
    m_pending.insert(later, std::move(delivery));
}

void Outbox::Flush(Clock::time_point now) {
    AdvanceUsb(now);
    // A due USB delivery that arrives while another USB answer is being written stays pending, but
    // due UDP deliveries behind it are still sent.
    for (auto it = m_pending.begin(); it != m_pending.end() && it->due <= now;) {
        if (!it->usb || it->blocks.empty()) {
            for (const std::string& block : it->blocks) m_channels.sendUdp(it->peer, block);
            const bool die = it->dieAfter;
            it = m_pending.erase(it);
            if (die) {
                m_channels.die();
                return;
            }
        } else if (!m_usb) {
            m_usb = std::move(*it);
            m_usbNext = 0;
            m_usbLast = now;
            it = m_pending.erase(it);
            AdvanceUsb(now);
        } else {
            ++it;  // waits until the answer being written is complete
        }
    }
}

void Outbox::AdvanceUsb(Clock::time_point now) {
    if (!m_usb) return;
    const bool bounded = now - m_usbLast >= kUsbBound;
    // The first block goes out at once; each later block waits until the pipe is drained or
    // kUsbBound has passed since the last write.
    if (m_usbNext > 0 && !bounded && !m_channels.usbDrained()) return;
    if (m_channels.writeUsb(m_usb->blocks[m_usbNext])) {
        m_usbLast = now;
        if (++m_usbNext == m_usb->blocks.size()) {
            const bool die = m_usb->dieAfter;
            m_usb.reset();
            if (die) m_channels.die();
        }
    } else if (bounded) {
        // Dropping the answer here also drops its dieAfter, so the printer does not die.
        m_usb.reset();  // nobody reads the pipe: give the answer up
    }
}

std::optional<std::chrono::milliseconds> Outbox::Wait(Clock::time_point now) const {
    // While a USB answer is in progress the caller polls every kUsbTick, because progress depends
    // on the monitor reading the pipe.
    if (m_usb) return kUsbTick;
    if (m_pending.empty()) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_pending.front().due - now);
    return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace printersim
