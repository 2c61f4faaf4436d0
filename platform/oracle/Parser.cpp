// Oracle statement parser. Works on the token list without trivia; every loop
// consumes a token or stops, and nesting is bounded by kMaxDepth, so any input
// ends in an error or a tree in time linear in its length.
#include "platform/oracle/Parser_p.h"

#include "platform/oracle/Errors_p.h"
#include "platform/oracle/Tokenizer.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace platform::oracle::detail {

using namespace ast;

namespace {

    // Oracle's reserved words (V$RESERVED_WORDS, reserved = 'Y') plus the words
    // that open a clause or a join, none of which may be an alias.
    const QSet<QString> &reservedWords()
    {
        // Built once, on the first call, by an immediately invoked lambda held in a function-local
        // static. The set holds upper-case spellings, so every lookup must upper-case the token
        // text first, as isReserved does.
        static const QSet<QString> words = [] {
            const char *const list[] = { "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN",
                "BY", "CHAR", "CHECK", "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT",
                "DATE", "DECIMAL", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS",
                "FILE", "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN",
                "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE",
                "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT",
                "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE",
                "PRIOR", "PRIVILEGES", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM",
                "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL", "SYNONYM",
                "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE",
                "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH",
                // not reserved on Oracle, but never an alias where they stand
                "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "USING", "FETCH", "OFFSET",
                "RETURNING", "PIVOT", "UNPIVOT", "MODEL", "CASE", "WHEN", "END", "LOG", "KEEP", "OVER", "WINDOW" };
            QSet<QString> s;
            for (const char *w : list)
                s.insert(QLatin1String(w));
            return s;
        }();
        return words;
    }

    // Sentinel that peek returns past the last token. It is an operator token of length zero, and
    // isKeyword and isOp both require a positive length, so lookahead beyond the end never matches
    // a keyword or an operator.
    const Token &endToken()
    {
        static const Token t { TokenKind::Operator, 0, 0, true };
        return t;
    }

    // Recursive-descent parser over the token list. m_i is the only cursor, and every method reads
    // and advances it. m_nesting counts open Nest guards. Errors go through failAt, which does not
    // return, so a method that calls it never finishes with a half-built node.
    class Parser
    {
    public:
        // Tokenizes the whole text up front. The first unterminated token ends the parse with the
        // error that fits its kind. Trivia tokens are dropped, so every lookahead below sees only
        // significant tokens.
        explicit Parser(const QString &sql)
            : m_sql(sql)
        {
            for (const Token &t : tokenize(sql)) {
                if (!t.terminated) {
                    switch (t.kind) {
                    // An unterminated token that is neither a string nor a quoted identifier is
                    // reported as an unterminated comment.
                    case TokenKind::String:
                        failAt(m_sql, t.offset, QStringLiteral("ORA-01756: quoted string not properly terminated"));
                    case TokenKind::QuotedIdentifier:
                        failAt(m_sql, t.offset, QStringLiteral("ORA-01740: missing double quote in identifier"));
                    default:
                        failAt(m_sql, t.offset, QStringLiteral("ORA-01742: comment not properly terminated"));
                    }
                }
                // Trivia is only filtered out after the termination check, so an unclosed comment
                // is still reported even though it never reaches m_tokens.
                if (!isTrivia(t))
                    m_tokens.push_back(t);
            }
        }

        // Chooses the statement form from its first one or two tokens, fills a Statement, and then
        // requires that nothing but one optional semicolon follows.
        Statement statement()
        {
            // An empty text, or one holding only comments and blanks, reports invalid SQL at the
            // end of the text.
            if (atEnd())
                failAt(m_sql, m_sql.size(), QStringLiteral("ORA-00900: invalid SQL statement"));
            Statement st;
            const Token &first = peek();
            // A leading parenthesis starts a parenthesised query, for example "(SELECT 1 FROM
            // DUAL) UNION SELECT 2 FROM DUAL".
            if (isKeyword(first, "SELECT") || isKeyword(first, "WITH") || isOp(first, "(")) {
                st.kind = Statement::Query;
                st.query = query();
            } else if (isKeyword(first, "INSERT")) {
                insertStatement(st);
            } else if (isKeyword(first, "UPDATE")) {
                updateStatement(st);
            } else if (isKeyword(first, "DELETE")) {
                deleteStatement(st);
            } else if (isKeyword(first, "BEGIN")) {
                // Blocks check their own ending, including the optional ";" and "/", so they
                // return before the shared semicolon handling below.
                block(st);
                return st;
            } else if (isKeyword(first, "DECLARE")) {
                unsupported(first, QStringLiteral("PL/SQL declarations"));
            } else if (isKeyword(first, "SET") && isKeyword(peek(1), "ROLE")) {
                // SET ROLE checks its own ending and reports errors only at the statement's start,
                // so it skips the shared tail.
                setRole(st);
                return st;
            } else if (first.kind == TokenKind::Identifier) {
                // Any other leading word is named in the message, for example "CREATE statements"
                // for a text that starts with CREATE.
                unsupported(first, QStringLiteral("%1 statements").arg(identifierName(m_sql, first)));
            } else {
                failAt(m_sql, first.offset, QStringLiteral("ORA-00900: invalid SQL statement"));
            }
            // A semicolon with more tokens after it means several statements in one text, for
            // example "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL". That is reported as ORA-00911 at
            // the semicolon.
            if (isOp(peek(), ";") && m_i + 1 < m_tokens.size())
                failAt(m_sql, here(), QStringLiteral("ORA-00911: invalid character"));
            // A single trailing semicolon is optional. Anything still left after it is reported by
            // expectEnd.
            acceptOp(";");
            expectEnd();
            return st;
        }

    private:
        // ---- tokens -------------------------------------------------------------

        bool atEnd() const { return m_i >= m_tokens.size(); }
        // Never reads out of range: positions past the end yield the sentinel, so callers may look
        // ahead by k without checking the size.
        const Token &peek(size_t k = 0) const { return m_i + k < m_tokens.size() ? m_tokens[m_i + k] : endToken(); }
        // Offset used in error messages. At the end it is the text's length, so "missing" errors
        // point just past the last character.
        qsizetype here() const { return atEnd() ? m_sql.size() : m_tokens[m_i].offset; }
        // Does no bounds check. Every caller first makes sure, through peek, isName or a keyword
        // test, that a real token is there.
        const Token &take() { return m_tokens[m_i++]; }

        // Only unquoted identifiers can be keywords, compared without case. A quoted "SELECT"
        // therefore stays a name.
        bool isKeyword(const Token &t, const char *word) const
        {
            return t.kind == TokenKind::Identifier && t.length > 0
                && t.text(m_sql).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
        }
        bool isOp(const Token &t, const char *op) const
        {
            // Compares the whole token text, so "<" does not match a "<=" token and the order of
            // tests among operators does not matter.
            return t.kind == TokenKind::Operator && t.length > 0 && t.text(m_sql) == QLatin1String(op);
        }
        bool acceptKeyword(const char *word)
        {
            if (!atEnd() && isKeyword(peek(), word)) {
                ++m_i;
                return true;
            }
            return false;
        }
        bool acceptOp(const char *op)
        {
            if (!atEnd() && isOp(peek(), op)) {
                ++m_i;
                return true;
            }
            return false;
        }
        void expectKeyword(const char *word, const char *message)
        {
            if (!acceptKeyword(word))
                failAt(m_sql, here(), QLatin1String(message));
        }
        void expectOp(const char *op, const char *message)
        {
            if (!acceptOp(op))
                failAt(m_sql, here(), QLatin1String(message));
        }
        // Every closing parenthesis in the grammar goes through this call, so they all share the
        // ORA-00907 message.
        void expectClose() { expectOp(")", "ORA-00907: missing right parenthesis"); }
        // A stray semicolon gets ORA-00911, as Oracle reports it. Any other leftover token gets
        // ORA-00933.
        void expectEnd()
        {
            if (atEnd())
                return;
            if (isOp(peek(), ";"))
                failAt(m_sql, here(), QStringLiteral("ORA-00911: invalid character"));
            failAt(m_sql, here(), QStringLiteral("ORA-00933: SQL command not properly ended"));
        }
        [[noreturn]] void unsupported(const Token &at, const QString &construct)
        {
            failAt(m_sql, at.offset, unimplemented(construct));
        }

