// SQLite writer for parsed Oracle statements. Name resolution follows
// Oracle's scoping (innermost query block first); each query block rewrites
// its own (+) marks, so inline views and UNION ALL branches are independent.
// Output grows linearly with the input: no sub-expression is written twice.
#include "platform/oracle/Writer_p.h"

#include "platform/oracle/Errors_p.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <set>
#include <utility>

namespace platform::oracle::detail {

using namespace ast;

// Joins name parts with a double underscore, so ("S", "T") gives "S__T". A single part comes back
// unchanged. The same joining names tables, schema or package functions and procedures, so each is
// written one way everywhere.
QString flatten(const QStringList &parts)
{
    return parts.join(QStringLiteral("__"));
}

namespace {

    // Chooses which checks function() applies: only Aggregate allows DISTINCT, Analytic requires
    // an OVER clause, and Scalar rejects one.
    enum class FunctionKind { Scalar, Aggregate, Analytic };

    // One row of the built-in table. The argument bounds are inclusive and are checked against the
    // call's argument count before anything is written.
    struct FunctionInfo
    {
        // Points to a string literal, so it stays valid for the life of the static table. For
        // aggregates and analytic functions it is the Oracle name itself.
        const char *name; // as emitted
        int minArgs;
        int maxArgs;
        FunctionKind kind;
        // Only the analytic lambda sets this flag; scalar and aggregate rows keep false.
        bool needsOrder = false; // analytic functions whose window must be ordered
    };

    // Oracle's built-in functions that the embedded database answers: the scalar
    // ones through the ORA_* library, aggregates and analytic functions natively.
    // Any other unqualified function name is an error, as on Oracle.
    const QHash<QString, FunctionInfo> &functions()
    {
        // A function-local static built by a lambda. C++ runs its initialisation once, even when
        // several threads arrive at the same time, and it is only read afterwards.
        static const QHash<QString, FunctionInfo> table = [] {
            QHash<QString, FunctionInfo> t;
            // Keys are upper-case Oracle names, and the hash lookup is case-sensitive. A scalar
            // entry may emit a different name, as NVL emits COALESCE.
            auto scalar = [&t](const char *oracle, const char *emitted, int minArgs, int maxArgs) {
                t.insert(QLatin1String(oracle), FunctionInfo { emitted, minArgs, maxArgs, FunctionKind::Scalar });
            };
            scalar("SUBSTR", "ORA_SUBSTR", 2, 3);
            scalar("INSTR", "ORA_INSTR", 2, 4);
            scalar("LENGTH", "ORA_LENGTH", 1, 1);
            scalar("UPPER", "ORA_UPPER", 1, 1);
            scalar("LOWER", "ORA_LOWER", 1, 1);
            scalar("INITCAP", "ORA_INITCAP", 1, 1);
            scalar("LTRIM", "ORA_LTRIM", 1, 2);
            scalar("RTRIM", "ORA_RTRIM", 1, 2);
            scalar("LPAD", "ORA_LPAD", 2, 3);
            scalar("RPAD", "ORA_RPAD", 2, 3);
            scalar("REPLACE", "ORA_REPLACE", 2, 3);
            scalar("TRANSLATE", "ORA_TRANSLATE", 3, 3);
            scalar("CHR", "ORA_CHR", 1, 1);
            scalar("ASCII", "ORA_ASCII", 1, 1);
            scalar("CONCAT", "ORA_CONCAT", 2, 2);
            scalar("TO_CHAR", "ORA_TO_CHAR", 1, 2);
            scalar("TO_DATE", "ORA_TO_DATE", 1, 2);
            scalar("TO_NUMBER", "ORA_TO_NUMBER", 1, 2);
            scalar("TRUNC", "ORA_TRUNC", 1, 2);
            scalar("ROUND", "ORA_ROUND", 1, 2);
            scalar("MOD", "ORA_MOD", 2, 2);
            scalar("ABS", "ORA_ABS", 1, 1);
            scalar("SIGN", "ORA_SIGN", 1, 1);
            scalar("CEIL", "ORA_CEIL", 1, 1);
            scalar("FLOOR", "ORA_FLOOR", 1, 1);
            scalar("SQRT", "ORA_SQRT", 1, 1);
            scalar("POWER", "ORA_POWER", 2, 2);
            scalar("NVL", "COALESCE", 2, 2);
            scalar("NVL2", "ORA_NVL2", 3, 3);
            scalar("NULLIF", "NULLIF", 2, 2);
            // COALESCE, GREATEST and LEAST allow up to 255 arguments, which is the same upper
            // bound decode() enforces.
            scalar("COALESCE", "COALESCE", 2, 255);
            scalar("GREATEST", "ORA_GREATEST", 1, 255);
            scalar("LEAST", "ORA_LEAST", 1, 255);
            scalar("ADD_MONTHS", "ORA_ADD_MONTHS", 2, 2);
            scalar("LAST_DAY", "ORA_LAST_DAY", 1, 1);
            scalar("MONTHS_BETWEEN", "ORA_MONTHS_BETWEEN", 2, 2);
            auto aggregate = [&t](const char *name, int minArgs, int maxArgs) {
                t.insert(QLatin1String(name), FunctionInfo { name, minArgs, maxArgs, FunctionKind::Aggregate });
            };
            // Each aggregate takes exactly one argument. COUNT(*) passes this check because
            // function() counts the star as one argument.
            aggregate("COUNT", 1, 1);
            aggregate("SUM", 1, 1);
            aggregate("AVG", 1, 1);
            aggregate("MIN", 1, 1);
            aggregate("MAX", 1, 1);
            auto analytic = [&t](const char *name, int minArgs, int maxArgs, bool ordered) {
                t.insert(QLatin1String(name), FunctionInfo { name, minArgs, maxArgs, FunctionKind::Analytic, ordered });
            };
            // Rows flagged true (ROW_NUMBER through LEAD) fail with ORA-30485 when their OVER
            // clause has no ORDER BY. FIRST_VALUE, LAST_VALUE and NTH_VALUE do not.
            analytic("ROW_NUMBER", 0, 0, true);
            analytic("RANK", 0, 0, true);
            analytic("DENSE_RANK", 0, 0, true);
            analytic("PERCENT_RANK", 0, 0, true);
            analytic("CUME_DIST", 0, 0, true);
            analytic("NTILE", 1, 1, true);
            analytic("LAG", 1, 3, true);
            analytic("LEAD", 1, 3, true);
            analytic("FIRST_VALUE", 1, 1, false);
            analytic("LAST_VALUE", 1, 1, false);
            analytic("NTH_VALUE", 2, 2, false);
            return t;
        }();
        return table;
    }

    // Maps comparison operator text to its library function, for example "<=" to ORA_LE. Any text
    // not matched above, including ">=", yields ORA_GE, so callers pass only the six comparison
    // operators.
    const char *compareFunction(const QString &op)
    {
        if (op == QLatin1String("="))
            return "ORA_EQ";
        if (op == QLatin1String("<>"))
            return "ORA_NE";
        if (op == QLatin1String("<"))
            return "ORA_LT";
        if (op == QLatin1String("<="))
            return "ORA_LE";
        if (op == QLatin1String(">"))
            return "ORA_GT";
        return "ORA_GE";
    }

