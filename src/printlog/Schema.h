// The print log's table as the install step makes it: the text of schema.sql, built in.
#pragma once

#include <string_view>

namespace printlog {

inline constexpr const char* kTable = "PRINTDOC_NET";
inline constexpr int kColumns = 7;

std::string_view SchemaSql();

}  // namespace printlog
