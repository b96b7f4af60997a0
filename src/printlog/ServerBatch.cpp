/*
 * Builds the parameters of the server insert column by column: the machine identifier, then an
 * array literal of local ids, then one array literal for each of the seven value columns. Arrays
 * in the same row order let the server combine element i of each column back into row i.
 */
#include "printlog/ServerBatch.h"

namespace printlog {

std::string ArrayLiteral(const std::vector<std::optional<std::string>>& values) {
    std::string literal = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) literal += ',';
        if (!values[i]) {
            literal += "NULL";
            continue;
        }
        literal += '"';
        for (const char c : *values[i]) {
            if (c == '"' || c == '\\') literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    return literal + '}';
}

std::vector<std::optional<std::string>> ServerInsertParams(const std::string& machine,
                                                           const std::vector<ForwardRow>& rows) {
    // The identifier is sent as plain text, not as an array.
    std::vector<std::optional<std::string>> params{machine};
    // Reused for every column; its size is always the row count.
    std::vector<std::optional<std::string>> column(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) column[r] = std::to_string(rows[r].localId);
    params.push_back(ArrayLiteral(column));
    // One array per value, in ForwardRow order, making 9 parameters in all.
    for (std::size_t c = 0; c < ForwardRow().values.size(); ++c) {
        for (std::size_t r = 0; r < rows.size(); ++r) column[r] = rows[r].values[c];
        params.push_back(ArrayLiteral(column));
    }
    return params;
}

}  // namespace printlog
