// One batch of waiting rows as a single INSERT on the server: each column travels as one
// array parameter, so any number of rows is one statement, one round trip and one
// transaction. ON CONFLICT DO NOTHING (without a conflict target, which would need SELECT)
// skips the rows an earlier run committed before it could mark them. The arrays hold the rows
// oldest first; unnest in the select list walks them side by side in that order (in FROM it
// would first copy each array into a table of its own: a quarter slower).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printlog/ForwardState.h"

namespace printlog {

inline constexpr const char* kServerInsert =
    "INSERT INTO printdoc_net (machine, local_id, 用户名, 计算机名, 文件名, 打印时间, 打印页数, "
    "打印份数, 打印结果) "
    "SELECT $1::uuid, unnest($2::bigint[]), unnest($3::text[]), unnest($4::text[]), "
    "unnest($5::text[]), unnest($6::text[]), unnest($7::bigint[]), unnest($8::bigint[]), "
    "unnest($9::text[]) ON CONFLICT DO NOTHING";

// A PostgreSQL array literal of the values: every element quoted, nullopt as NULL.
std::string ArrayLiteral(const std::vector<std::optional<std::string>>& values);

// The nine parameters of kServerInsert for the rows of one machine.
std::vector<std::optional<std::string>> ServerInsertParams(const std::string& machine,
                                                           const std::vector<ForwardRow>& rows);

}  // namespace printlog