        // Upper-cases the text because reservedWords stores upper-case spellings. Quoted
        // identifiers are never reserved.
        bool isReserved(const Token &t) const
        {
            return t.kind == TokenKind::Identifier && reservedWords().contains(t.text(m_sql).toString().toUpper());
        }
        // Where a user name may stand: any quoted identifier, even "FROM", or an unquoted
        // identifier outside the reserved list.
        bool isName(const Token &t) const
        {
            return t.kind == TokenKind::QuotedIdentifier || (t.kind == TokenKind::Identifier && !isReserved(t));
        }
        // The two words that open a query. A parenthesis alone is not counted here, so callers
        // decide separately what "(" means.
        bool startsQuery(size_t k = 0) const { return isKeyword(peek(k), "SELECT") || isKeyword(peek(k), "WITH"); }

        // Bounds the recursion of the descent and the height of the tree.
        class Nest
        {
        public:
            // Scope guard created at each level of recursion. It raises the shared nesting count
            // and stops the parse once the count passes kMaxDepth, which bounds stack use for
            // inputs such as thousands of nested parentheses.
            Nest(Parser &p)
                : m_p(p)
            {
                if (++m_p.m_nesting > kMaxDepth)
                    failAt(m_p.m_sql, m_p.here(),
                        QStringLiteral("ORA-03001: unimplemented feature: nesting deeper than %1 levels")
                            .arg(kMaxDepth));
            }
            // Restores the count when the guarded scope ends, so sibling subtrees do not add to
            // each other's depth.
            ~Nest() { --m_p.m_nesting; }
            Nest(const Nest &) = delete;
            Nest &operator=(const Nest &) = delete;

        private:
            Parser &m_p;
        };

        // New nodes start with no children. Their depth is left at the Expr default until finish
        // or attach computes it.
        ExprPtr node(ExprKind kind, qsizetype pos)
        {
            auto e = std::make_unique<Expr>();
            e->kind = kind;
            e->pos = pos;
            return e;
        }
        // Recomputes the height after children were attached; refuses trees that
        // long operator chains made taller than the bound.
        ExprPtr finish(ExprPtr e)
        {
            // Depth is one more than the tallest child. It looks at plain arguments (a null
            // argument counts as 0), a sub-query, and the expressions of an OVER window. For
            // example, children of depth 2 and 4 give the node depth 5.
            int d = 0;
            for (const ExprPtr &a : e->args)
                d = std::max(d, a ? a->depth : 0);
            if (e->query)
                d = std::max(d, e->query->depth);
            if (e->over) {
                for (const ExprPtr &a : e->over->partitionBy)
                    d = std::max(d, a->depth);
                for (const OrderItem &o : e->over->orderBy)
                    d = std::max(d, o.expr->depth);
            }
            e->depth = d + 1;
            // This check catches height that Nest does not see. For example, "a + b + c + ..."
            // builds a left-leaning tree one level taller per operator without any further
            // recursion.
            if (e->depth > kMaxDepth)
                failAt(m_sql, e->pos,
                    QStringLiteral("ORA-03001: unimplemented feature: expressions nested deeper than %1 levels")
                        .arg(kMaxDepth));
            return e;
        }

        // Updates the parent's depth from only the new child, so appending to a long flat node
        // costs constant time instead of rescanning all earlier children.
        void attach(Expr &parent, ExprPtr child)
        {
            parent.depth = std::max(parent.depth, child->depth + 1);
            if (parent.depth > kMaxDepth)
                failAt(m_sql, parent.pos,
                    QStringLiteral("ORA-03001: unimplemented feature: expressions nested deeper than %1 levels")
                        .arg(kMaxDepth));
            parent.args.push_back(std::move(child));
        }

        // ---- names --------------------------------------------------------------

        QString name(const Token &t) const { return identifierName(m_sql, t); }

        // schema.table or table, for DML targets and FROM items.
        void tableName(QString &schema, QString &table)
        {
            // The first part must be a usable name, so a reserved word such as WHERE directly
            // after FROM is rejected as an invalid table name.
            if (!isName(peek()))
                failAt(m_sql, here(), QStringLiteral("ORA-00903: invalid table name"));
            table = name(take());
            if (isOp(peek(), ".")) {
                ++m_i;
                // After the dot, any unquoted identifier is accepted, reserved words included, as
                // well as any valid name.
                if (!isName(peek()) && peek().kind != TokenKind::Identifier)
                    failAt(m_sql, here(), QStringLiteral("ORA-00903: invalid table name"));
                // With a dot present, the first name read was the schema and the second is the
                // table.
                schema = table;
                table = name(take());
                // Three-part names such as a.b.c are rejected rather than read as schema, table
                // and alias.
                if (isOp(peek(), "."))
                    failAt(m_sql, here(), QStringLiteral("ORA-00933: SQL command not properly ended"));
            }
            // A database link, as in "t@remote", is reported as unsupported instead of being
            // misread as an operator.
            if (isOp(peek(), "@"))
                unsupported(peek(), QStringLiteral("database links"));
        }

        // With AS, a name must follow. Without AS, any non-reserved name is taken as the alias.
        // Clause-opening words are in the reserved list, so "FROM t WHERE" never takes WHERE as an
        // alias.
        QString optionalAlias(bool allowAs)
        {
            if (allowAs && acceptKeyword("AS")) {
                if (!isName(peek()))
                    failAt(m_sql, here(), QStringLiteral("ORA-00923: FROM keyword not found where expected"));
                return name(take());
            }
            // A quoted identifier is always accepted as an alias, even if its text is a keyword.
            if (isName(peek()))
                return name(take());
            return {};
        }

        // ---- statements ---------------------------------------------------------

        void insertStatement(Statement &st)
        {
            take(); // INSERT
            // INSERT ALL and INSERT FIRST are refused before INTO is demanded, so they get a clear
            // message instead of ORA-00925.
            if (isKeyword(peek(), "ALL") || isKeyword(peek(), "FIRST"))
                unsupported(peek(), QStringLiteral("multi-table INSERT"));
            expectKeyword("INTO", "ORA-00925: missing INTO keyword");
            st.kind = Statement::Insert;
            tableName(st.target.schema, st.target.table);
            // A name between the target and VALUES or the column list is the target's alias, as in
            // "INSERT INTO t x VALUES (...)".
            if (isName(peek()) && !isKeyword(peek(), "VALUES"))
                st.target.alias = name(take());
            // "(" followed by SELECT or WITH starts the source query, not a column list, as in
            // "INSERT INTO t (SELECT ...)". Such a parenthesis is left for query() to consume.
            if (isOp(peek(), "(") && !startsQuery(1)) {
                ++m_i;
                do {
                    st.columns.append(columnName());
                } while (acceptOp(","));
                expectClose();
            }
            if (acceptKeyword("VALUES")) {
                // The VALUES list is stored as plain expressions. No count is compared with the
                // column list here.
                expectOp("(", "ORA-00936: missing expression");
                do {
                    st.values.push_back(expr());
                } while (acceptOp(","));
                expectClose();
            } else if (startsQuery() || isOp(peek(), "(")) {
                st.query = query();
            } else {
                failAt(m_sql, here(), QStringLiteral("ORA-00926: missing VALUES keyword"));
            }
            // These clauses are checked only after the body has parsed, so they are named only
            // when they stand at this point.
            if (isKeyword(peek(), "RETURNING") || isKeyword(peek(), "LOG"))
                unsupported(peek(), identifierName(m_sql, peek()) + QStringLiteral(" clauses"));
        }

        // A column of a DML statement: the last part of a dotted name.
        QString columnName()
        {
            // ROWID is reserved but is still accepted as a column of a DML statement.
            if (!isName(peek()) && !isKeyword(peek(), "ROWID"))
                failAt(m_sql, here(), QStringLiteral("ORA-00904: invalid identifier"));
            QString n = name(take());
            // Qualifiers are dropped and only the last part is kept, so "t.col" and "s.t.col" both
            // yield col.
            while (isOp(peek(), ".")) {
                ++m_i;
                if (!isName(peek()))
                    failAt(m_sql, here(), QStringLiteral("ORA-00904: invalid identifier"));
                n = name(take());
            }
            return n;
        }

        void updateStatement(Statement &st)
        {
            take(); // UPDATE
            st.kind = Statement::Update;
            tableName(st.target.schema, st.target.table);
            // An update target may take an alias without AS, for example "UPDATE emp e SET e.sal =
            // 1". columnName then drops the e. qualifier.
            if (isName(peek()))
                st.target.alias = name(take());
            expectKeyword("SET", "ORA-00971: missing SET keyword");
            do {
                // A parenthesis at the start of an assignment means "(a, b) = (SELECT ...)", which
                // has no supported form.
                if (isOp(peek(), "("))
                    unsupported(peek(), QStringLiteral("UPDATE of a column list from a sub-query"));
                Assignment a;
                a.column = columnName();
                expectOp("=", "ORA-00927: missing equal sign");
                if (isKeyword(peek(), "DEFAULT"))
                    unsupported(peek(), QStringLiteral("DEFAULT in UPDATE"));
                a.value = expr();
                st.assignments.push_back(std::move(a));
            } while (acceptOp(","));
            // WHERE is optional, so an UPDATE without it keeps st.where empty.
            if (acceptKeyword("WHERE"))
                st.where = expr();
            if (isKeyword(peek(), "RETURNING") || isKeyword(peek(), "LOG"))
                unsupported(peek(), identifierName(m_sql, peek()) + QStringLiteral(" clauses"));
        }

