// One batch of waiting rows as a single INSERT on the server: each column travels as one
// array parameter, so any number of rows is one statement, one round trip and one
// transaction. ON CONFLICT DO NOTHING (without a conflict target, which would need SELECT)
// skips the rows an earlier run committed before it could mark them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printlog/ForwardState.h"

namespace printlog {

inline constexpr const char* kServerInsert =
    "INSERT INTO printdoc_net (machine, local_id, 用户名, 计算机名, 文件名, 打印时间, 打印页数, "
    "打印份数, 打印结果) "
    "SELECT $1::uuid, r.* FROM unnest($2::bigint[], $3::text[], $4::text[], $5::text[], "
    "$6::text[], $7::bigint[], $8::bigint[], $9::text[]) AS r(local_id, u, c, d, t, p, n, s) "
    "ORDER BY r.local_id ON CONFLICT DO NOTHING";

// A PostgreSQL array literal of the values: every element quoted, nullopt as NULL.
std::string ArrayLiteral(const std::vector<std::optional<std::string>>& values);

// The nine parameters of kServerInsert for the rows of one machine.
std::vector<std::optional<std::string>> ServerInsertParams(const std::string& machine,
                                                           const std::vector<ForwardRow>& rows);

}  // namespace printlog