    // True only for a string literal. A text column or a text parameter does not count.
    bool isString(const Expr &e)
    {
        return e.kind == ExprKind::String;
    }

    // A string literal compared with anything but a string literal takes Oracle's
    // implicit conversion, which depends on the other side's type at run time.
    bool runtimeCompare(const Expr &a, const Expr &b)
    {
        // Examples: COL = '5' is true (one side is a literal); 'A' = 'B' is false (both are); X =
        // NULL is false; a row comparison is false. Only the true cases go through
        // compareFunction.
        return isString(a) != isString(b) && a.kind != ExprKind::Null && b.kind != ExprKind::Null
            && a.kind != ExprKind::Row && b.kind != ExprKind::Row;
    }

    bool runtimeIn(const Expr &e)
    {
        // A string-literal or row left side keeps the native IN. Otherwise a single string literal
        // among the values is enough: N IN (1, '2') goes to ORA_IN, while N IN (1, 2) stays
        // native.
        const Expr &x = *e.args[0];
        if (isString(x) || x.kind == ExprKind::Row)
            return false;
        return std::any_of(e.args.begin() + 1, e.args.end(), [](const ExprPtr &a) { return isString(*a); });
    }

    bool runtimeBetween(const Expr &e)
    {
        // Counts string literals among the operand and both bounds. One or two means mixed types
        // and uses ORA_BETWEEN; none or all three stays native. X BETWEEN 'A' AND 'M' has 2 and
        // goes to the library.
        const int strings
            = int(std::count_if(e.args.begin(), e.args.end(), [](const ExprPtr &a) { return isString(*a); }));
        return strings > 0 && strings < 3;
    }

    // True when the written form needs no parentheses as an operand.
    bool atomic(const Expr &e)
    {
        // Mirrors how expr() writes each kind. Forms written as a single library call need no
        // parentheses. Native infix forms, and any form expr() writes with a leading NOT, do need
        // them. LIKE is always ORA_LIKE, so only its negated form has NOT in front.
        switch (e.kind) {
        case ExprKind::Compare:
            return runtimeCompare(*e.args[0], *e.args[1]);
        case ExprKind::InList:
            return !e.negated && runtimeIn(e);
        case ExprKind::Between:
            return !e.negated && runtimeBetween(e);
        case ExprKind::Like:
            return !e.negated;
        case ExprKind::InQuery:
        case ExprKind::IsNull:
        case ExprKind::Not:
        case ExprKind::And:
        case ExprKind::Or:
            return false;
        // The remaining kinds are written as literals, names, calls, CASE ... END or forms that
        // carry their own parentheses, such as (-x) and (subquery).
        default:
            return true;
        }
    }

    // SQLite's default limit of arguments per function call.
    constexpr size_t kMaxLibraryArgs = 127;

    // Doubles embedded double quotes, so A"B becomes "A""B". Quoting keeps each name exactly as
    // written, so output names match case-sensitively.
    QString quoteIdent(const QString &name)
    {
        QString q = name;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }

    // Doubles embedded single quotes: O'Brien becomes 'O''Brien'. Used for string and date
    // literals and for the role and password of SET ROLE.
    QString quoteString(const QString &value)
    {
        QString q = value;
        q.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    }

    // One FROM item as column qualifiers see it. Its position in a Scope equals its position in
    // the FROM list.
    struct ScopeItem
    {
        // Empty when the item has neither alias nor table name. findItem never matches an empty
        // ref by a one-part qualifier.
        QString ref; // the name columns qualify with: alias, or table name
        QString schema;
        QString table;
        // Once an item has an alias, findItem's two-part check (schema.table) no longer matches
        // it; only the alias qualifies its columns.
        bool aliased = false;
    };
    using Scope = std::vector<ScopeItem>;

    // Builds one item per FROM entry in the same order. Scope indices therefore match s.from and
    // the captured item texts that outerJoins reorders. DUAL gets the table name "DUAL", so
    // DUAL.DUMMY resolves.
    Scope scopeOf(const std::vector<FromItem> &from)
    {
        Scope scope;
        for (const FromItem &f : from) {
            ScopeItem s;
            s.aliased = !f.alias.isEmpty();
            s.schema = f.schema;
            s.table = f.kind == FromItem::Dual ? QStringLiteral("DUAL") : f.table;
            s.ref = s.aliased ? f.alias : s.table;
            scope.push_back(s);
        }
        return scope;
    }

    // Index of the FROM item a column qualifier names, or -1.
    int findItem(const Scope &scope, const QStringList &qualifier)
    {
        // Scans left to right and returns the first match, so a repeated name resolves to the
        // earliest item. {"L"} matches alias or table L; {"S", "T"} matches only an unaliased S.T.
        // Qualifiers of three or more parts never match.
        for (size_t i = 0; i < scope.size(); ++i) {
            const ScopeItem &s = scope[i];
            if (qualifier.size() == 1 && !s.ref.isEmpty() && s.ref == qualifier[0])
                return int(i);
            if (qualifier.size() == 2 && !s.aliased && s.schema == qualifier[0] && s.table == qualifier[1])
                return int(i);
        }
        return -1;
    }

    // What a WHERE conjunct says about (+) marks.
    struct Conjunct
    {
        // Points into the statement tree, which must outlive the Conjunct list built from it.
        const Expr *expr = nullptr;
        // A set, so repeated marks on one table count once. More than one entry later fails with
        // ORA-01468.
        std::set<int> marked; // FROM items with marked columns
        // Only qualified columns that resolve in this block count. Unqualified columns add no join
        // dependency.
        std::set<int> referenced; // FROM items with unmarked columns
        // The first marked column seen. Its presence marks the conjunct for an ON clause, and its
        // position is used to report the conjunct's errors.
        const Expr *firstMark = nullptr;
        const Expr *badMark = nullptr; // a mark inside OR or IN
        // Set by scalar sub-queries, EXISTS and IN (sub-query). A marked conjunct with this set
        // fails with ORA-01799.
        bool hasSubquery = false;
    };

    // Appends SQLite text to m_out while walking the tree. It keeps a stack of FROM scopes so
    // dotted names resolve innermost first. statement() returns all accumulated output, so write()
    // builds a fresh Writer for each statement.
    class Writer
    {
    public:
        // Keeps only a reference to the source text, so the text must outlive the Writer; write()
        // guarantees this by holding both in one call.
        explicit Writer(const QString &sql)
            : m_sql(sql)
        { }

        // Each statement kind writes directly into m_out and returns the whole text. Errors leave
        // through fail() and never reach the return.
        QString statement(const Statement &st)
        {
            switch (st.kind) {
            case Statement::Query:
                query(*st.query, false);
                break;
            case Statement::Insert:
                insert(st);
                break;
            case Statement::Update:
                update(st);
                break;
            case Statement::Delete:
                remove(st);
                break;
            case Statement::Block:
                block(st);
                break;
            case Statement::SetRole:
                // SET ROLE becomes a select of one library call. Without a password the second
                // argument is SQL NULL, not an empty string.
                m_out += QStringLiteral("SELECT ORA_SET_ROLE(%1, %2)")
                             .arg(quoteString(st.role),
                                 st.hasPassword ? quoteString(st.password) : QStringLiteral("NULL"));
                break;
            }
            return m_out;
        }