        void deleteStatement(Statement &st)
        {
            take(); // DELETE
            st.kind = Statement::Delete;
            // Oracle's FROM after DELETE is optional, so "DELETE t" and "DELETE FROM t" parse
            // alike.
            acceptKeyword("FROM");
            if (isOp(peek(), "("))
                unsupported(peek(), QStringLiteral("DELETE from a sub-query"));
            tableName(st.target.schema, st.target.table);
            if (isName(peek()))
                st.target.alias = name(take());
            if (acceptKeyword("WHERE"))
                st.where = expr();
            if (isKeyword(peek(), "RETURNING") || isKeyword(peek(), "LOG"))
                unsupported(peek(), identifierName(m_sql, peek()) + QStringLiteral(" clauses"));
        }

        // BEGIN call; [call; ...] END [label];  -- procedure calls and NULL only.
        void block(Statement &st)
        {
            // Each statement of the block is stored in st.calls, either a procedure call node or a
            // Null node for a NULL statement.
            take(); // BEGIN
            st.kind = Statement::Block;
            // The loop runs until END. An end of input inside the block is reported first, because
            // the sentinel never matches END.
            while (!isKeyword(peek(), "END")) {
                if (atEnd())
                    failAt(m_sql, here(), QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\""));
                const Token &t = peek();
                // "NULL;" is kept as a Null node, so the non-empty check at the end accepts a
                // block that holds only NULL statements.
                if (isKeyword(t, "NULL")) {
                    ++m_i;
                    st.calls.push_back(node(ExprKind::Null, t.offset));
                } else if (isName(t) && isOp(peek(1), ":=")) {
                    unsupported(peek(1), QStringLiteral("PL/SQL assignments"));
                } else if (isName(t) && (isOp(peek(1), ".") || isOp(peek(1), "(") || isOp(peek(1), ";"))) {
                    st.calls.push_back(procedureCall());
                } else {
                    unsupported(t, QStringLiteral("PL/SQL statements other than procedure calls"));
                }
                // Every statement of the block must end in a semicolon. A trailing ":=" is checked
                // first, so assignments reached this way also get the unsupported-feature message.
                if (!acceptOp(";")) {
                    if (isOp(peek(), ":="))
                        unsupported(peek(), QStringLiteral("PL/SQL assignments"));
                    failAt(m_sql, here(), QStringLiteral("PLS-00103: Encountered a symbol when expecting \";\""));
                }
            }
            take(); // END
            // An optional label after END, as in "END my_block;", is skipped without being
            // compared with anything.
            if (isName(peek()))
                ++m_i; // END label
            acceptOp(";");
            // A trailing "/", as SQL*Plus-style scripts write it, is allowed after the optional
            // semicolon.
            acceptOp("/");
            expectEnd();
            // The check runs after the END is read, so "BEGIN END;" fails with an error at the end
            // of the text.
            if (st.calls.empty())
                failAt(m_sql, here(), QStringLiteral("PLS-00103: Encountered the symbol \"END\""));
        }

        // Reads a dotted name of at most three parts, for example schema.package.procedure, into a
        // Function node with optional arguments.
        ExprPtr procedureCall()
        {
            const qsizetype pos = here();
            QStringList parts;
            parts.append(name(take()));
            while (isOp(peek(), ".")) {
                ++m_i;
                // After a dot, reserved words are accepted as parts, just as in tableName.
                if (!isName(peek()) && peek().kind != TokenKind::Identifier)
                    failAt(m_sql, here(), QStringLiteral("PLS-00103: Encountered an unexpected symbol"));
                parts.append(name(take()));
            }
            if (parts.size() > 3)
                failAt(m_sql, pos, QStringLiteral("PLS-00302: component must be declared"));
            ExprPtr call = node(ExprKind::Function, pos);
            call->parts = parts;
            // text holds the dotted parts joined back together, for example "pkg.proc" for the
            // parts pkg and proc.
            call->text = parts.join(QLatin1Char('.'));
            // Without parentheses the call node has no arguments. arguments consumes the closing
            // parenthesis itself.
            if (acceptOp("("))
                arguments(*call);
            return finish(std::move(call));
        }

        // Each error here is reported at the statement's first offset, so no message can quote the
        // role or password text that follows.
        void setRole(Statement &st)
        {
            // Nothing of this statement's text may reach an error: it holds a password.
            const qsizetype start = here();
            take(); // SET
            take(); // ROLE
            st.kind = Statement::SetRole;
            // SET ROLE NONE and SET ROLE ALL are refused before the role name is read.
            if (isKeyword(peek(), "NONE") || isKeyword(peek(), "ALL"))
                failAt(m_sql, start, unimplemented(QStringLiteral("SET ROLE NONE and SET ROLE ALL")));
            if (!isName(peek()))
                failAt(m_sql, start, QStringLiteral("ORA-01919: role does not exist"));
            st.role = name(take());
            if (acceptKeyword("IDENTIFIED")) {
                if (!acceptKeyword("BY"))
                    failAt(m_sql, start, QStringLiteral("ORA-00924: missing BY keyword"));
                st.hasPassword = true;
                // A quoted password is taken through name like any quoted identifier.
                if (peek().kind == TokenKind::QuotedIdentifier) {
                    st.password = name(take());
                } else {
                    // An unquoted password is kept as typed; adjacent tokens ("1ABC"
                    // reads as a number and a name) are one word.
                    bool any = false;
                    qsizetype end = -1;
                    // Joins tokens only while each one starts exactly where the previous one
                    // ended. For example, "1ABC" tokenizes as Number "1" at offset 30, length 1,
                    // giving end 31, and then Identifier "ABC" at offset 31, so it joins to
                    // "1ABC". A blank between tokens stops the word.
                    while (!atEnd() && (peek().kind == TokenKind::Identifier || peek().kind == TokenKind::Number)
                        && (!any || peek().offset == end)) {
                        const Token &t = take();
                        st.password += t.text(m_sql).toString();
                        end = t.offset + t.length;
                        any = true;
                    }
                    // IDENTIFIED BY with nothing usable after it is refused.
                    if (!any)
                        failAt(m_sql, start, QStringLiteral("ORA-00988: missing or invalid password(s)"));
                }
            }
            // Only one role is supported. A comma after the first role is refused.
            if (isOp(peek(), ","))
                failAt(m_sql, start, unimplemented(QStringLiteral("SET ROLE with several roles")));
            acceptOp(";");
            // Anything left after the optional semicolon is refused at the statement start.
            if (!atEnd())
                failAt(m_sql, start, QStringLiteral("ORA-00933: SQL command not properly ended"));
        }

        // ---- queries ------------------------------------------------------------

