// A named mutex: held from construction until the object (or the process) dies. Scoped to
// the root, released by the kernel, never stale.
#pragma once

#include <string>

namespace platform {

class SingleInstance {
  public:
    SingleInstance(const std::string& root, const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Another process holds the same name under the same root. A lock that could not be
    // made for any other reason does not count: the start-up goes on.
    bool AlreadyExists() const { return m_alreadyExists; }

  private:
    int m_fd = -1;
    bool m_alreadyExists = false;
};

}  // namespace platform