    private:
        // Pushes a scope for the lifetime of a block. The pop runs even when fail() unwinds, so
        // m_scopes stays balanced.
        class ScopeGuard
        {
        public:
            ScopeGuard(std::vector<const Scope *> &stack, const Scope *scope)
                : m_stack(stack)
            {
                // Stores a pointer to a caller's local Scope. Each guard is declared after its
                // Scope, so it is destroyed and popped first.
                m_stack.push_back(scope);
            }
            ~ScopeGuard() { m_stack.pop_back(); }
            ScopeGuard(const ScopeGuard &) = delete;
            ScopeGuard &operator=(const ScopeGuard &) = delete;

        private:
            std::vector<const Scope *> &m_stack;
        };

        // Runs f with m_out emptied and returns only what f wrote, then restores the earlier
        // output. select() uses it to render FROM items before deciding their order.
        template <typename F> QString capture(F f)
        {
            QString saved = std::exchange(m_out, QString());
            f();
            // The exchange hands back f's text and puts the saved output back in one step.
            return std::exchange(m_out, std::move(saved));
        }

        // pos is an offset into m_sql. failAt is declared noreturn here, so callers need no return
        // after it.
        [[noreturn]] void fail(qsizetype pos, const QString &message) { failAt(m_sql, pos, message); }

        // ---- statements ---------------------------------------------------------

        QString tableName(const TableRef &t) const
        {
            // A schema-qualified table becomes one flattened, quoted name: S.T gives "S__T".
            return quoteIdent(t.schema.isEmpty() ? t.table : flatten({ t.schema, t.table }));
        }

        // Without an explicit alias, a schema-qualified target is aliased by its table name, so
        // T.COL keeps resolving after flattening. For example, UPDATE S.T gives UPDATE "S__T" AS
        // "T".
        QString targetAlias(const TableRef &t) const
        {
            if (!t.alias.isEmpty())
                return QStringLiteral(" AS ") + quoteIdent(t.alias);
            if (!t.schema.isEmpty())
                return QStringLiteral(" AS ") + quoteIdent(t.table);
            return {};
        }

        // A one-item scope so the SET values and WHERE resolve columns qualified by the alias, the
        // table, or, when unaliased, schema.table.
        Scope targetScope(const TableRef &t) const
        {
            ScopeItem s;
            s.aliased = !t.alias.isEmpty();
            s.schema = t.schema;
            s.table = t.table;
            s.ref = s.aliased ? t.alias : t.table;
            return Scope { s };
        }

        // No scope is pushed for INSERT, so a dotted name in VALUES resolves to nothing in scope
        // and columnIsCall treats it as a call.
        void insert(const Statement &st)
        {
            m_out += QStringLiteral("INSERT INTO ") + tableName(st.target);
            if (!st.columns.isEmpty()) {
                m_out += QStringLiteral(" (");
                for (qsizetype i = 0; i < st.columns.size(); ++i) {
                    if (i)
                        m_out += QStringLiteral(", ");
                    m_out += quoteIdent(st.columns[i]);
                }
                m_out += QLatin1Char(')');
            }
            // INSERT ... SELECT writes the query bare, without parentheses, as SQLite's INSERT
            // syntax expects.
            if (st.query) {
                m_out += QLatin1Char(' ');
                query(*st.query, false);
                return;
            }
            m_out += QStringLiteral(" VALUES (");
            list(st.values);
            m_out += QLatin1Char(')');
        }

        void update(const Statement &st)
        {
            // The scope is pushed before SET is written, so both the assigned values and the WHERE
            // resolve against the target.
            const Scope scope = targetScope(st.target);
            ScopeGuard guard(m_scopes, &scope);
            m_out
                += QStringLiteral("UPDATE ") + tableName(st.target) + targetAlias(st.target) + QStringLiteral(" SET ");
            for (size_t i = 0; i < st.assignments.size(); ++i) {
                if (i)
                    m_out += QStringLiteral(", ");
                // Assigned columns are written unqualified, as SQLite's SET requires.
                m_out += quoteIdent(st.assignments[i].column) + QStringLiteral(" = ");
                expr(*st.assignments[i].value);
            }
            if (st.where) {
                m_out += QStringLiteral(" WHERE ");
                expr(*st.where);
            }
        }

        void remove(const Statement &st)
        {
            const Scope scope = targetScope(st.target);
            ScopeGuard guard(m_scopes, &scope);
            m_out += QStringLiteral("DELETE FROM ") + tableName(st.target) + targetAlias(st.target);
            if (st.where) {
                m_out += QStringLiteral(" WHERE ");
                expr(*st.where);
            }
        }

        // BEGIN p1(...); p2; END;  ->  SELECT P1(...), P2()   (a procedure is a
        // function returning NULL; result columns run left to right).
        void block(const Statement &st)
        {
            // Every entry of the block becomes one result column of a single SELECT.
            m_out += QStringLiteral("SELECT ");
            for (size_t i = 0; i < st.calls.size(); ++i) {
                if (i)
                    m_out += QStringLiteral(", ");
                const Expr &c = *st.calls[i];
                // A NULL entry is written as a NULL column, so the SELECT keeps one column per
                // entry.
                if (c.kind == ExprKind::Null) {
                    m_out += QStringLiteral("NULL");
                    continue;
                }
                // A one-part name is rejected. Two or more parts are flattened, so PKG.PROC(1)
                // becomes PKG__PROC(1).
                if (c.parts.size() < 2)
                    fail(c.pos,
                        unimplemented(
                            QStringLiteral("calls of procedures without their schema or package (%1)").arg(c.text)));
                call(flatten(c.parts), c);
            }
        }

        // ---- queries ------------------------------------------------------------

