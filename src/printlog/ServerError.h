// The failure of one step against the print-log server (connecting, a statement) or a
// connection setting that is refused. Caught as DatabaseError is: the rows stay local.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace printlog {

class ServerError : public std::runtime_error {
  public:
    explicit ServerError(const std::string& what, std::string sqlState = {})
        : std::runtime_error(what), m_sqlState(std::move(sqlState)) {}

    // The server's five-character SQLSTATE; empty when the failure was the network's or ours.
    const std::string& SqlState() const { return m_sqlState; }

  private:
    std::string m_sqlState;
};

}  // namespace printlog
