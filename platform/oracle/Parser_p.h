// Recursive-descent parser for the Oracle statements the translator accepts:
// queries (with set operators, inline views, analytic functions, (+) marks),
// INSERT, UPDATE, DELETE, anonymous blocks of procedure calls and SET ROLE.
// Anything else fails with DbError naming the construct.
#pragma once

#include "platform/oracle/Ast_p.h"

#include <QString>

namespace platform::oracle::detail {

// Nesting deeper than this (parentheses, sub-queries, operator chains) is
// refused, so that parsing, writing and freeing the tree stay within a small
// stack whatever the input.
constexpr int kMaxDepth = 160;

ast::Statement parse(const QString &sql);

} // namespace platform::oracle::detail
