/*
 * Appends diagnostic events as one-line JSON objects to a file; with no open descriptor every call
 * returns at once. Event quotes names and text values, writes numbers and flags bare, and passes
 * the joined fields to EventRaw, which adds the event name and writes the line in one call. A move
 * passes the descriptor on and leaves -1 behind, so only one object closes it.
 */
#include "platform/Trace.h"

#include "platform/CodePage.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

// An empty path or a failed open leaves the descriptor at -1, so the trace is off.
Trace::Trace(const std::string& path)
    : m_fd(path.empty() ? -1
                        : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}

// An unset variable gives the off trace.
Trace Trace::FromEnvironment() {
    const char* path = std::getenv("KMX4410RS_TRACE");
    return path ? Trace(std::string(path)) : Trace();
}

Trace::~Trace() {
    if (m_fd >= 0) ::close(m_fd);
}

Trace& Trace::operator=(Trace&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

std::string Trace::Quote(std::string_view raw) {
    // Values are code page 936 bytes; the trace is UTF-8 JSON.
    const bool ascii = std::all_of(raw.begin(), raw.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Only text with a byte of 0x80 or more is converted.
    const std::string text = ascii ? std::string(raw) : Cp936ToUtf8(raw);
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

void Trace::Event(std::string_view event, std::initializer_list<Field> fields) const {
    if (m_fd < 0) return;
    std::string json;
    for (const Field& f : fields) {
        if (!json.empty()) json += ',';
        json += Quote(f.name);
        json += ':';
        // With fields {"port", 3} and {"ok", true} the line is {"event":e,"port":3,"ok":true}.
        json += f.bare ? f.text : Quote(f.text);
    }
    EventRaw(event, json);
}

void Trace::EventRaw(std::string_view event, std::string_view jsonFields) const {
    if (m_fd < 0) return;
    std::string line = "{\"event\":" + Quote(event);
    if (!jsonFields.empty()) {
        line += ',';
        line += jsonFields;
    }
    line += "}\n";
    // One write per line: O_APPEND keeps concurrent writers' lines whole.
    const ssize_t ignored = ::write(m_fd, line.data(), line.size());
    (void)ignored;
}

}  // namespace platform