        QueryPtr query()
        {
            // Each query level holds a Nest, so sub-queries nested in FROM, WHERE or the select
            // list all count toward kMaxDepth.
            Nest nest(*this);
            auto q = std::make_unique<Query>();
            // Common table expressions come first. Each one's body is a full query in parentheses,
            // and its column list is optional.
            if (isKeyword(peek(), "WITH")) {
                ++m_i;
                do {
                    CommonTable ct;
                    if (!isName(peek()))
                        failAt(m_sql, here(), QStringLiteral("ORA-00904: invalid identifier"));
                    ct.name = name(take());
                    if (acceptOp("(")) {
                        do {
                            if (!isName(peek()))
                                failAt(m_sql, here(), QStringLiteral("ORA-00904: invalid identifier"));
                            ct.columns.append(name(take()));
                        } while (acceptOp(","));
                        expectClose();
                    }
                    expectKeyword("AS", "ORA-00905: missing keyword");
                    expectOp("(", "ORA-00906: missing left parenthesis");
                    ct.query = query();
                    expectClose();
                    // A query's depth covers its WITH bodies, its terms and its ORDER BY
                    // expressions, so an Expr holding this query through finish inherits the true
                    // height.
                    q->depth = std::max(q->depth, ct.query->depth + 1);
                    q->with.push_back(std::move(ct));
                } while (acceptOp(","));
            }
            // terms and setOps alternate: n terms are joined by n-1 operators. For example, "A
            // UNION ALL B MINUS C" gives the terms A, B, C and the operators "UNION ALL" and
            // "EXCEPT". MINUS is stored under SQLite's name.
            q->terms.push_back(term(*q));
            for (;;) {
                if (acceptKeyword("UNION")) {
                    q->setOps.push_back(acceptKeyword("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
                } else if (acceptKeyword("INTERSECT")) {
                    q->setOps.push_back(QStringLiteral("INTERSECT"));
                } else if (acceptKeyword("MINUS")) {
                    q->setOps.push_back(QStringLiteral("EXCEPT"));
                } else {
                    break;
                }
                q->terms.push_back(term(*q));
            }
            // ORDER BY, OFFSET and FETCH are read after all set operators, so they apply to the
            // compound query as a whole, not to its last term.
            if (isKeyword(peek(), "ORDER")) {
                ++m_i;
                if (isKeyword(peek(), "SIBLINGS"))
                    unsupported(peek(), QStringLiteral("ORDER SIBLINGS BY"));
                expectKeyword("BY", "ORA-00924: missing BY keyword");
                orderItems(q->orderBy);
                for (const OrderItem &o : q->orderBy)
                    q->depth = std::max(q->depth, o.expr->depth + 1);
            }
            // OFFSET requires ROW or ROWS after its expression.
            if (acceptKeyword("OFFSET")) {
                q->offset = expr();
                if (!acceptKeyword("ROWS") && !acceptKeyword("ROW"))
                    failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
            }
            // FETCH FIRST and FETCH NEXT are the same. The PERCENT and WITH TIES forms are
            // refused, and ONLY is required.
            if (isKeyword(peek(), "FETCH")) {
                ++m_i;
                if (!acceptKeyword("FIRST") && !acceptKeyword("NEXT"))
                    failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
                q->fetch = expr();
                if (isKeyword(peek(), "PERCENT"))
                    unsupported(peek(), QStringLiteral("FETCH ... PERCENT"));
                if (!acceptKeyword("ROWS") && !acceptKeyword("ROW"))
                    failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
                if (isKeyword(peek(), "WITH"))
                    unsupported(peek(), QStringLiteral("FETCH ... WITH TIES"));
                expectKeyword("ONLY", "ORA-00905: missing keyword");
            }
            // FOR UPDATE is refused at the query level, after any ORDER BY or FETCH.
            if (isKeyword(peek(), "FOR"))
                unsupported(peek(), QStringLiteral("FOR UPDATE"));
            return q;
        }

        // A term is either a parenthesised query, which may itself be compound, or a single SELECT
        // block.
        QueryTerm term(Query &q)
        {
            QueryTerm t;
            if (acceptOp("(")) {
                t.nested = query();
                expectClose();
                q.depth = std::max(q.depth, t.nested->depth + 1);
                return t;
            }
            // When the input has ended, a missing SELECT gets ORA-00928. When another token stands
            // where SELECT should be, it gets ORA-00933.
            if (!isKeyword(peek(), "SELECT"))
                failAt(m_sql, here(),
                    atEnd() ? QStringLiteral("ORA-00928: missing SELECT keyword")
                            : QStringLiteral("ORA-00933: SQL command not properly ended"));
            // select raises the enclosing query's depth directly through the reference it
            // receives.
            t.select = select(q.depth);
            return t;
        }

        // Parses one SELECT block up to, but not including, any set operator or ORDER BY, and
        // raises depth for each expression and FROM sub-query it contains.
        std::unique_ptr<Select> select(int &depth)
        {
            auto s = std::make_unique<Select>();
            s->pos = here();
            take(); // SELECT
            // UNIQUE is Oracle's synonym for DISTINCT. ALL is the default and is simply skipped.
            if (acceptKeyword("DISTINCT") || acceptKeyword("UNIQUE"))
                s->distinct = true;
            else
                acceptKeyword("ALL");
            // Null expressions, such as an absent WHERE, are skipped, so only present clauses
            // raise the depth.
            auto grow = [&depth](const ExprPtr &e) {
                if (e)
                    depth = std::max(depth, e->depth + 1);
            };
            do {
                s->items.push_back(selectItem());
                grow(s->items.back().expr);
            } while (acceptOp(","));
            if (isKeyword(peek(), "INTO"))
                unsupported(peek(), QStringLiteral("SELECT ... INTO"));
            // Oracle needs FROM in every query, so "SELECT 1" fails and has to be written "SELECT
            // 1 FROM DUAL".
            if (!acceptKeyword("FROM"))
                failAt(m_sql, here(), QStringLiteral("ORA-00923: FROM keyword not found where expected"));
            fromList(*s);
            // Both a FROM sub-query and a join's ON condition count toward the query's height.
            for (const FromItem &f : s->from) {
                if (f.query)
                    depth = std::max(depth, f.query->depth + 1);
                grow(f.on);
            }
            if (acceptKeyword("WHERE")) {
                s->where = expr();
                grow(s->where);
            }
            if (isKeyword(peek(), "START") || isKeyword(peek(), "CONNECT"))
                unsupported(peek(), QStringLiteral("CONNECT BY hierarchical queries"));
            if (isKeyword(peek(), "GROUP")) {
                ++m_i;
                expectKeyword("BY", "ORA-00924: missing BY keyword");
                // ROLLUP, CUBE and GROUPING SETS are named in the error when they open the GROUP
                // BY list.
                if (isKeyword(peek(), "ROLLUP") || isKeyword(peek(), "CUBE") || isKeyword(peek(), "GROUPING"))
                    unsupported(peek(), identifierName(m_sql, peek()));
                do {
                    s->groupBy.push_back(expr());
                    grow(s->groupBy.back());
                } while (acceptOp(","));
            }
            if (acceptKeyword("HAVING")) {
                s->having = expr();
                grow(s->having);
            }
            // MODEL, PIVOT and UNPIVOT are named in the error only when they follow the HAVING
            // position.
            if (isKeyword(peek(), "MODEL") || isKeyword(peek(), "PIVOT") || isKeyword(peek(), "UNPIVOT"))
                unsupported(peek(), identifierName(m_sql, peek()));
            return s;
        }

        // Handles "*", qualified stars such as t.* and s.t.*, and otherwise an expression with an
        // optional alias.
        SelectItem selectItem()
        {
            SelectItem item;
            const qsizetype pos = here();
            if (acceptOp("*")) {
                item.expr = node(ExprKind::Star, pos);
                return item;
            }
            // t.* and schema.t.*
            size_t k = 0;
            QStringList qualifier;
            // Looks ahead without consuming. For example, in "s.t.*" k moves from 0 to 2 to 4,
            // peek(4) is "*", m_i advances by 5, and the qualifier holds s and t. If no star
            // follows the dots, m_i is unchanged and the tokens are parsed again as an expression.
            while (isName(peek(k)) && isOp(peek(k + 1), ".")) {
                qualifier.append(name(peek(k)));
                k += 2;
                if (isOp(peek(k), "*")) {
                    m_i += k + 1;
                    item.expr = node(ExprKind::Star, pos);
                    item.expr->parts = qualifier;
                    // At most schema and table may qualify a star. "a.b.c.*" is refused at the
                    // item's start.
                    if (qualifier.size() > 2)
                        failAt(m_sql, pos, QStringLiteral("ORA-00904: invalid identifier"));
                    return item;
                }
            }
            const size_t first = m_i;
            item.expr = expr();
            // The token range just consumed gives the heading for an unaliased column, built by
            // sourceText below.
            item.expr->sourceName = sourceText(first, m_i);
            item.alias = optionalAlias(true);
            return item;
        }

        // Oracle's heading of an unaliased expression: its text in capitals without
        // blanks; quoted names and string literals as written.
        QString sourceText(size_t from, size_t to) const
        {
            // Trivia is already gone, so the pieces join with no blanks. For example, "nvl(a, 0)"
            // gives the tokens nvl ( a , 0 ) and the heading "NVL(A,0)".
            QString out;
            for (size_t i = from; i < to && i < m_tokens.size(); ++i) {
                const Token &t = m_tokens[i];
                if (t.kind == TokenKind::Identifier)
                    out += t.text(m_sql).toString().toUpper();
                else
                    out += t.text(m_sql);
            }
            return out;
        }

        void fromList(Select &s)
        {
            // The first item takes the Comma join kind, as does every item after a comma.
            s.from.push_back(fromItem(FromItem::Comma));
            for (;;) {
                if (acceptOp(",")) {
                    s.from.push_back(fromItem(FromItem::Comma));
                    continue;
                }
                // NATURAL only prefixes the join keyword that follows it. A NATURAL without a join
                // is refused below.
                bool natural = false;
                if (isKeyword(peek(), "NATURAL")) {
                    natural = true;
                    ++m_i;
                }
                FromItem::Join join;
                if (acceptKeyword("JOIN")) {
                    join = FromItem::Inner;
                } else if (isKeyword(peek(), "INNER") && isKeyword(peek(1), "JOIN")) {
                    m_i += 2;
                    join = FromItem::Inner;
                } else if (isKeyword(peek(), "CROSS") && isKeyword(peek(1), "JOIN")) {
                    m_i += 2;
                    join = FromItem::Cross;
                } else if (isKeyword(peek(), "LEFT") || isKeyword(peek(), "RIGHT") || isKeyword(peek(), "FULL")) {
                    const Token &t = take();
                    join = isKeyword(t, "LEFT") ? FromItem::Left
                        : isKeyword(t, "RIGHT") ? FromItem::Right
                                                : FromItem::Full;
                    acceptKeyword("OUTER");
                    expectKeyword("JOIN", "ORA-00905: missing keyword");
                } else if (isKeyword(peek(), "CROSS") || isKeyword(peek(), "OUTER")) {
                    unsupported(peek(), QStringLiteral("APPLY joins"));
                } else {
                    if (natural)
                        failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
                    break;
                }
                FromItem item = fromItem(join);
                item.natural = natural;
                // Inner, left, right and full joins need ON or USING unless they are NATURAL.
                // Cross and natural joins take neither clause here.
                if (join != FromItem::Cross && !natural) {
                    if (acceptKeyword("ON")) {
                        item.on = expr();
                    } else if (acceptKeyword("USING")) {
                        expectOp("(", "ORA-00906: missing left parenthesis");
                        do {
                            if (!isName(peek()))
                                failAt(m_sql, here(), QStringLiteral("ORA-00904: invalid identifier"));
                            item.usingColumns.append(name(take()));
                        } while (acceptOp(","));
                        expectClose();
                    } else {
                        failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
                    }
                }
                s.from.push_back(std::move(item));
            }
        }

        // Reads one FROM source, a sub-query or a table name, with an optional alias. Callers set
        // the natural flag and the join condition.
        FromItem fromItem(FromItem::Join join)
        {
            FromItem f;
            f.join = join;
            f.pos = here();
            if (isOp(peek(), "(")) {
                // "(" counts as a sub-query when SELECT, WITH or another "(" follows, so "((SELECT
                // ...))" works. Any other parenthesis is a parenthesised join, which is refused.
                if (!startsQuery(1) && !isOp(peek(1), "("))
                    unsupported(peek(), QStringLiteral("parenthesised joins"));
                ++m_i;
                f.kind = FromItem::Subquery;
                f.query = query();
                expectClose();
            } else {
                const Token &t = peek();
                if ((isKeyword(t, "TABLE") || isKeyword(t, "LATERAL") || isKeyword(t, "ONLY")
                        || isKeyword(t, "XMLTABLE") || isKeyword(t, "JSON_TABLE") || isKeyword(t, "THE"))
                    && isOp(peek(1), "("))
                    unsupported(t, identifierName(m_sql, t) + QStringLiteral("(...) in FROM"));
                tableName(f.schema, f.table);
                // The table DUAL, unqualified or under SYS or PUBLIC, is marked Dual. Any other
                // schema's DUAL stays an ordinary table.
                if (f.table == QLatin1String("DUAL")
                    && (f.schema.isEmpty() || f.schema == QLatin1String("SYS") || f.schema == QLatin1String("PUBLIC")))
                    f.kind = FromItem::Dual;
                // PARTITION, SUBPARTITION and SAMPLE are refused only in their clause forms.
                // Otherwise such a word is left to optionalAlias.
                if ((isKeyword(peek(), "PARTITION") || isKeyword(peek(), "SUBPARTITION") || isKeyword(peek(), "SAMPLE"))
                    && (isOp(peek(1), "(") || isKeyword(peek(1), "BLOCK") || isKeyword(peek(1), "FOR")))
                    unsupported(peek(), identifierName(m_sql, peek()) + QStringLiteral(" clauses"));
                // AS OF is refused here, before optionalAlias would read AS.
                if (isKeyword(peek(), "AS") && isKeyword(peek(1), "OF"))
                    unsupported(peek(), QStringLiteral("flashback queries (AS OF)"));
            }
            // Oracle takes no AS before a table alias; accepting one costs nothing.
            f.alias = optionalAlias(true);
            return f;
        }

        // Shared by query ORDER BY and window ORDER BY. Each item may carry DESC or ASC, then
        // NULLS FIRST or NULLS LAST.
        void orderItems(std::vector<OrderItem> &out)
        {
            do {
                OrderItem o;
                o.expr = expr();
                if (acceptKeyword("DESC"))
                    o.descending = true;
                else
                    acceptKeyword("ASC");
                // NULLS must be followed by FIRST or LAST. Otherwise ORA-00905 is reported.
                if (acceptKeyword("NULLS")) {
                    if (acceptKeyword("FIRST"))
                        o.nulls = OrderItem::First;
                    else if (acceptKeyword("LAST"))
                        o.nulls = OrderItem::Last;
                    else
                        failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
                }
                out.push_back(std::move(o));
            } while (acceptOp(","));
        }

        // ---- expressions --------------------------------------------------------

        ExprPtr expr()
        {
            // Entry point for any expression. Precedence rises along the chain: OR, then AND, then
            // NOT, then comparisons, then + - ||, then * /, then unary signs, then primaries. Each
            // parenthesised or sub-expression that re-enters here takes one Nest level.
            Nest nest(*this);
            return orExpr();
        }

        ExprPtr orExpr()
        {
            // A chain such as "a OR b OR c" becomes one Or node with three arguments, not a nested
            // tree. A lone operand is returned unwrapped.
            ExprPtr left = andExpr();
            if (!isKeyword(peek(), "OR"))
                return left;
            ExprPtr n = node(ExprKind::Or, left->pos);
            n->args.push_back(std::move(left));
            while (acceptKeyword("OR"))
                n->args.push_back(andExpr());
            return finish(std::move(n));
        }

        ExprPtr andExpr()
        {
            // Same flat n-ary shape as orExpr, so a long AND chain adds only one level of height.
            ExprPtr left = notExpr();
            if (!isKeyword(peek(), "AND"))
                return left;
            ExprPtr n = node(ExprKind::And, left->pos);
            n->args.push_back(std::move(left));
            while (acceptKeyword("AND"))
                n->args.push_back(notExpr());
            return finish(std::move(n));
        }

        // Each NOT recurses, so "NOT NOT NOT x" nests. Every level takes a Nest, which keeps a
        // long run of NOTs within kMaxDepth.
        ExprPtr notExpr()
        {
            if (isKeyword(peek(), "NOT")) {
                Nest nest(*this);
                ExprPtr n = node(ExprKind::Not, take().offset);
                n->args.push_back(notExpr());
                return finish(std::move(n));
            }
            return comparison();
        }

        ExprPtr comparison()
        {
            // EXISTS must be followed by a parenthesised query. Its only child is the query, whose
            // depth finish adds.
            if (isKeyword(peek(), "EXISTS") && isOp(peek(1), "(")) {
                ExprPtr e = node(ExprKind::Exists, take().offset);
                ++m_i; // (
                if (!startsQuery())
                    failAt(m_sql, here(), QStringLiteral("ORA-00928: missing SELECT keyword"));
                e->query = query();
                expectClose();
                return finish(std::move(e));
            }
            ExprPtr left = additive();
            const Token &t = peek();
            // All inequality spellings are stored as "<>". The right-hand side is additive, so a
            // comparison never takes another comparison as its operand.
            static const char *const ops[] = { "=", "<>", "!=", "^=", "~=", "<", ">", "<=", ">=" };
            for (const char *op : ops) {
                if (!isOp(t, op))
                    continue;
                ++m_i;
                QString o = QLatin1String(op);
                if (o == QLatin1String("!=") || o == QLatin1String("^=") || o == QLatin1String("~="))
                    o = QStringLiteral("<>");
                // ANY, SOME or ALL followed by "(" turns the comparison into a quantified one.
                // quantified handles only the forms that map to IN.
                if ((isKeyword(peek(), "ANY") || isKeyword(peek(), "SOME") || isKeyword(peek(), "ALL"))
                    && isOp(peek(1), "("))
                    return quantified(std::move(left), o);
                ExprPtr c = node(ExprKind::Compare, t.offset);
                c->text = o;
                c->args.push_back(std::move(left));
                c->args.push_back(additive());
                return finish(std::move(c));
            }
            // Only IS NULL and IS NOT NULL are accepted. Any other word after IS is named in the
            // error, for example "IS NAN conditions".
            if (isKeyword(t, "IS")) {
                ++m_i;
                ExprPtr e = node(ExprKind::IsNull, t.offset);
                e->negated = acceptKeyword("NOT");
                if (!acceptKeyword("NULL")) {
                    if (atEnd())
                        failAt(m_sql, here(), QStringLiteral("ORA-00908: missing NULL keyword"));
                    unsupported(
                        peek(), QStringLiteral("IS %1 conditions").arg(peek().text(m_sql).toString().toUpper()));
                }
                e->args.push_back(std::move(left));
                return finish(std::move(e));
            }
            bool negated = false;
            // NOT is consumed here only when LIKE, IN or BETWEEN follows. Otherwise it is left for
            // the caller.
            if (isKeyword(t, "NOT")
                && (isKeyword(peek(1), "LIKE") || isKeyword(peek(1), "IN") || isKeyword(peek(1), "BETWEEN"))) {
                negated = true;
                ++m_i;
            }
            const Token &k = peek();
            if (isKeyword(k, "LIKE")) {
                ++m_i;
                ExprPtr e = node(ExprKind::Like, k.offset);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->args.push_back(additive());
                // An ESCAPE clause adds a third argument, so a Like node has two or three
                // arguments.
                if (acceptKeyword("ESCAPE"))
                    e->args.push_back(additive());
                return finish(std::move(e));
            }
            // The LIKEC, LIKE2 and LIKE4 variants are refused under their upper-cased spelling.
            if (isKeyword(k, "LIKEC") || isKeyword(k, "LIKE2") || isKeyword(k, "LIKE4"))
                unsupported(k, k.text(m_sql).toString().toUpper());
            if (isKeyword(k, "IN")) {
                ++m_i;
                return inList(std::move(left), negated, k.offset);
            }
            if (isKeyword(k, "BETWEEN")) {
                ++m_i;
                ExprPtr e = node(ExprKind::Between, k.offset);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->args.push_back(additive());
                // Between nodes have exactly three arguments: the value, the lower bound and the
                // upper bound. The AND here belongs to BETWEEN, because the bounds are read as
                // additive and never reach andExpr.
                expectKeyword("AND", "ORA-00905: missing keyword");
                e->args.push_back(additive());
                return finish(std::move(e));
            }
            return left;
        }

        // Called with the IN keyword already consumed, or the ANY/SOME/ALL word for quantified
        // comparisons. A query inside the parentheses makes an InQuery node. Otherwise the first
        // argument is the tested value and the rest are the listed values.
        ExprPtr inList(ExprPtr left, bool negated, qsizetype pos)
        {
            expectOp("(", "ORA-00906: missing left parenthesis");
            if (startsQuery()) {
                ExprPtr e = node(ExprKind::InQuery, pos);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->query = query();
                expectClose();
                return finish(std::move(e));
            }
            ExprPtr e = node(ExprKind::InList, pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            do {
                e->args.push_back(expr());
            } while (acceptOp(","));
            expectClose();
            return finish(std::move(e));
        }

        // = ANY (...) is IN, <> ALL (...) is NOT IN; the other quantified
        // comparisons have no SQLite form.
        ExprPtr quantified(ExprPtr left, const QString &op)
        {
            // SOME counts as ANY. For example, "x = ANY (1, 2)" parses as "x IN (1, 2)" and "x <>
            // ALL (SELECT ...)" as "x NOT IN (SELECT ...)".
            const Token &q = take();
            const bool any = !isKeyword(q, "ALL");
            if (any && op == QLatin1String("="))
                return inList(std::move(left), false, q.offset);
            if (!any && op == QLatin1String("<>"))
                return inList(std::move(left), true, q.offset);
            // Other combinations, such as "> ALL", are named in the error with their operator.
            unsupported(q, QStringLiteral("%1 %2 comparisons").arg(op, q.text(m_sql).toString().toUpper()));
        }

        // + and - build left-leaning binary nodes. || builds one flat Concat node, so "a || b ||
        // c" has three arguments, and each further piece costs constant time through attach.
        ExprPtr additive()
        {
            ExprPtr left = multiplicative();
            for (;;) {
                const Token &t = peek();
                if (isOp(t, "||")) {
                    ++m_i;
                    // An operand that is already a Concat, including one returned bare from
                    // parentheses such as "(a || b) || c", is extended in place rather than
                    // wrapped.
                    if (left->kind != ExprKind::Concat) {
                        ExprPtr c = node(ExprKind::Concat, t.offset);
                        c->args.push_back(std::move(left));
                        left = finish(std::move(c));
                    }
                    // Appended in place: a chain of any length stays one flat node.
                    attach(*left, multiplicative());
                } else if (isOp(t, "+") || isOp(t, "-")) {
                    ++m_i;
                    ExprPtr a = node(ExprKind::Arith, t.offset);
                    a->text = t.text(m_sql).toString();
                    a->args.push_back(std::move(left));
                    a->args.push_back(multiplicative());
                    left = finish(std::move(a));
                } else {
                    return left;
                }
            }
        }

        // * and / nest to the left, so "a / b / c" is "(a / b) / c". Each step goes through
        // finish, which enforces the height bound.
        ExprPtr multiplicative()
        {
            ExprPtr left = unary();
            for (;;) {
                const Token &t = peek();
                if (!isOp(t, "*") && !isOp(t, "/"))
                    return left;
                ++m_i;
                ExprPtr a = node(ExprKind::Arith, t.offset);
                a->text = t.text(m_sql).toString();
                a->args.push_back(std::move(left));
                a->args.push_back(unary());
                left = finish(std::move(a));
            }
        }

        // A leading + is dropped and the operand returned as it is. A leading - makes a Negate
        // node. Each sign takes a Nest, so a long run such as "- - - x" is bounded.
        ExprPtr unary()
        {
            const Token &t = peek();
            if (isOp(t, "-") || isOp(t, "+")) {
                Nest nest(*this);
                ++m_i;
                ExprPtr operand = unary();
                if (isOp(t, "+"))
                    return operand;
                ExprPtr n = node(ExprKind::Negate, t.offset);
                n->args.push_back(std::move(operand));
                return finish(std::move(n));
            }
            // PRIOR and CONNECT_BY_ROOT appear only in hierarchical queries, which are refused.
            if (isKeyword(t, "PRIOR") || isKeyword(t, "CONNECT_BY_ROOT"))
                unsupported(t, QStringLiteral("CONNECT BY hierarchical queries"));
            return primary();
        }

        // Literal, parameter and parenthesis cases are handled here. Identifiers go to
        // identifierExpr and quoted identifiers straight to nameExpr, so a quoted name is never
        // read as a keyword.
        ExprPtr primary()
        {
            const Token &t = peek();
            if (atEnd())
                failAt(m_sql, here(), QStringLiteral("ORA-00936: missing expression"));
            switch (t.kind) {
            case TokenKind::Number: {
                ++m_i;
                ExprPtr e = node(ExprKind::Number, t.offset);
                e->text = t.text(m_sql).toString();
                // A number written with a trailing point is completed, for example "5." becomes
                // "5.0".
                if (e->text.endsWith(QLatin1Char('.')))
                    e->text.append(QLatin1Char('0'));
                return e;
            }
            case TokenKind::String: {
                ++m_i;
                // The string's content, as stringValue gives it, decides the check below. So "''"
                // in the source, an empty literal, becomes NULL.
                const QString v = stringValue(m_sql, t);
                // Oracle has no empty string: '' is NULL.
                if (v.isEmpty())
                    return node(ExprKind::Null, t.offset);
                ExprPtr e = node(ExprKind::String, t.offset);
                e->text = v;
                return e;
            }
            case TokenKind::Parameter: {
                ++m_i;
                ExprPtr e = node(ExprKind::Param, t.offset);
                e->text = t.text(m_sql).toString();
                return e;
            }
            case TokenKind::Operator:
                // "(" opens one of three forms: a sub-query, a parenthesised expression returned
                // without a wrapper node, or a row such as "(a, b)" whose items become the Row
                // node's arguments.
                if (isOp(t, "(")) {
                    Nest nest(*this);
                    ++m_i;
                    if (startsQuery()) {
                        ExprPtr e = node(ExprKind::Subquery, t.offset);
                        e->query = query();
                        expectClose();
                        return finish(std::move(e));
                    }
                    ExprPtr first = expr();
                    if (!isOp(peek(), ",")) {
                        expectClose();
                        return first;
                    }
                    ExprPtr row = node(ExprKind::Row, t.offset);
                    row->args.push_back(std::move(first));
                    while (acceptOp(","))
                        row->args.push_back(expr());
                    expectClose();
                    return finish(std::move(row));
                }
                // Any other operator where an operand should start, such as "*" or ")", is a
                // missing expression.
                failAt(m_sql, t.offset, QStringLiteral("ORA-00936: missing expression"));
            case TokenKind::Identifier:
                return identifierExpr();
            case TokenKind::QuotedIdentifier:
                return nameExpr();
            default:
                failAt(m_sql, t.offset, QStringLiteral("ORA-00936: missing expression"));
            }
        }

        // Checks special words before taking the token as a name. The special forms TRIM, EXTRACT
        // and CAST are chosen only when "(" follows, so the same words stay usable as column
        // names.
        ExprPtr identifierExpr()
        {
            const Token &t = peek();
            const QString word = name(t);
            const bool call = isOp(peek(1), "(");
            if (word == QLatin1String("NULL")) {
                ++m_i;
                return node(ExprKind::Null, t.offset);
            }
            if (word == QLatin1String("CASE"))
                return caseExpr();
            // DATE counts as a literal keyword only when a string follows. Otherwise DATE falls
            // through to the reserved-word check.
            if (word == QLatin1String("DATE") && peek(1).kind == TokenKind::String)
                return dateLiteral();
            if ((word == QLatin1String("TIMESTAMP") || word == QLatin1String("INTERVAL"))
                && peek(1).kind == TokenKind::String)
                unsupported(t, word + QStringLiteral(" literals"));
            // CURRENT_DATE is stored as the SYSDATE pseudo-column. USER keeps its own name.
            if (word == QLatin1String("USER") || word == QLatin1String("SYSDATE")
                || word == QLatin1String("CURRENT_DATE")) {
                ++m_i;
                ExprPtr e = node(ExprKind::Pseudo, t.offset);
                e->text = word == QLatin1String("USER") ? word : QStringLiteral("SYSDATE");
                return e;
            }
            if (word == QLatin1String("SYSTIMESTAMP") || word == QLatin1String("CURRENT_TIMESTAMP")
                || word == QLatin1String("LOCALTIMESTAMP"))
                unsupported(t, word + QStringLiteral(" (TIMESTAMP values)"));
            if (word == QLatin1String("ROWNUM") || word == QLatin1String("UID"))
                unsupported(t, word);
            if (word == QLatin1String("LEVEL") || word == QLatin1String("CONNECT_BY_ISLEAF")
                || word == QLatin1String("CONNECT_BY_ISCYCLE"))
                unsupported(t, QStringLiteral("CONNECT BY hierarchical queries"));
            if (call && word == QLatin1String("TRIM"))
                return trimExpr();
            if (call && word == QLatin1String("EXTRACT"))
                return extractExpr();
            if (call && word == QLatin1String("CAST"))
                return castExpr();
            // Reserved words cannot start an expression, except ROWID, which is read as a column.
            if (isReserved(t) && word != QLatin1String("ROWID"))
                failAt(m_sql, t.offset, QStringLiteral("ORA-00936: missing expression"));
            return nameExpr();
        }

        // name[.name[.name]] [ (args) [OVER (...)] | (+) ]
        ExprPtr nameExpr()
        {
            const qsizetype pos = here();
            QStringList parts;
            parts.append(name(take()));
            // After a dot, any identifier is taken as the next part, reserved or not, as in
            // "t.level".
            while (isOp(peek(), ".")
                && (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::QuotedIdentifier)) {
                ++m_i;
                parts.append(name(take()));
            }
            // "t.*" is valid only as a whole select item, which selectItem handles first. Reaching
            // it here means it stands inside an expression.
            if (isOp(peek(), ".") && isOp(peek(1), "*"))
                failAt(m_sql, here(), QStringLiteral("ORA-00936: missing expression"));
            if (isOp(peek(), "@"))
                unsupported(peek(), QStringLiteral("database links"));
            if (parts.size() > 3)
                failAt(m_sql, pos, QStringLiteral("ORA-00904: invalid identifier"));
            // "(+)" is the outer-join mark on a column, not a call, so it is checked before the
            // parenthesis is read as an argument list.
            if (isOp(peek(), "(") && !(isOp(peek(1), "+") && isOp(peek(2), ")"))) {
                Nest nest(*this);
                ++m_i;
                ExprPtr f = node(ExprKind::Function, pos);
                f->parts = parts;
                f->text = parts.join(QLatin1Char('.'));
                arguments(*f);
                analytic(*f);
                return finish(std::move(f));
            }
            const QString last = parts.last();
            // NEXTVAL and CURRVAL after a dot are sequence uses and are refused. The error points
            // at the last name token.
            if (parts.size() > 1 && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL")))
                unsupported(m_tokens[m_i - 1], QStringLiteral("sequences (%1)").arg(last));
            ExprPtr c = node(ExprKind::Column, pos);
            c->parts = parts;
            if (isOp(peek(), "(") && isOp(peek(1), "+") && isOp(peek(2), ")")) {
                m_i += 3;
                c->outerMark = true;
            }
            return c;
        }

        // After the opening parenthesis; consumes the closing one.
        void arguments(Expr &f)
        {
            // Handles an empty list "f()", "COUNT(*)" (which sets starArg) and a DISTINCT or
            // UNIQUE prefix. ALL is skipped only when something other than ")" or "," follows it.
            if (acceptOp(")"))
                return;
            if (isOp(peek(), "*") && isOp(peek(1), ")")) {
                m_i += 2;
                f.starArg = true;
                return;
            }
            if (acceptKeyword("DISTINCT") || acceptKeyword("UNIQUE"))
                f.distinct = true;
            else if (isKeyword(peek(), "ALL") && !isOp(peek(1), ")") && !isOp(peek(1), ","))
                ++m_i;
            do {
                // "name => value" is checked before each argument, so a named argument is refused
                // instead of failing inside expr.
                if (isName(peek()) && isOp(peek(1), "=>"))
                    unsupported(peek(1), QStringLiteral("named arguments (=>)"));
                f.args.push_back(expr());
                if (isKeyword(peek(), "IGNORE") || isKeyword(peek(), "RESPECT"))
                    unsupported(peek(), QStringLiteral("IGNORE NULLS / RESPECT NULLS"));
            } while (acceptOp(","));
            expectClose();
        }

        // Refuses the aggregate clauses that may follow a call, then reads an optional OVER (...)
        // window with PARTITION BY, ORDER BY and a frame.
        void analytic(Expr &f)
        {
            if (isKeyword(peek(), "KEEP"))
                unsupported(peek(), QStringLiteral("KEEP (DENSE_RANK ...)"));
            if (isKeyword(peek(), "WITHIN"))
                unsupported(peek(), QStringLiteral("WITHIN GROUP"));
            if (isKeyword(peek(), "IGNORE") || isKeyword(peek(), "RESPECT"))
                unsupported(peek(), QStringLiteral("IGNORE NULLS / RESPECT NULLS"));
            if (!isKeyword(peek(), "OVER"))
                return;
            ++m_i;
            if (!acceptOp("(")) {
                // "OVER w", a name without parentheses, is a named window and is refused.
                if (isName(peek()))
                    unsupported(peek(), QStringLiteral("named windows"));
                failAt(m_sql, here(), QStringLiteral("ORA-00906: missing left parenthesis"));
            }
            auto w = std::make_unique<Window>();
            if (acceptKeyword("PARTITION")) {
                expectKeyword("BY", "ORA-00924: missing BY keyword");
                do {
                    w->partitionBy.push_back(expr());
                } while (acceptOp(","));
            }
            if (acceptKeyword("ORDER")) {
                if (isKeyword(peek(), "SIBLINGS"))
                    unsupported(peek(), QStringLiteral("ORDER SIBLINGS BY"));
                expectKeyword("BY", "ORA-00924: missing BY keyword");
                orderItems(w->orderBy);
                // A frame is read only after ORDER BY inside the window. frameUnits keeps ROWS or
                // RANGE as name gives it, and frameBetween records whether an end bound follows.
                if (isKeyword(peek(), "ROWS") || isKeyword(peek(), "RANGE")) {
                    w->frameUnits = name(take());
                    if (acceptKeyword("BETWEEN")) {
                        w->frameBetween = true;
                        w->frameStart = frameBound();
                        expectKeyword("AND", "ORA-00905: missing keyword");
                        w->frameEnd = frameBound();
                    } else {
                        w->frameStart = frameBound();
                    }
                }
            }
            if (isKeyword(peek(), "GROUPS") || isKeyword(peek(), "EXCLUDE"))
                unsupported(peek(), identifierName(m_sql, peek()) + QStringLiteral(" in windows"));
            expectClose();
            f.over = std::move(w);
        }

        // A bound is UNBOUNDED PRECEDING or FOLLOWING, CURRENT ROW, or an additive offset followed
        // by PRECEDING or FOLLOWING, for example "3 PRECEDING".
        FrameBound frameBound()
        {
            FrameBound b;
            if (acceptKeyword("UNBOUNDED")) {
                if (acceptKeyword("PRECEDING"))
                    b.kind = FrameBound::UnboundedPreceding;
                else if (acceptKeyword("FOLLOWING"))
                    b.kind = FrameBound::UnboundedFollowing;
                else
                    failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
                return b;
            }
            if (acceptKeyword("CURRENT")) {
                expectKeyword("ROW", "ORA-00905: missing keyword");
                b.kind = FrameBound::CurrentRow;
                return b;
            }
            b.offset = additive();
            if (acceptKeyword("PRECEDING"))
                b.kind = FrameBound::Preceding;
            else if (acceptKeyword("FOLLOWING"))
                b.kind = FrameBound::Following;
            else
                failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
            return b;
        }

        // Arguments are stored in one flat list: the optional operand, then WHEN and THEN pairs,
        // then the optional ELSE. For example, "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives the
        // arguments x, 1, 'a', 'b' with hasOperand and hasElse set.
        ExprPtr caseExpr()
        {
            Nest nest(*this);
            ExprPtr e = node(ExprKind::Case, take().offset);
            if (!isKeyword(peek(), "WHEN")) {
                e->hasOperand = true;
                e->args.push_back(expr());
            }
            // At least one WHEN is required, whether or not an operand was read.
            if (!isKeyword(peek(), "WHEN"))
                failAt(m_sql, here(), QStringLiteral("ORA-00905: missing keyword"));
            while (acceptKeyword("WHEN")) {
                e->args.push_back(expr());
                expectKeyword("THEN", "ORA-00905: missing keyword");
                e->args.push_back(expr());
            }
            if (acceptKeyword("ELSE")) {
                e->hasElse = true;
                e->args.push_back(expr());
            }
            expectKeyword("END", "ORA-00905: missing keyword");
            return finish(std::move(e));
        }

        // Accepts only year-month-day digits, with optional blanks around them. QDate rejects
        // impossible values such as month 13. The text is zero-padded with midnight appended, so
        // year 7, month 3, day 5 becomes "0007-03-05 00:00:00".
        ExprPtr dateLiteral()
        {
            const Token &kw = take();
            const Token &lit = take();
            const QString v = stringValue(m_sql, lit);
            static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
            const QRegularExpressionMatch m = re.match(v);
            const QDate d
                = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
            if (!d.isValid())
                failAt(m_sql, lit.offset, QStringLiteral("ORA-01861: literal does not match format string"));
            ExprPtr e = node(ExprKind::DateLiteral, kw.offset);
            e->text = QStringLiteral("%1-%2-%3 00:00:00")
                          .arg(d.year(), 4, 10, QLatin1Char('0'))
                          .arg(d.month(), 2, 10, QLatin1Char('0'))
                          .arg(d.day(), 2, 10, QLatin1Char('0'));
            return e;
        }

        // Builds a call to a library function by its fixed name. The internal flag marks it as
        // generated by the parser, not written by the user.
        ExprPtr internalCall(qsizetype pos, const char *function)
        {
            ExprPtr f = node(ExprKind::Function, pos);
            f->text = QLatin1String(function);
            f->parts = QStringList { f->text };
            f->internal = true;
            return f;
        }

        ExprPtr stringNode(qsizetype pos, const QString &v)
        {
            ExprPtr s = node(ExprKind::String, pos);
            s->text = v;
            return s;
        }

        // TRIM([LEADING|TRAILING|BOTH] [set] FROM source) and TRIM(source).
        ExprPtr trimExpr()
        {
            Nest nest(*this);
            const qsizetype pos = take().offset;
            // identifierExpr chose this path only because "(" follows, so the token skipped here
            // is that parenthesis.
            ++m_i; // (
            ExprPtr f = internalCall(pos, "ORA_TRIM");
            QString mode;
            if (isKeyword(peek(), "LEADING") || isKeyword(peek(), "TRAILING") || isKeyword(peek(), "BOTH"))
                mode = name(take()).left(1);
            ExprPtr set;
            ExprPtr source;
            if (!mode.isEmpty()) {
                if (!acceptKeyword("FROM")) {
                    set = expr();
                    expectKeyword("FROM", "ORA-00923: FROM keyword not found where expected");
                }
                source = expr();
            } else {
                // Without a mode, the first expression is the source unless FROM follows it, in
                // which case it was the trim set.
                source = expr();
                if (acceptKeyword("FROM")) {
                    set = std::move(source);
                    source = expr();
                }
            }
            expectClose();
            f->args.push_back(std::move(source));
            if (set || !mode.isEmpty()) {
                f->args.push_back(set ? std::move(set) : stringNode(pos, QStringLiteral(" ")));
                f->args.push_back(stringNode(pos, mode.isEmpty() ? QStringLiteral("B") : mode));
            }
            return finish(std::move(f));
        }

        // The field must be one of the six listed names, and a quoted identifier never matches.
        // The call gets the field as a string argument followed by the source expression.
        ExprPtr extractExpr()
        {
            Nest nest(*this);
            const qsizetype pos = take().offset;
            ++m_i; // (
            const Token &field = peek();
            static const QStringList fields { QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
                QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND") };
            const QString f = field.kind == TokenKind::Identifier ? name(field) : QString();
            if (!fields.contains(f))
                unsupported(field, QStringLiteral("EXTRACT of this field"));
            ++m_i;
            expectKeyword("FROM", "ORA-00923: FROM keyword not found where expected");
            ExprPtr call = internalCall(pos, "ORA_EXTRACT");
            call->args.push_back(stringNode(field.offset, f));
            call->args.push_back(expr());
            expectClose();
            return finish(std::move(call));
        }

        // Maps the target type to a conversion function. Only number, character and DATE types are
        // accepted.
        ExprPtr castExpr()
        {
            Nest nest(*this);
            const qsizetype pos = take().offset;
            ++m_i; // (
            ExprPtr value = expr();
            expectKeyword("AS", "ORA-00905: missing keyword");
            const Token &type = peek();
            const QString t = type.kind == TokenKind::Identifier ? name(type) : QString();
            const char *function = nullptr;
            if (t == QLatin1String("NUMBER") || t == QLatin1String("INTEGER") || t == QLatin1String("INT")
                || t == QLatin1String("DECIMAL") || t == QLatin1String("NUMERIC") || t == QLatin1String("FLOAT"))
                function = "ORA_TO_NUMBER";
            else if (t == QLatin1String("VARCHAR2") || t == QLatin1String("VARCHAR") || t == QLatin1String("NVARCHAR2"))
                function = "ORA_TO_CHAR";
            else if (t == QLatin1String("DATE"))
                function = "ORA_TO_DATE";
            else
                unsupported(type, QStringLiteral("CAST to this type"));
            ++m_i;
            // A length or precision list is checked and then thrown away, for example "VARCHAR2(10
            // CHAR)" or "NUMBER(*, 0)". Only numbers or "*" are allowed, each with an optional
            // CHAR or BYTE.
            if (acceptOp("(")) {
                do {
                    if (peek().kind != TokenKind::Number && !isOp(peek(), "*"))
                        failAt(m_sql, here(), QStringLiteral("ORA-00907: missing right parenthesis"));
                    ++m_i;
                    acceptKeyword("CHAR");
                    acceptKeyword("BYTE");
                } while (acceptOp(","));
                expectClose();
            }
            expectClose();
            ExprPtr call = internalCall(pos, function);
            call->args.push_back(std::move(value));
            return finish(std::move(call));
        }

        // A reference to the caller's string: every offset in m_tokens points into it, so the
        // Parser must not outlive that string.
        const QString &m_sql;
        std::vector<Token> m_tokens;
        // Index of the next unread token in m_tokens. It equals the size once everything is
        // consumed.
        size_t m_i = 0;
        // Number of Nest guards currently open, checked against kMaxDepth.
        int m_nesting = 0;
    };

} // namespace

// Builds a parser per call, so no state is shared between statements. The text must stay alive
// until the call returns.
Statement parse(const QString &sql)
{
    Parser p(sql);
    return p.statement();
}

} // namespace platform::oracle::detail
