// The diagnostic trace: one JSON object per line, appended to the file that KMX4410RS_TRACE
// names. Off (and free) when the variable is not set.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class Trace {
  public:
    // A field value: text is quoted and escaped, a number or a flag is written bare.
    struct Field {
        Field(std::string_view name, std::string_view text) : name(name), text(text) {}
        Field(std::string_view name, const char* text) : name(name), text(text) {}
        Field(std::string_view name, const std::string& text) : name(name), text(text) {}
        Field(std::string_view name, long long number)
            : name(name), text(std::to_string(number)), bare(true) {}
        Field(std::string_view name, int number) : Field(name, static_cast<long long>(number)) {}
        Field(std::string_view name, bool flag)
            : name(name), text(flag ? "true" : "false"), bare(true) {}
        std::string_view name;
        std::string text;
        bool bare = false;
    };

    Trace() = default;
    explicit Trace(const std::string& path);
    static Trace FromEnvironment();
    ~Trace();
    Trace(Trace&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Trace& operator=(Trace&& other) noexcept;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool Enabled() const { return m_fd >= 0; }
    // Writes {"event":event, fields...} as one line.
    void Event(std::string_view event, std::initializer_list<Field> fields) const;
    // Writes an event whose remaining fields are already JSON ("\"codes\":[1,2]").
    void EventRaw(std::string_view event, std::string_view jsonFields) const;

    static std::string Quote(std::string_view text);

  private:
    int m_fd = -1;
};

}  // namespace platform
