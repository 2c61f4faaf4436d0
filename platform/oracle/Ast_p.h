// Syntax tree of the Oracle statements the translator understands. Built by
// the parser, read by the SQLite writer; nodes own their children.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform::oracle::ast {

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

enum class ExprKind {
    Null,
    Number, // text: the literal as written
    String, // text: the value (never empty: '' is parsed as Null)
    DateLiteral, // text: 'YYYY-MM-DD HH:MM:SS'
    Param, // text: the token as written (":NAME", ":1", "?")
    Column, // parts: the dotted name, normalised; outerMark for (+)
    Star, // parts: qualifier (may be empty) of "*" or "T.*"
    Negate, // args[0]
    Not, // args[0]
    And, // args: two or more
    Or, // args: two or more
    Compare, // text: = <> < <= > >= ; args[0], args[1]
    Arith, // text: + - * / ; args[0], args[1]
    Concat, // args: two or more operands of ||
    Function, // text: normalised name parts joined by '.', args; distinct, starArg, over
    Case, // args: [operand] WHEN THEN ... [ELSE]; hasOperand, hasElse
    Subquery, // query
    Exists, // query
    InList, // args[0] IN (args[1..]); negated
    InQuery, // args[0] IN (query); negated
    Between, // args[0] BETWEEN args[1] AND args[2]; negated
    Like, // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    IsNull, // args[0] IS [NOT] NULL; negated
    Row, // (a, b, ...)
    Pseudo, // text: USER or SYSDATE
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
    enum Nulls { Default, First, Last } nulls = Default;
};

struct FrameBound
{
    enum Kind { UnboundedPreceding, Preceding, CurrentRow, Following, UnboundedFollowing } kind = CurrentRow;
    ExprPtr offset;
};

struct Window
{
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frameUnits; // empty, "ROWS" or "RANGE"
    bool frameBetween = false;
    FrameBound frameStart, frameEnd;
};

struct Expr
{
    ExprKind kind = ExprKind::Null;
    qsizetype pos = 0; // offset in the statement text, for error texts
    int depth = 1; // height of the tree below, bounded by the parser
    QString text;
    QStringList parts;
    std::vector<ExprPtr> args;
    QueryPtr query;
    std::unique_ptr<Window> over;
    bool outerMark = false;
    bool negated = false;
    bool distinct = false;
    bool starArg = false;
    bool hasOperand = false;
    bool hasElse = false;
    // Function: a library function the parser chose for a special form
    // (TRIM ... FROM, EXTRACT, CAST); text is the library name.
    bool internal = false;
    // Oracle's name for an unaliased select-list expression: its text in
    // capitals without blanks, quoted parts and strings as written.
    QString sourceName;
};

struct SelectItem
{
    ExprPtr expr;
    QString alias; // empty: none given
};

struct FromItem
{
    enum Kind { Table, Subquery, Dual } kind = Table;
    enum Join { Comma, Inner, Left, Right, Full, Cross } join = Comma;
    bool natural = false;
    QString schema; // normalised; empty when none
    QString table;
    QString alias; // empty: none given
    QueryPtr query;
    ExprPtr on;
    QStringList usingColumns;
    qsizetype pos = 0;
};

struct Select
{
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    qsizetype pos = 0;
};

struct QueryTerm
{
    std::unique_ptr<Select> select; // exactly one of select and nested is set
    QueryPtr nested; // a parenthesised query as a member of a compound
};

struct CommonTable
{
    QString name;
    QStringList columns;
    QueryPtr query;
};

struct Query
{
    std::vector<CommonTable> with;
    std::vector<QueryTerm> terms;
    std::vector<QString> setOps; // between terms: "UNION ALL", "UNION", "INTERSECT", "EXCEPT"
    std::vector<OrderItem> orderBy;
    ExprPtr offset; // OFFSET n ROWS
    ExprPtr fetch; // FETCH FIRST n ROWS ONLY
    int depth = 1;
};

struct TableRef
{
    QString schema;
    QString table;
    QString alias;
};

struct Assignment
{
    QString column;
    ExprPtr value;
};

struct Statement
{
    enum Kind { Query, Insert, Update, Delete, Block, SetRole } kind = Query;
    QueryPtr query; // Query; Insert ... SELECT
    TableRef target; // Insert, Update, Delete
    QStringList columns; // Insert
    std::vector<ExprPtr> values; // Insert ... VALUES
    std::vector<Assignment> assignments; // Update
    ExprPtr where; // Update, Delete
    std::vector<ExprPtr> calls; // Block: Function or Null expressions
    QString role; // SetRole
    QString password; // SetRole; never logged
    bool hasPassword = false;
};

} // namespace platform::oracle::ast