        void query(const Query &q, bool inlineView)
        {
            // Each common table is written recursively as a top-level query, with its optional
            // column list quoted.
            if (!q.with.empty()) {
                m_out += QStringLiteral("WITH ");
                for (size_t i = 0; i < q.with.size(); ++i) {
                    const CommonTable &ct = q.with[i];
                    if (i)
                        m_out += QStringLiteral(", ");
                    m_out += quoteIdent(ct.name);
                    if (!ct.columns.isEmpty()) {
                        QStringList cols;
                        for (const QString &c : ct.columns)
                            cols.append(quoteIdent(c));
                        m_out += QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
                    }
                    m_out += QStringLiteral(" AS (");
                    query(*ct.query, false);
                    m_out += QLatin1Char(')');
                }
                m_out += QLatin1Char(' ');
            }
            // When the query is exactly one plain SELECT, its ORDER BY is handed to select() and
            // written inside it. Otherwise it is written once after the whole compound.
            const bool single = q.terms.size() == 1 && q.terms[0].select;
            for (size_t i = 0; i < q.terms.size(); ++i) {
                if (i)
                    m_out += QLatin1Char(' ') + q.setOps[i - 1] + QLatin1Char(' ');
                const QueryTerm &t = q.terms[i];
                if (t.select) {
                    select(*t.select, single ? &q.orderBy : nullptr);
                } else {
                    // SQLite takes no parentheses around the members of a compound.
                    m_out += QStringLiteral("SELECT * FROM (");
                    // A parenthesised member is wrapped as a sub-select and written as an inline
                    // view, so its own ORDER BY is protected by the LIMIT -1 at the end of
                    // query().
                    query(*t.nested, true);
                    m_out += QLatin1Char(')');
                }
            }
            if (!single && !q.orderBy.empty())
                orderBy(q.orderBy);
            // FETCH FIRST n becomes LIMIT n. operand() parenthesises any non-atomic count.
            if (q.fetch) {
                m_out += QStringLiteral(" LIMIT ");
                operand(*q.fetch);
            }
            if (q.offset) {
                // SQLite accepts OFFSET only after a LIMIT, and LIMIT -1 means no limit. OFFSET 10
                // alone therefore becomes LIMIT -1 OFFSET 10.
                if (!q.fetch)
                    m_out += QStringLiteral(" LIMIT -1");
                m_out += QStringLiteral(" OFFSET ");
                operand(*q.offset);
            }
            // An ordered inline view keeps its order for the query around it, as
            // it does on Oracle: a LIMIT stops SQLite from flattening the view or
            // dropping its ORDER BY.
            if (inlineView && !q.orderBy.empty() && !q.fetch && !q.offset)
                m_out += QStringLiteral(" LIMIT -1");
        }

        // order is non-null only when this SELECT is the single term of its query.
        void select(const Select &s, const std::vector<OrderItem> *order)
        {
            // FROM items first, outside this block's scope (no lateral references).
            std::vector<QString> items;
            // Captured before this block's scope is pushed, so items[i] matches s.from[i] and sees
            // only enclosing scopes.
            for (const FromItem &f : s.from)
                items.push_back(capture([&] { fromItem(f); }));
            const Scope scope = scopeOf(s.from);
            // From here on, the select list, ON, WHERE, GROUP BY, HAVING and ORDER BY resolve
            // against this block first.
            ScopeGuard guard(m_scopes, &scope);

            m_out += QStringLiteral("SELECT ");
            if (s.distinct)
                m_out += QStringLiteral("DISTINCT ");
            for (size_t i = 0; i < s.items.size(); ++i) {
                if (i)
                    m_out += QStringLiteral(", ");
                selectItem(s.items[i], scope);
            }
            m_out += QStringLiteral(" FROM ");

            // Splits WHERE into conjuncts and records their (+) marks. A mark that cannot be
            // resolved fails here, before the FROM clause is written.
            std::vector<Conjunct> conjuncts;
            if (s.where)
                analyseWhere(*s.where, scope, conjuncts);
            const bool marks
                = std::any_of(conjuncts.begin(), conjuncts.end(), [](const Conjunct &c) { return c.firstMark; });
            // With any mark, outerJoins writes both the FROM and the WHERE. Without one, the FROM
            // list is written as parsed and the WHERE follows below.
            if (marks)
                outerJoins(s, scope, items, conjuncts);
            else
                joins(s, items);

            if (s.where && !marks) {
                m_out += QStringLiteral(" WHERE ");
                expr(*s.where);
            }
            if (!s.groupBy.empty()) {
                m_out += QStringLiteral(" GROUP BY ");
                list(s.groupBy);
            }
            if (s.having) {
                m_out += QStringLiteral(" HAVING ");
                expr(*s.having);
            }
            if (order && !order->empty())
                orderBy(*order);
        }

        void selectItem(const SelectItem &item, const Scope &scope)
        {
            const Expr &e = *item.expr;
            // A bare star is copied. T.* is copied without a scope check. S.T.* must name an
            // unaliased item and is written as "T".*, the alias fromItem gives it.
            if (e.kind == ExprKind::Star) {
                if (e.parts.isEmpty()) {
                    m_out += QLatin1Char('*');
                } else if (e.parts.size() == 1) {
                    m_out += quoteIdent(e.parts[0]) + QStringLiteral(".*");
                } else if (findItem(scope, e.parts) >= 0) {
                    m_out += quoteIdent(e.parts[1]) + QStringLiteral(".*");
                } else {
                    fail(e.pos,
                        QStringLiteral("ORA-00904: \"%1\".\"%2\": invalid identifier").arg(e.parts[0], e.parts[1]));
                }
                return;
            }
            expr(e);
            // Every non-star item gets an explicit AS, so result names do not depend on SQLite's
            // own naming. L.PESO gets AS "PESO"; a call or other expression takes its sourceName.
            QString name = item.alias;
            if (name.isEmpty())
                name = e.kind == ExprKind::Column && !columnIsCall(e) ? e.parts.last() : e.sourceName;
            m_out += QStringLiteral(" AS ") + quoteIdent(name);
        }

        // Writes one FROM entry without its join keyword; joins() or outerJoins() supplies the
        // connector.
        void fromItem(const FromItem &f)
        {
            switch (f.kind) {
            case FromItem::Table:
                // A schema-qualified table with no alias is aliased by its table name, matching
                // the "T"."COL" form that column() writes.
                m_out += quoteIdent(f.schema.isEmpty() ? f.table : flatten({ f.schema, f.table }));
                if (!f.alias.isEmpty())
                    m_out += QStringLiteral(" AS ") + quoteIdent(f.alias);
                else if (!f.schema.isEmpty())
                    m_out += QStringLiteral(" AS ") + quoteIdent(f.table);
                break;
            case FromItem::Dual:
                // DUAL becomes a one-row sub-select with a DUMMY column holding 'X', named DUAL
                // unless the query gives an alias.
                m_out += QStringLiteral("(SELECT 'X' AS \"DUMMY\") AS ")
                    + quoteIdent(f.alias.isEmpty() ? QStringLiteral("DUAL") : f.alias);
                break;
            case FromItem::Subquery:
                m_out += QLatin1Char('(');
                // An inline view is written with inlineView true, so its ORDER BY survives inside
                // the outer query.
                query(*f.query, true);
                m_out += QLatin1Char(')');
                if (!f.alias.isEmpty())
                    m_out += QStringLiteral(" AS ") + quoteIdent(f.alias);
                break;
            }
        }

        // Used when there are no (+) marks: items stay in their written order with their own join
        // keywords. The first item never gets a connector.
        void joins(const Select &s, const std::vector<QString> &items)
        {
            for (size_t i = 0; i < s.from.size(); ++i) {
                const FromItem &f = s.from[i];
                if (i) {
                    switch (f.join) {
                    case FromItem::Comma:
                        m_out += QStringLiteral(", ");
                        break;
                    case FromItem::Inner:
                        m_out += f.natural ? QStringLiteral(" NATURAL JOIN ") : QStringLiteral(" JOIN ");
                        break;
                    case FromItem::Left:
                        m_out += f.natural ? QStringLiteral(" NATURAL LEFT JOIN ") : QStringLiteral(" LEFT JOIN ");
                        break;
                    case FromItem::Right:
                        m_out += f.natural ? QStringLiteral(" NATURAL RIGHT JOIN ") : QStringLiteral(" RIGHT JOIN ");
                        break;
                    case FromItem::Full:
                        m_out += f.natural ? QStringLiteral(" NATURAL FULL JOIN ") : QStringLiteral(" FULL JOIN ");
                        break;
                    case FromItem::Cross:
                        m_out += QStringLiteral(" CROSS JOIN ");
                        break;
                    }
                }
                m_out += items[i];
                // ON and USING are written after their item, and ON resolves against the whole
                // block's scope.
                if (f.on) {
                    m_out += QStringLiteral(" ON ");
                    expr(*f.on);
                } else if (!f.usingColumns.isEmpty()) {
                    QStringList cols;
                    for (const QString &c : f.usingColumns)
                        cols.append(quoteIdent(c));
                    m_out += QStringLiteral(" USING (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
                }
            }
        }

        // ---- (+) outer joins ----------------------------------------------------

        static void flattenAnd(const Expr &e, std::vector<const Expr *> &out)
        {
            // Flattens nested ANDs: A AND (B AND C) gives [A, B, C]. An OR stays a single
            // conjunct.
            if (e.kind == ExprKind::And) {
                for (const ExprPtr &a : e.args)
                    flattenAnd(*a, out);
            } else {
                out.push_back(&e);
            }
        }

        void analyseWhere(const Expr &where, const Scope &scope, std::vector<Conjunct> &out)
        {
            std::vector<const Expr *> parts;
            flattenAnd(where, parts);
            for (const Expr *p : parts) {
                Conjunct c;
                c.expr = p;
                scan(*p, scope, c, false);
                out.push_back(std::move(c));
            }
        }

        // Collects the marks and references of one conjunct. Sub-queries are
        // blocks of their own: only their presence counts here.
        void scan(const Expr &e, const Scope &scope, Conjunct &c, bool inOrIn)
        {
            // Walks one conjunct and records which FROM items it marks and references.
            switch (e.kind) {
            case ExprKind::Subquery:
            case ExprKind::Exists:
                c.hasSubquery = true;
                return;
            case ExprKind::InQuery:
                c.hasSubquery = true;
                // The left side of IN (sub-query) is scanned as an operand of IN. A mark there
                // fails with ORA-01719, because that check runs before the sub-query check.
                scan(*e.args[0], scope, c, true);
                return;
            case ExprKind::Column: {
                // The qualifier is every part but the last: L.PESO gives {L}; S.T.C gives {S, T}.
                const QStringList qualifier = e.parts.mid(0, e.parts.size() - 1);
                if (!e.outerMark) {
                    if (!qualifier.isEmpty()) {
                        const int idx = findItem(scope, qualifier);
                        // An unmarked qualifier that does not resolve here is ignored; it may
                        // belong to an enclosing block or name a call.
                        if (idx >= 0)
                            c.referenced.insert(idx);
                    }
                    return;
                }
                // Keeps only the first mark and the first mark under OR or IN, which are the
                // positions later errors report.
                if (!c.firstMark)
                    c.firstMark = &e;
                if (inOrIn && !c.badMark)
                    c.badMark = &e;
                if (qualifier.isEmpty())
                    fail(e.pos, unimplemented(QStringLiteral("(+) on a column not qualified by its table")));
                const int idx = findItem(scope, qualifier);
                if (idx < 0) {
                    // A qualifier found in an enclosing block means a correlated column was
                    // marked. Anything else is an unknown name.
                    if (resolvesOutside(qualifier))
                        fail(e.pos,
                            QStringLiteral("ORA-01705: an outer join cannot be specified on a correlation column"));
                    fail(e.pos,
                        QStringLiteral("ORA-00904: \"%1\": invalid identifier")
                            .arg(e.parts.join(QStringLiteral("\".\""))));
                }
                c.marked.insert(idx);
                return;
            }
            default:
                break;
            }
            // Once under OR or an IN list, every deeper expression counts as such, however it is
            // nested.
            const bool nested = inOrIn || e.kind == ExprKind::Or || e.kind == ExprKind::InList;
            for (const ExprPtr &a : e.args)
                scan(*a, scope, c, nested);
        }

        // Searches every scope except the last, which is the current block's, pushed in select()
        // before analyseWhere.
        bool resolvesOutside(const QStringList &qualifier) const
        {
            for (size_t i = 0; i + 1 < m_scopes.size(); ++i) {
                if (findItem(*m_scopes[i], qualifier) >= 0)
                    return true;
            }
            return false;
        }

        // Unmarked FROM items keep their order; each marked table follows as a
        // LEFT JOIN once every table its ON names is placed, so that no ON clause
        // refers to a table on its right.
        void outerJoins(const Select &s, const Scope &scope, const std::vector<QString> &items,
            const std::vector<Conjunct> &conjuncts)
        {
            // Every FROM item must be comma-joined for (+) to apply. Any ANSI join keyword fails
            // with ORA-25156.
            for (const FromItem &f : s.from) {
                if (f.join != FromItem::Comma)
                    fail(f.pos, QStringLiteral("ORA-25156: old style outer join (+) cannot be used with ANSI joins"));
            }
            const size_t n = scope.size();
            std::vector<std::vector<const Expr *>> on(n);
            std::vector<std::set<int>> deps(n);
            std::vector<bool> marked(n, false);
            std::vector<const Expr *> where;
            // Unmarked conjuncts stay in WHERE. Each marked one moves to the ON clause of its
            // single marked table. The other tables it references must be placed before that
            // table.
            for (const Conjunct &c : conjuncts) {
                if (!c.firstMark) {
                    where.push_back(c.expr);
                    continue;
                }
                if (c.badMark)
                    fail(c.badMark->pos,
                        QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"));
                if (c.hasSubquery)
                    fail(c.firstMark->pos, QStringLiteral("ORA-01799: a column may not be outer-joined to a subquery"));
                if (c.marked.size() > 1)
                    fail(c.firstMark->pos,
                        QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"));
                // marked has exactly one entry here: firstMark guarantees at least one, and more
                // than one has already failed. Example: a.id = b.id(+) AND b.x(+) = 1 AND a.y = 2
                // gives on[b] with both b conjuncts, deps[b] = {a}, and WHERE a.y = 2.
                const int t = *c.marked.begin();
                marked[size_t(t)] = true;
                on[size_t(t)].push_back(c.expr);
                for (int r : c.referenced) {
                    if (r != t)
                        deps[size_t(t)].insert(r);
                }
            }
            std::vector<bool> placed(n, false);
            bool first = true;
            // Unmarked items come first, comma-separated in FROM order.
            for (size_t i = 0; i < n; ++i) {
                if (marked[i])
                    continue;
                if (!first)
                    m_out += QStringLiteral(", ");
                m_out += items[i];
                placed[i] = true;
                first = false;
            }
            // If every item is marked, there is nothing to LEFT JOIN onto, so translation stops.
            if (first)
                fail(s.from.front().pos, unimplemented(QStringLiteral("(+) marks on every table of the FROM list")));
            // Repeatedly places the lowest-indexed marked table whose dependencies are all placed.
            // If marked tables remain but none qualifies, they depend on each other, for example b
            // on c and c on b, and this fails with ORA-01416.
            for (;;) {
                int next = -1;
                bool pending = false;
                for (size_t i = 0; i < n && next < 0; ++i) {
                    if (!marked[i] || placed[i])
                        continue;
                    pending = true;
                    if (std::all_of(deps[i].begin(), deps[i].end(), [&placed](int d) { return placed[size_t(d)]; }))
                        next = int(i);
                }
                if (next < 0) {
                    if (pending)
                        fail(s.pos, QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
                    break;
                }
                placed[size_t(next)] = true;
                m_out += QStringLiteral(" LEFT JOIN ") + items[size_t(next)] + QStringLiteral(" ON ");
                // Marks are accepted only while this table's ON conjuncts are written; column()
                // then writes a marked column as a plain qualified name. The earlier setting is
                // restored afterwards.
                const bool saved = std::exchange(m_marksAllowed, true);
                conjunction(on[size_t(next)]);
                m_marksAllowed = saved;
            }
            if (!where.empty()) {
                m_out += QStringLiteral(" WHERE ");
                conjunction(where);
            }
        }

        // Joins conjuncts with AND. Nested AND and OR operands get parentheses from
        // logicalOperand.
        void conjunction(const std::vector<const Expr *> &parts)
        {
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i)
                    m_out += QStringLiteral(" AND ");
                logicalOperand(*parts[i]);
            }
        }

        // Bracketing nested AND and OR keeps the parsed grouping: (A OR B) AND C does not become A
        // OR B AND C.
        void logicalOperand(const Expr &e)
        {
            if (e.kind == ExprKind::Or || e.kind == ExprKind::And) {
                m_out += QLatin1Char('(');
                expr(e);
                m_out += QLatin1Char(')');
            } else {
                expr(e);
            }
        }

        void orderBy(const std::vector<OrderItem> &items)
        {
            m_out += QStringLiteral(" ORDER BY ");
            orderItems(items);
        }

        // Oracle sorts NULLs after everything else in ascending order and before
        // in descending order; SQLite does the opposite.
        void orderItems(const std::vector<OrderItem> &items)
        {
            for (size_t i = 0; i < items.size(); ++i) {
                if (i)
                    m_out += QStringLiteral(", ");
                const OrderItem &o = items[i];
                // operand() parenthesises a non-atomic sort key, such as a comparison.
                operand(*o.expr);
                // NULLS FIRST or LAST is always written. Without an explicit choice it follows
                // Oracle: ASC gives NULLS LAST and DESC gives NULLS FIRST.
                const bool nullsLast = o.nulls == OrderItem::Default ? !o.descending : o.nulls == OrderItem::Last;
                m_out += o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
                m_out += nullsLast ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
            }
        }

        // ---- expressions --------------------------------------------------------

        void list(const std::vector<ExprPtr> &items, size_t from = 0)
        {
            // from lets IN lists skip their left operand at index 0.
            for (size_t i = from; i < items.size(); ++i) {
                if (i > from)
                    m_out += QStringLiteral(", ");
                expr(*items[i]);
            }
        }

        // Parenthesises anything that atomic() says is an infix or prefixed form.
        void operand(const Expr &e)
        {
            if (atomic(e)) {
                expr(e);
                return;
            }
            m_out += QLatin1Char('(');
            expr(e);
            m_out += QLatin1Char(')');
        }

        // || of any length: SQLite takes at most 127 arguments per call, so long
        // chains nest (a NULL part reads as empty text either way).
        void concat(const std::vector<ExprPtr> &args, size_t from, size_t to)
        {
            m_out += QStringLiteral("ORA_CONCAT(");
            // With 300 parts, chunk = (300 + 126) / 127 = 3, so the outer call takes 100 nested
            // calls of 3 parts each. ceil(n / chunk) never exceeds 127, and longer chunks recurse
            // again.
            const size_t n = to - from;
            if (n <= kMaxLibraryArgs) {
                for (size_t i = from; i < to; ++i) {
                    if (i > from)
                        m_out += QStringLiteral(", ");
                    expr(*args[i]);
                }
            } else {
                const size_t chunk = (n + kMaxLibraryArgs - 1) / kMaxLibraryArgs;
                for (size_t i = from; i < to; i += chunk) {
                    if (i > from)
                        m_out += QStringLiteral(", ");
                    concat(args, i, std::min(to, i + chunk));
                }
            }
            m_out += QLatin1Char(')');
        }

        // Writes every argument in order. Callers check the argument count where it can exceed
        // kMaxLibraryArgs.
        void libraryCall(const char *name, const std::vector<ExprPtr> &args)
        {
            m_out += QLatin1String(name) + QLatin1Char('(');
            list(args);
            m_out += QLatin1Char(')');
        }

        void expr(const Expr &e)
        {
            switch (e.kind) {
            case ExprKind::Null:
                m_out += QStringLiteral("NULL");
                return;
            case ExprKind::Number:
            case ExprKind::Param:
                // Numbers and bind parameters are copied verbatim, so :NAME reaches SQLite
                // unchanged.
                m_out += e.text;
                return;
            case ExprKind::String:
            // A date literal loses its DATE keyword and is written as a quoted string.
            case ExprKind::DateLiteral:
                m_out += quoteString(e.text);
                return;
            case ExprKind::Column:
                column(e);
                return;
            case ExprKind::Star:
                // A star reaching here is outside a select list or COUNT(*). fail() does not
                // return, so there is no fall-through.
                fail(e.pos, QStringLiteral("ORA-00936: missing expression"));
            case ExprKind::Negate:
                // Negation brings its own parentheses, which is why atomic() treats it as atomic.
                m_out += QStringLiteral("(-");
                operand(*e.args[0]);
                m_out += QLatin1Char(')');
                return;
            case ExprKind::Not:
                m_out += QStringLiteral("NOT ");
                operand(*e.args[0]);
                return;
            case ExprKind::And:
            case ExprKind::Or:
                for (size_t i = 0; i < e.args.size(); ++i) {
                    if (i)
                        m_out += e.kind == ExprKind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
                    logicalOperand(*e.args[i]);
                }
                return;
            case ExprKind::Compare:
                // A mixed literal comparison becomes a call: COL = '5' gives ORA_EQ("COL", '5').
                if (runtimeCompare(*e.args[0], *e.args[1])) {
                    libraryCall(compareFunction(e.text), e.args);
                    return;
                }
                operand(*e.args[0]);
                m_out += QLatin1Char(' ') + e.text + QLatin1Char(' ');
                operand(*e.args[1]);
                return;
            case ExprKind::Arith:
                // Every arithmetic operator becomes a library call. Any text other than +, - or *
                // maps to ORA_DIV.
                libraryCall(e.text == QLatin1String("+") ? "ORA_ADD"
                        : e.text == QLatin1String("-")   ? "ORA_SUB"
                        : e.text == QLatin1String("*")   ? "ORA_MUL"
                                                         : "ORA_DIV",
                    e.args);
                return;
            case ExprKind::Concat:
                concat(e.args, 0, e.args.size());
                return;
            case ExprKind::Function:
                function(e);
                return;
            case ExprKind::Case:
                caseExpr(e);
                return;
            case ExprKind::Subquery:
                m_out += QLatin1Char('(');
                query(*e.query, false);
                m_out += QLatin1Char(')');
                return;
            case ExprKind::Exists:
                m_out += QStringLiteral("EXISTS (");
                query(*e.query, false);
                m_out += QLatin1Char(')');
                return;
            case ExprKind::InList:
                if (runtimeIn(e)) {
                    // The argument list includes the left operand, so at most 126 values fit: 127
                    // values plus the operand makes 128 and fails.
                    if (e.args.size() > kMaxLibraryArgs)
                        fail(e.pos,
                            unimplemented(QStringLiteral("IN lists of more than %1 values with text literals")
                                              .arg(int(kMaxLibraryArgs) - 1)));
                    // A negated runtime IN is written as NOT ORA_IN(...), which is why atomic()
                    // rejects it as an operand.
                    if (e.negated)
                        m_out += QStringLiteral("NOT ");
                    libraryCall("ORA_IN", e.args);
                    return;
                }
                operand(*e.args[0]);
                m_out += e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (");
                list(e.args, 1);
                m_out += QLatin1Char(')');
                return;
            case ExprKind::InQuery:
                // IN with a sub-query always uses the native form, whatever the literal types.
                operand(*e.args[0]);
                m_out += e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (");
                query(*e.query, false);
                m_out += QLatin1Char(')');
                return;
            case ExprKind::Between:
                if (runtimeBetween(e)) {
                    if (e.negated)
                        m_out += QStringLiteral("NOT ");
                    libraryCall("ORA_BETWEEN", e.args);
                    return;
                }
                operand(*e.args[0]);
                m_out += e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ");
                operand(*e.args[1]);
                m_out += QStringLiteral(" AND ");
                operand(*e.args[2]);
                return;
            case ExprKind::Like:
                // LIKE always goes through ORA_LIKE; negation puts NOT in front of the call.
                if (e.negated)
                    m_out += QStringLiteral("NOT ");
                libraryCall("ORA_LIKE", e.args);
                return;
            case ExprKind::IsNull:
                operand(*e.args[0]);
                m_out += e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL");
                return;
            case ExprKind::Row:
                m_out += QLatin1Char('(');
                list(e.args);
                m_out += QLatin1Char(')');
                return;
            case ExprKind::Pseudo:
                // USER becomes ORA_USER(); every other pseudo-column text becomes ORA_SYSDATE().
                m_out
                    += e.text == QLatin1String("USER") ? QStringLiteral("ORA_USER()") : QStringLiteral("ORA_SYSDATE()");
                return;
            }
        }

        // Searches innermost to outermost, though only whether any scope matches affects the
        // result.
        bool inScope(const QStringList &qualifier) const
        {
            for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
                if (findItem(**it, qualifier) >= 0)
                    return true;
            }
            return false;
        }

        // A dotted name without parentheses is a column when its qualifier names a
        // table in scope; otherwise a call without arguments (schema.function,
        // package.function, schema.package.function), as Oracle resolves it.
        bool columnIsCall(const Expr &e) const
        {
            // Single names and (+)-marked names are always columns.
            if (e.parts.size() == 1 || e.outerMark)
                return false;
            // PKG.FN with no table PKG in any scope is a call: column() writes PKG__FN().
            return !inScope(e.parts.mid(0, e.parts.size() - 1));
        }

        void column(const Expr &e)
        {
            // Only the ON clauses that outerJoins builds allow a marked column; anywhere else it
            // fails with ORA-30563.
            if (e.outerMark && !m_marksAllowed)
                fail(e.pos, QStringLiteral("ORA-30563: outer join operator (+) is not allowed here"));
            const QStringList &p = e.parts;
            if (p.size() == 1) {
                m_out += quoteIdent(p[0]);
                return;
            }
            if (columnIsCall(e)) {
                call(flatten(p), e);
                return;
            }
            // Only the last two parts are written: S.T.COL gives "T"."COL", which matches the "T"
            // alias given to an unaliased S.T.
            m_out += quoteIdent(p[p.size() - 2]) + QLatin1Char('.') + quoteIdent(p.last());
        }

        void call(const QString &name, const Expr &e)
        {
            // Flattened names made only of letters, digits and underscores are written bare; any
            // other name is quoted.
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            // Stored functions accept plain arguments only: no OVER clause, DISTINCT or star.
            if (e.over)
                fail(e.pos, unimplemented(QStringLiteral("stored functions as analytic functions")));
            if (e.distinct || e.starArg)
                fail(e.pos, QStringLiteral("ORA-00909: invalid number of arguments"));
            m_out += plain.match(name).hasMatch() ? name : quoteIdent(name);
            m_out += QLatin1Char('(');
            list(e.args);
            m_out += QLatin1Char(')');
        }

        void function(const Expr &e)
        {
            // Internal calls use their text directly as the library name; toLatin1 assumes that
            // text is plain ASCII.
            if (e.internal) {
                libraryCall(e.text.toLatin1().constData(), e.args);
                return;
            }
            // A qualified name is a stored function and skips the built-in checks below.
            if (e.parts.size() > 1) {
                call(flatten(e.parts), e);
                return;
            }
            const QString name = e.parts[0];
            // DECODE is handled before the table lookup because it is not in the built-in table.
            if (name == QLatin1String("DECODE")) {
                decode(e);
                return;
            }
            static const QStringList unsupportedBuiltins { QStringLiteral("REGEXP_LIKE"),
                QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("REGEXP_REPLACE"), QStringLiteral("REGEXP_INSTR"),
                QStringLiteral("REGEXP_COUNT"), QStringLiteral("LISTAGG"), QStringLiteral("MEDIAN"),
                QStringLiteral("STDDEV"), QStringLiteral("VARIANCE"), QStringLiteral("XMLAGG"),
                QStringLiteral("SYS_CONTEXT"), QStringLiteral("SYS_GUID"), QStringLiteral("USERENV"),
                QStringLiteral("TO_TIMESTAMP"), QStringLiteral("NUMTODSINTERVAL"), QStringLiteral("NUMTOYMINTERVAL") };
            // Known Oracle built-ins without a translation fail as unimplemented rather than as
            // invalid identifiers.
            if (unsupportedBuiltins.contains(name))
                fail(e.pos, unimplemented(name));
            const auto it = functions().constFind(name);
            if (it == functions().constEnd())
                fail(e.pos, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name));
            const FunctionInfo &info = *it;
            // COUNT(*) counts as one argument, which satisfies COUNT's range of 1 to 1.
            const int argc = e.starArg ? 1 : int(e.args.size());
            if (e.starArg && name != QLatin1String("COUNT"))
                fail(e.pos, QStringLiteral("ORA-00936: missing expression"));
            if (argc < info.minArgs)
                fail(e.pos, QStringLiteral("ORA-00938: not enough arguments for function"));
            if (argc > info.maxArgs)
                fail(e.pos, QStringLiteral("ORA-00939: too many arguments for function"));
            if (e.distinct && info.kind != FunctionKind::Aggregate)
                fail(e.pos, QStringLiteral("ORA-30482: DISTINCT option not allowed for this function"));
            if (info.kind == FunctionKind::Analytic && !e.over)
                fail(e.pos, QStringLiteral("ORA-30484: missing OVER clause for this function"));
            if (info.kind == FunctionKind::Scalar && e.over)
                fail(e.pos, QStringLiteral("ORA-30483: window functions are not allowed here"));
            if (e.over && e.distinct)
                fail(e.pos, unimplemented(QStringLiteral("DISTINCT in analytic functions")));
            // Reached only when needsOrder is set, and analytic calls without OVER have already
            // failed, so e.over is non-null here.
            if (info.needsOrder && e.over->orderBy.empty())
                fail(e.pos, QStringLiteral("ORA-30485: missing ORDER BY expression in the OVER clause"));
            // Writes the emitted name, so NVL(a, b) becomes COALESCE(a, b).
            m_out += QLatin1String(info.name) + QLatin1Char('(');
            if (e.distinct)
                m_out += QStringLiteral("DISTINCT ");
            if (e.starArg)
                m_out += QLatin1Char('*');
            else
                list(e.args);
            m_out += QLatin1Char(')');
            if (e.over)
                window(*e.over);
        }

        // PARTITION BY, ORDER BY and the frame are separated by single spaces. The frame units are
        // written as parsed.
        void window(const Window &w)
        {
            m_out += QStringLiteral(" OVER (");
            bool space = false;
            if (!w.partitionBy.empty()) {
                m_out += QStringLiteral("PARTITION BY ");
                list(w.partitionBy);
                space = true;
            }
            if (!w.orderBy.empty()) {
                if (space)
                    m_out += QLatin1Char(' ');
                m_out += QStringLiteral("ORDER BY ");
                orderItems(w.orderBy);
                space = true;
            }
            if (!w.frameUnits.isEmpty()) {
                m_out += QLatin1Char(' ') + w.frameUnits + QLatin1Char(' ');
                if (w.frameBetween) {
                    m_out += QStringLiteral("BETWEEN ");
                    frameBound(w.frameStart);
                    m_out += QStringLiteral(" AND ");
                    frameBound(w.frameEnd);
                } else {
                    frameBound(w.frameStart);
                }
            }
            m_out += QLatin1Char(')');
        }

        void frameBound(const FrameBound &b)
        {
            switch (b.kind) {
            case FrameBound::UnboundedPreceding:
                m_out += QStringLiteral("UNBOUNDED PRECEDING");
                break;
            case FrameBound::UnboundedFollowing:
                m_out += QStringLiteral("UNBOUNDED FOLLOWING");
                break;
            case FrameBound::CurrentRow:
                m_out += QStringLiteral("CURRENT ROW");
                break;
            case FrameBound::Preceding:
                // A numeric frame offset is written through operand(), so an expression offset is
                // parenthesised.
                operand(*b.offset);
                m_out += QStringLiteral(" PRECEDING");
                break;
            case FrameBound::Following:
                operand(*b.offset);
                m_out += QStringLiteral(" FOLLOWING");
                break;
            }
        }

        // DECODE(e, s1, r1, ..., [default]): e is evaluated once, a NULL matches
        // a NULL, and only the chosen result is evaluated.
        void decode(const Expr &e)
        {
            if (e.starArg || e.distinct || e.over)
                fail(e.pos, QStringLiteral("ORA-00909: invalid number of arguments"));
            if (e.args.size() < 3)
                fail(e.pos, QStringLiteral("ORA-00938: not enough arguments for function"));
            if (e.args.size() > 255)
                fail(e.pos, QStringLiteral("ORA-00939: too many arguments for function"));
            // The match call takes the expression plus one argument per search value. DECODE(x, 1,
            // 'a', 2, 'b', 'z') has 6 arguments, (6 - 1) / 2 = 2 searches, so 3 call arguments. At
            // most 126 search values fit.
            if ((e.args.size() - 1) / 2 + 1 > kMaxLibraryArgs)
                fail(e.pos,
                    unimplemented(
                        QStringLiteral("DECODE with more than %1 search values").arg(int(kMaxLibraryArgs) - 1)));
            // The match call is the CASE operand, so the expression is written once. Each WHEN
            // compares the call's result with the search value's 1-based position.
            m_out += QStringLiteral("CASE ORA_DECODE_MATCH(");
            expr(*e.args[0]);
            size_t k = 1;
            for (; k + 1 < e.args.size(); k += 2) {
                m_out += QStringLiteral(", ");
                expr(*e.args[k]);
            }
            m_out += QLatin1Char(')');
            int index = 1;
            // DECODE(x, 1, 'a', 2, 'b', 'z') becomes CASE ORA_DECODE_MATCH(x, 1, 2) WHEN 1 THEN
            // 'a' WHEN 2 THEN 'b' ELSE 'z' END.
            for (k = 1; k + 1 < e.args.size(); k += 2, ++index) {
                m_out += QStringLiteral(" WHEN %1 THEN ").arg(index);
                expr(*e.args[k + 1]);
            }
            // An even argument count leaves one trailing argument, the default. Without it the
            // CASE has no ELSE and yields NULL.
            if (k < e.args.size()) {
                m_out += QStringLiteral(" ELSE ");
                expr(*e.args[k]);
            }
            m_out += QStringLiteral(" END");
        }

        // Arguments are laid out as [operand] (when, then)... [else]. CASE x WHEN 1 THEN 'a' ELSE
        // 'b' END has args [x, 1, 'a', 'b'], with pairs ending at index 3.
        void caseExpr(const Expr &e)
        {
            m_out += QStringLiteral("CASE");
            size_t k = 0;
            if (e.hasOperand) {
                m_out += QLatin1Char(' ');
                operand(*e.args[0]);
                k = 1;
            }
            const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
            for (; k + 1 < pairsEnd; k += 2) {
                m_out += QStringLiteral(" WHEN ");
                expr(*e.args[k]);
                m_out += QStringLiteral(" THEN ");
                expr(*e.args[k + 1]);
            }
            if (e.hasElse) {
                m_out += QStringLiteral(" ELSE ");
                expr(*e.args.back());
            }
            m_out += QStringLiteral(" END");
        }

        // The source text, used only to locate errors.
        const QString &m_sql;
        QString m_out;
        // The stack of block scopes, innermost last, kept balanced by ScopeGuard.
        std::vector<const Scope *> m_scopes;
        // True only while outerJoins writes an ON clause.
        bool m_marksAllowed = false;
    };

} // namespace

// A fresh Writer for each call, so output and scopes start empty. The statement tree and sql must
// stay alive for the call.
QString write(const QString &sql, const Statement &statement)
{
    Writer w(sql);
    return w.statement(statement);
}

} // namespace platform::oracle::detail
