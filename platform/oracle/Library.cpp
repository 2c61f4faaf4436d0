// Oracle functions for SQLite. Each reads its arguments as Oracle would see
// them: a TEXT of exactly 'YYYY-MM-DD HH:MM:SS' is a DATE, an empty TEXT is
// NULL, INTEGER and REAL are NUMBERs. Text results that come out empty are
// NULL, as Oracle has no empty string. No exception leaves a callback: errors
// become the statement's error through sqlite3_result_error.
#include "platform/oracle/Library.h"

#include "platform/compat/QtCompat.h"
#include "platform/db/Error.h"
#include "platform/oracle/Format_p.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <string>

namespace platform::oracle {

using namespace detail;

namespace {

    // Throws a DbError carrying an Oracle-style message. The trampoline catches it and turns it
    // into the statement's error, so any helper at any depth can abort the current call.
    [[noreturn]] void fail(const QString &message)
    {
        throw db::DbError(message);
    }

    // One argument after classification. Which fields hold meaning depends on type: i for Integer,
    // d for Real, bytes for Text and Blob, date for Date. All other fields keep their defaults.
    struct Value
    {
        enum Type { Null, Integer, Real, Text, Date, Blob } type = Null;
        int64_t i = 0;
        double d = 0;
        QByteArray bytes; // UTF-8 text or blob content
        OraDate date;

        bool isNull() const { return type == Null; }
        bool isNumber() const { return type == Integer || type == Real; }
        // Only meaningful when isNumber() holds; for any other type this reads as a Real with the
        // default d of 0.
        Number number() const { return type == Integer ? Number::fromInt(i) : Number::fromDouble(d); }
    };

    // Classifies one SQLite argument the way Oracle would see it. The Call methods call it on
    // every argument access, so it does no caching.
    Value readValue(sqlite3_value *v)
    {
        Value out;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            out.type = Value::Integer;
            out.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            out.type = Value::Real;
            out.d = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT: {
            const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            // A zero-length TEXT leaves the type at Null, so '' behaves as NULL in every function
            // below.
            if (n == 0)
                break;
            // The storage-form test runs before the Text fallback. Any TEXT of exactly the
            // 19-character DATE form is therefore a Date everywhere, including literals written
            // that way.
            if (parseStoredDate(p, n, out.date)) {
                out.type = Value::Date;
            } else {
                out.type = Value::Text;
                out.bytes = QByteArray(p, n);
            }
            break;
        }
        case SQLITE_BLOB:
            out.type = Value::Blob;
            out.bytes = QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            break;
        // SQLITE_NULL and any other type code stay Null.
        default:
            break;
        }
        return out;
    }

    // Names the type in ORA-00932 messages. Null and Text both report CHAR.
    const char *typeName(const Value &v)
    {
        switch (v.type) {
        case Value::Integer:
        case Value::Real:
            return "NUMBER";
        case Value::Date:
            return "DATE";
        case Value::Blob:
            return "BLOB";
        default:
            return "CHAR";
        }
    }

    // Wraps one invocation of a function. arg(k) re-reads and re-classifies the argument on each
    // use, and k must stay below count(). The result methods set the value SQLite returns for this
    // call.
    class Call
    {
    public:
        Call(sqlite3_context *ctx, int argc, sqlite3_value **argv, Session &session)
            : s(session)
            , m_ctx(ctx)
            , m_argc(argc)
            , m_argv(argv)
        { }

        int count() const { return m_argc; }
        Value arg(int k) const { return readValue(m_argv[k]); }
        bool argIsNull(int k) const { return arg(k).isNull(); }

        // Implicit conversions, as Oracle applies them to arguments.
        QString text(const Value &v) const
        {
            // Implicit text conversion. Numbers use numberText with the session's decimal
            // character, and dates use the session's NLS date format. A BLOB becomes upper-case
            // hex, so bytes 0x0a 0xff give "0AFF". Null gives an empty QString, which resultText
            // then turns back into NULL.
            switch (v.type) {
            case Value::Null:
                return {};
            case Value::Integer:
            case Value::Real:
                return numberText(v.number(), s.decimalChar);
            case Value::Date:
                return formatDate(v.date, s.nlsDateFormat);
            case Value::Text:
                return platform::compat::fromUtf8(v.bytes);
            case Value::Blob:
                return QString::fromLatin1(v.bytes.toHex().toUpper());
            }
            return {};
        }
        Number number(const Value &v) const
        {
            // Text is parsed with the session's decimal character and may throw ORA-01722. Date,
            // Blob and Null throw ORA-00932, so callers must handle NULL before asking for a
            // number.
            switch (v.type) {
            case Value::Integer:
            case Value::Real:
                return v.number();
            case Value::Text:
                return parseNumber(platform::compat::fromUtf8(v.bytes), s.decimalChar);
            default:
                fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got %1")
                         .arg(QLatin1String(typeName(v))));
            }
        }
        OraDate date(const Value &v) const
        {
            // Text is read with the session's NLS date format. Fields missing from the text
            // default from today's date, as parseDate documents.
            switch (v.type) {
            case Value::Date:
                return v.date;
            case Value::Text:
                return parseDate(platform::compat::fromUtf8(v.bytes), s.nlsDateFormat, s.now().date());
            default:
                fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got %1")
                         .arg(QLatin1String(typeName(v))));
            }
        }
        int64_t integer(const Value &v) const
        {
            // Integers pass through unchanged. Reals are truncated toward zero, so 2.7 gives 2 and
            // -2.7 gives -2.
            const Number n = number(v);
            if (n.isInteger)
                return n.i;
            const double t = std::trunc(n.d);
            // The bound sits just below the int64 maximum of about 9.22e18, so the cast cannot
            // overflow. A NaN also fails here, because the comparison is false for it.
            if (!(std::fabs(t) < 9.2e18))
                fail(QStringLiteral("ORA-01426: numeric overflow"));
            return int64_t(t);
        }

        void resultNull() { sqlite3_result_null(m_ctx); }
        void resultInt(int64_t v) { sqlite3_result_int64(m_ctx, v); }
        // Integers go out as SQLite INTEGER and everything else as REAL. A non-finite double
        // (infinity or NaN) is reported as ORA-01426 instead of being stored.
        void resultNumber(const Number &n)
        {
            if (n.isInteger) {
                sqlite3_result_int64(m_ctx, n.i);
            } else {
                if (!std::isfinite(n.d))
                    fail(QStringLiteral("ORA-01426: numeric overflow"));
                sqlite3_result_double(m_ctx, n.d);
            }
        }
        void resultText(const QString &t)
        {
            // Oracle has no empty string, so an empty text result becomes NULL here. Every
            // text-returning function relies on this.
            if (t.isEmpty()) {
                sqlite3_result_null(m_ctx);
                return;
            }
            const QByteArray u = t.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since u is destroyed when this method
            // returns.
            sqlite3_result_text64(m_ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        void resultDate(const OraDate &d) { resultText(storedDateText(d)); }
        // Passes an argument through exactly as SQLite holds it, with its storage type and without
        // any conversion.
        void resultValue(sqlite3_value *v) { sqlite3_result_value(m_ctx, v); }
        sqlite3_value *raw(int k) const { return m_argv[k]; }

        // Public so the functions can read session settings (decimal and group characters, NLS
        // date format, clock, user) as c.s.
        Session &s;

    private:
        sqlite3_context *m_ctx;
        int m_argc;
        sqlite3_value **m_argv;
    };

    // ---- comparisons ------------------------------------------------------------

    int sign(double x)
    {
        // Returns -1, 0 or 1. NaN falls through both tests and gives 0.
        return x < 0 ? -1 : x > 0 ? 1 : 0;
    }

    int compareNumbers(const Number &a, const Number &b)
    {
        // Two integers compare exactly. Any Real operand makes both sides compare as doubles,
        // through the sign of their difference.
        if (a.isInteger && b.isInteger)
            return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        return sign(a.toDouble() - b.toDouble());
    }

    int compareDates(const OraDate &a, const OraDate &b)
    {
        // Compares by day first, then by seconds since midnight.
        if (a.date != b.date)
            return a.date < b.date ? -1 : 1;
        return a.seconds < b.seconds ? -1 : a.seconds > b.seconds ? 1 : 0;
    }

    int compareBytes(const QByteArray &a, const QByteArray &b)
    {
        // UTF-8 byte order is code point order: the order of Oracle's binary sort.
        const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
        // When the shared prefix is equal, the shorter string sorts first, so "ab" < "abc".
        if (c)
            return c < 0 ? -1 : 1;
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

    // Oracle's implicit conversion for a comparison of two non-null values: a
    // number against text compares numbers, a date against text compares dates
    // (the text read in the session's date format), text against text compares
    // characters.
    int compareValues(const Call &c, const Value &a, const Value &b)
    {
        // BLOBs never compare, whatever the other operand is.
        if (a.type == Value::Blob || b.type == Value::Blob)
            fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected - got BLOB"));
        // Numbers take precedence. A number against text parses the text, and a number against a
        // date fails in number() with ORA-00932.
        if (a.isNumber() || b.isNumber())
            return compareNumbers(c.number(a), c.number(b));
        // A date against text reads the text in the NLS date format, and a malformed text raises
        // parseDate's error.
        if (a.type == Value::Date || b.type == Value::Date)
            return compareDates(c.date(a), c.date(b));
        // Both sides are Text at this point, since Null never reaches here and every other type
        // was handled above.
        return compareBytes(a.bytes, b.bytes);
    }

    // Compares as the type of `model` (DECODE compares in the type of its first
    // search value, GREATEST and LEAST in that of their first argument).
    int compareAs(const Call &c, const Value &model, const Value &a, const Value &b)
    {
        // With a number model both sides become numbers. With a text model both become text and
        // compare byte-wise, so 10 and 9 compare as "10" < "9".
        switch (model.type) {
        case Value::Integer:
        case Value::Real:
            return compareNumbers(c.number(a), c.number(b));
        case Value::Date:
            return compareDates(c.date(a), c.date(b));
        case Value::Text:
            return compareBytes(c.text(a).toUtf8(), c.text(b).toUtf8());
        // A Null or Blob model falls back to the ordinary mixed-type rules.
        default:
            return compareValues(c, a, b);
        }
    }

    template <typename Test> void comparison(Call &c, Test test)
    {
        const Value a = c.arg(0), b = c.arg(1);
        // Any NULL operand makes the comparison unknown, so the result is NULL and not 0.
        if (a.isNull() || b.isNull())
            return c.resultNull();
        // The truth value goes out as 1 or 0, and each caller supplies only the test on the -1/0/1
        // ordering.
        c.resultInt(test(compareValues(c, a, b)) ? 1 : 0);
    }

    void fnEq(Call &c)
    {
        comparison(c, [](int r) { return r == 0; });
    }
    void fnNe(Call &c)
    {
        comparison(c, [](int r) { return r != 0; });
    }
    void fnLt(Call &c)
    {
        comparison(c, [](int r) { return r < 0; });
    }
    void fnLe(Call &c)
    {
        comparison(c, [](int r) { return r <= 0; });
    }
    void fnGt(Call &c)
    {
        comparison(c, [](int r) { return r > 0; });
    }
    void fnGe(Call &c)
    {
        comparison(c, [](int r) { return r >= 0; });
    }

    // x IN (e1, ...): true on a match; otherwise NULL when x or an element is NULL.
    void fnIn(Call &c)
    {
        const Value x = c.arg(0);
        // A NULL probe gives NULL regardless of the list.
        if (x.isNull())
            return c.resultNull();
        bool sawNull = false;
        // A match returns 1 at once, even after NULL elements, so 1 IN (NULL, 1) gives 1. A NULL
        // only matters when nothing matches: 1 IN (NULL, 2) gives NULL, and 1 IN (2, 3) gives 0.
        for (int k = 1; k < c.count(); ++k) {
            const Value e = c.arg(k);
            if (e.isNull()) {
                sawNull = true;
            } else if (compareValues(c, x, e) == 0) {
                return c.resultInt(1);
            }
        }
        if (sawNull)
            return c.resultNull();
        c.resultInt(0);
    }

    void fnBetween(Call &c)
    {
        const Value x = c.arg(0), lo = c.arg(1), hi = c.arg(2);
        // Three-valued AND of x >= lo and x <= hi.
        const int ge = (x.isNull() || lo.isNull()) ? -1 : compareValues(c, x, lo) >= 0;
        const int le = (x.isNull() || hi.isNull()) ? -1 : compareValues(c, x, hi) <= 0;
        // False beats unknown, as in three-valued AND. With x = 5, lo NULL and hi 3, ge is unknown
        // and le is false, so the result is 0, not NULL.
        if (ge == 0 || le == 0)
            return c.resultInt(0);
        if (ge < 0 || le < 0)
            return c.resultNull();
        c.resultInt(1);
    }

    // DECODE(e, s1, r1, ...) is written CASE ORA_DECODE_MATCH(e, s1, ...) WHEN 1
    // THEN r1 ... so that e is evaluated once and the results lazily. A NULL
    // matches a NULL.
    void fnDecodeMatch(Call &c)
    {
        const Value e = c.arg(0);
        // The first search value s1 fixes the comparison type for all searches, as compareAs
        // describes. With no search values there is nothing to compare.
        const Value model = c.count() > 1 ? c.arg(1) : Value();
        // Returns the argument index k of the first matching search value: s1 is 1, s2 is 2, and
        // so on. The rewritten CASE maps that index to its result, and 0 means no match, so the
        // ELSE branch applies.
        for (int k = 1; k < c.count(); ++k) {
            const Value s = c.arg(k);
            // NULL matches only NULL. A NULL on one side alone is skipped without raising an
            // error.
            if (e.isNull() || s.isNull()) {
                if (e.isNull() && s.isNull())
                    return c.resultInt(k);
                continue;
            }
            if (compareAs(c, model, e, s) == 0)
                return c.resultInt(k);
        }
        c.resultInt(0);
    }

    // ---- LIKE -------------------------------------------------------------------

    struct PatternItem
    {
        // Any stands for %, One for _, and Char for a literal code point, including one that was
        // escaped.
        enum Kind { Any, One, Char } kind;
        char32_t ch;
    };

    // The match runs over whole code points, so _ consumes exactly one character even outside the
    // Basic Multilingual Plane.
    bool likeMatch(const std::u32string &s, const std::vector<PatternItem> &p)
    {
        // Greedy match with one back-track point per '%': linear in practice,
        // O(|s|*|p|) at worst.
        size_t si = 0, pi = 0, starP = std::string::npos, starS = 0;
        while (si < s.size()) {
            // A literal or _ that fits the current character advances both the text and the
            // pattern.
            if (pi < p.size()
                && (p[pi].kind == PatternItem::One || (p[pi].kind == PatternItem::Char && p[pi].ch == s[si]))) {
                ++si;
                ++pi;
            } else if (pi < p.size() && p[pi].kind == PatternItem::Any) {
                // Remembers the latest % and where in the text it began matching. It first tries
                // matching zero characters.
                starP = pi++;
                starS = si;
            } else if (starP != std::string::npos) {
                // On a mismatch after a %, that % absorbs one more character and the pattern
                // resumes just after it. For 'abxc' LIKE 'a%c', the % grows from '' to 'b' to 'bx'
                // before 'c' matches.
                pi = starP + 1;
                si = ++starS;
            } else {
                return false;
            }
        }
        // When the text runs out, trailing % items match the empty rest. Any other pattern item
        // left over means no match.
        while (pi < p.size() && p[pi].kind == PatternItem::Any)
            ++pi;
        return pi == p.size();
    }

    std::u32string ucs4(const QString &s)
    {
        // toUcs4 turns a surrogate pair into one code point. LENGTH, SUBSTR, INSTR, LIKE and the
        // pad and trim functions therefore all count characters, not UTF-16 units.
        const auto v = s.toUcs4();
        return std::u32string(v.begin(), v.end());
    }

    void fnLike(Call &c)
    {
        const Value v = c.arg(0), pat = c.arg(1);
        const Value esc = c.count() > 2 ? c.arg(2) : Value();
        // A NULL value, pattern or given escape makes the result NULL.
        if (v.isNull() || pat.isNull() || (c.count() > 2 && esc.isNull()))
            return c.resultNull();
        std::u32string escape;
        if (c.count() > 2) {
            escape = ucs4(c.text(esc));
            // The escape must be exactly one code point, otherwise ORA-01425 is raised.
            if (escape.size() != 1)
                fail(QStringLiteral("ORA-01425: escape character must be character string of length 1"));
        }
        const std::u32string p = ucs4(c.text(pat));
        std::vector<PatternItem> items;
        items.reserve(p.size());
        for (size_t k = 0; k < p.size(); ++k) {
            const char32_t ch = p[k];
            if (!escape.empty() && ch == escape[0]) {
                // An escape may only precede %, _ or itself. The escaped character becomes a
                // literal, so with escape '\' the pattern '50\%' matches only '50%'.
                if (k + 1 >= p.size() || (p[k + 1] != U'%' && p[k + 1] != U'_' && p[k + 1] != escape[0]))
                    fail(QStringLiteral("ORA-01424: missing or illegal character following the escape character"));
                items.push_back({ PatternItem::Char, p[++k] });
            } else if (ch == U'%') {
                // Consecutive % signs collapse into one Any item. This matches the same set of
                // texts with fewer back-track points.
                if (items.empty() || items.back().kind != PatternItem::Any)
                    items.push_back({ PatternItem::Any, 0 });
            } else if (ch == U'_') {
                items.push_back({ PatternItem::One, 0 });
            } else {
                items.push_back({ PatternItem::Char, ch });
            }
        }
        // The value goes through the implicit text conversion, so a number or a date is matched
        // against its NLS text.
        c.resultInt(likeMatch(ucs4(c.text(v)), items) ? 1 : 0);
    }

    // ---- text -------------------------------------------------------------------

    void fnConcat(Call &c)
    {
        // A NULL argument adds nothing, because its text is empty. CONCAT(NULL, 'a') gives 'a',
        // and a result with no characters at all becomes NULL.
        QString out;
        for (int k = 0; k < c.count(); ++k)
            out += c.text(c.arg(k));
        c.resultText(out);
    }

    QString fromUcs4(const std::u32string &s, size_t from, size_t count)
    {
        // Takes count code points starting at index from. Callers keep from + count within the
        // string.
        return QString::fromUcs4(s.data() + from, qsizetype(count));
    }

    void fnSubstr(Call &c)
    {
        // Any NULL argument makes the result NULL.
        for (int k = 0; k < c.count(); ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        const std::u32string s = ucs4(c.text(c.arg(0)));
        const int64_t n = int64_t(s.size());
        int64_t pos = c.integer(c.arg(1));
        // Position 0 is read as 1. A negative position counts from the end: for 'hello' with -3,
        // pos = 5 - 3 + 1 = 3, giving 'llo'.
        if (pos == 0)
            pos = 1;
        if (pos < 0)
            pos = n + pos + 1;
        // A start beyond either end of the string gives NULL.
        if (pos < 1 || pos > n)
            return c.resultNull();
        int64_t len = n - pos + 1;
        if (c.count() > 2) {
            const int64_t want = c.integer(c.arg(2));
            // A length below 1 gives NULL. A length longer than the rest is cut to what remains.
            if (want < 1)
                return c.resultNull();
            len = std::min(len, want);
        }
        c.resultText(fromUcs4(s, size_t(pos - 1), size_t(len)));
    }

    void fnInstr(Call &c)
    {
        for (int k = 0; k < c.count(); ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        const std::u32string s = ucs4(c.text(c.arg(0)));
        const std::u32string sub = ucs4(c.text(c.arg(1)));
        // The start position and the occurrence both default to 1.
        const int64_t pos = c.count() > 2 ? c.integer(c.arg(2)) : 1;
        const int64_t occurrence = c.count() > 3 ? c.integer(c.arg(3)) : 1;
        if (occurrence < 1)
            fail(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occurrence));
        const int64_t n = int64_t(s.size()), m = int64_t(sub.size());
        // A start of 0, or a search string longer than the source, gives 0 without searching.
        if (pos == 0 || m > n)
            return c.resultInt(0);
        int64_t found = 0;
        if (pos > 0) {
            // Searches forward from pos, and matches may overlap: INSTR('aaa', 'aa', 1, 2) finds
            // the second match at 2.
            for (int64_t k = pos - 1; k + m <= n; ++k) {
                if (s.compare(size_t(k), size_t(m), sub) == 0 && ++found == occurrence)
                    return c.resultInt(k + 1);
            }
        } else {
            // Searches backward, beginning at index n + pos and capped so the search string still
            // fits. For s = 'abcabc', sub = 'bc' and pos = -1: n = 6, m = 2, start = min(5, 4) =
            // 4, which matches and returns 5.
            for (int64_t k = std::min(n + pos, n - m); k >= 0; --k) {
                if (s.compare(size_t(k), size_t(m), sub) == 0 && ++found == occurrence)
                    return c.resultInt(k + 1);
            }
        }
        c.resultInt(0);
    }

    void fnLength(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull())
            return c.resultNull();
        // Counts code points of the implicit text conversion, so LENGTH(12.5) is 4 and LENGTH of a
        // DATE is the length of its NLS text.
        c.resultInt(int64_t(ucs4(c.text(v)).size()));
    }

    void fnUpper(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull())
            return c.resultNull();
        // Uses Qt's full Unicode case mapping on the converted text.
        c.resultText(c.text(v).toUpper());
    }

    void fnLower(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull())
            return c.resultNull();
        c.resultText(c.text(v).toLower());
    }

    void fnInitcap(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull())
            return c.resultNull();
        // The whole text is lowered first. Only a letter or digit that follows a non-alphanumeric
        // character, or starts the text, is raised: 'hello WORLD-x' gives 'Hello World-X'.
        QString s = c.text(v).toLower();
        bool start = true;
        for (qsizetype k = 0; k < s.size(); ++k) {
            if (s.at(k).isLetterOrNumber()) {
                if (start)
                    s.data()[k] = s.at(k).toUpper();
                start = false;
            } else {
                start = true;
            }
        }
        c.resultText(s);
    }

    std::u32string trimSet(const Call &c, int k, bool single)
    {
        // Reads the set from argument k as code points. When single is set, a set of any length
        // other than one raises ORA-30001.
        const std::u32string set = ucs4(c.text(c.arg(k)));
        if (single && set.size() != 1)
            fail(QStringLiteral("ORA-30001: trim set should have only one character"));
        return set;
    }

    void trimImpl(Call &c, const std::u32string &set, bool left, bool right)
    {
        const std::u32string s = ucs4(c.text(c.arg(0)));
        // from and to bound a half-open range that shrinks from each side that is trimmed.
        size_t from = 0, to = s.size();
        if (left) {
            // Removes leading characters while they belong to the set. The order of characters
            // within the set does not matter.
            while (from < to && set.find(s[from]) != std::u32string::npos)
                ++from;
        }
        if (right) {
            while (to > from && set.find(s[to - 1]) != std::u32string::npos)
                --to;
        }
        c.resultText(fromUcs4(s, from, to - from));
    }

    // ORA_TRIM(source [, set, mode]) where mode is 'L', 'T' or 'B'.
    void fnTrim(Call &c)
    {
        // Only the source and the set are checked for NULL here.
        for (int k = 0; k < std::min(c.count(), 2); ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        // With only a source, blanks are trimmed from both ends.
        if (c.count() == 1)
            return trimImpl(c, U" ", true, true);
        const QString mode = c.text(c.arg(2));
        // Mode 'T' trims only the trailing end and 'L' only the leading end. Any other mode text
        // trims both ends. The set must be one character.
        trimImpl(c, trimSet(c, 1, true), mode != QLatin1String("T"), mode != QLatin1String("L"));
    }

    void fnLtrim(Call &c)
    {
        for (int k = 0; k < c.count(); ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        // The set defaults to a single blank. A longer set is allowed here, unlike in TRIM.
        trimImpl(c, c.count() > 1 ? trimSet(c, 1, false) : U" ", true, false);
    }

    void fnRtrim(Call &c)
    {
        for (int k = 0; k < c.count(); ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        trimImpl(c, c.count() > 1 ? trimSet(c, 1, false) : U" ", false, true);
    }

    void padImpl(Call &c, bool left)
    {
        for (int k = 0; k < c.count(); ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        const std::u32string s = ucs4(c.text(c.arg(0)));
        // The target length is in code points and is truncated if fractional.
        const int64_t n = c.integer(c.arg(1));
        const std::u32string pad = c.count() > 2 ? ucs4(c.text(c.arg(2))) : std::u32string(U" ");
        // A target length below 1, or an empty pad, gives NULL.
        if (n < 1 || pad.empty())
            return c.resultNull();
        // Targets above 32767 characters are refused with ORA-01489.
        if (n > 32767)
            fail(QStringLiteral("ORA-01489: result of string concatenation is too long"));
        // A source at least n long is cut to its first n characters, on either side: LPAD('hello',
        // 3) gives 'hel'.
        if (int64_t(s.size()) >= n)
            return c.resultText(fromUcs4(s, 0, size_t(n)));
        std::u32string fill;
        // Repeats the pad cyclically, one character at a time, until fill plus source reaches n
        // exactly. LPAD('ab', 5, 'xy') builds 'xyx' and gives 'xyxab'.
        while (int64_t(fill.size() + s.size()) < n)
            fill += pad[fill.size() % pad.size()];
        c.resultText(QString::fromUcs4(left ? (fill + s).data() : (s + fill).data(), qsizetype(n)));
    }

    void fnLpad(Call &c)
    {
        padImpl(c, true);
    }

    void fnRpad(Call &c)
    {
        padImpl(c, false);
    }

    void fnReplace(Call &c)
    {
        const Value s = c.arg(0);
        // A NULL source gives NULL.
        if (s.isNull())
            return c.resultNull();
        const Value search = c.arg(1);
        const QString text = c.text(s);
        // A NULL search string returns the source unchanged. A search text can never be empty
        // here, since empty text reads as NULL.
        if (search.isNull())
            return c.resultText(text);
        // Without a replacement, every occurrence is deleted: REPLACE('banana', 'an') gives 'ba'.
        const QString with = c.count() > 2 ? c.text(c.arg(2)) : QString();
        c.resultText(QString(text).replace(c.text(search), with));
    }

    void fnTranslate(Call &c)
    {
        // Any NULL among the three arguments makes the result NULL.
        for (int k = 0; k < 3; ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        const std::u32string s = ucs4(c.text(c.arg(0)));
        const std::u32string from = ucs4(c.text(c.arg(1)));
        const std::u32string to = ucs4(c.text(c.arg(2)));
        std::u32string out;
        for (char32_t ch : s) {
            // The first position of the character in the from set decides. Characters whose
            // position lies past the end of to are deleted: TRANSLATE('abc', 'abc', 'x') gives
            // 'x'.
            const size_t k = from.find(ch);
            if (k == std::u32string::npos)
                out += ch;
            else if (k < to.size())
                out += to[k];
        }
        c.resultText(QString::fromUcs4(out.data(), qsizetype(out.size())));
    }

    void fnChr(Call &c)
    {
        if (c.argIsNull(0))
            return c.resultNull();
        const int64_t n = c.integer(c.arg(0));
        // Accepts any Unicode scalar value, which means 0..0x10FFFF without the surrogate range.
        // Everything else raises ORA-01428.
        if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
            fail(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n));
        const char32_t ch = char32_t(n);
        c.resultText(QString::fromUcs4(&ch, 1));
    }

    void fnAscii(Call &c)
    {
        if (c.argIsNull(0))
            return c.resultNull();
        const std::u32string s = ucs4(c.text(c.arg(0)));
        // Only a zero-length BLOB, whose hex text is empty, can reach this branch.
        if (s.empty())
            return c.resultNull();
        // Returns the code point of the first character, not a byte value.
        c.resultInt(int64_t(s[0]));
    }

    // ---- conversions ------------------------------------------------------------

    void fnToChar(Call &c)
    {
        const Value v = c.arg(0);
        // A NULL value, or a NULL format when one is given, gives NULL.
        if (v.isNull() || (c.count() > 1 && c.argIsNull(1)))
            return c.resultNull();
        // Without a format this is the implicit text conversion of any type.
        if (c.count() == 1)
            return c.resultText(c.text(v));
        const QString format = c.text(c.arg(1));
        // A DATE is formatted with the date model. Any other value is turned into a number first,
        // so text must parse as a number or raise ORA-01722.
        if (v.type == Value::Date)
            return c.resultText(formatDate(v.date, format));
        c.resultText(formatNumber(c.number(v), format, c.s.decimalChar, c.s.groupChar));
    }

    void fnToDate(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull() || (c.count() > 1 && c.argIsNull(1)))
            return c.resultNull();
        const QString format = c.count() > 1 ? c.text(c.arg(1)) : c.s.nlsDateFormat;
        if (v.type == Value::Date && c.count() > 1) {
            // DATEs are stored as 'YYYY-MM-DD HH:MM:SS' text, so a literal of that
            // very form arrives as a DATE, though Oracle reads it as text: read it
            // with the given format first. Only a value that format cannot read is
            // taken as a DATE column.
            try {
                return c.resultDate(parseDate(storedDateText(v.date), format, c.s.now().date()));
            } catch (const db::DbError &) {
            }
        }
        // A DATE argument goes through its text in the session's format first,
        // as on Oracle (so TO_DATE(SYSDATE) loses the time under DD/MM/YYYY).
        c.resultDate(parseDate(c.text(v), format, c.s.now().date()));
    }

    void fnToNumber(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull() || (c.count() > 1 && c.argIsNull(1)))
            return c.resultNull();
        // Numbers pass through unchanged, even when a format is given.
        if (v.isNumber())
            return c.resultNumber(v.number());
        // With a format, group separators, currency and sign elements of the model are accepted in
        // the text.
        if (c.count() > 1)
            return c.resultNumber(parseNumber(c.text(v), c.text(c.arg(1)), c.s.decimalChar, c.s.groupChar));
        c.resultNumber(parseNumber(c.text(v), c.s.decimalChar));
    }

    // ---- numbers and dates ------------------------------------------------------

    OraDate addSeconds(const OraDate &d, int64_t seconds)
    {
        // Counts total seconds from Julian day 0, taking 86400 seconds per day.
        const int64_t total = d.date.toJulianDay() * 86400 + d.seconds + seconds;
        int64_t day = total / 86400;
        int64_t rest = total % 86400;
        // C++ division truncates toward zero, so a negative total leaves a negative remainder. A
        // total of -1 first gives day 0 and rest -1, which becomes day -1 and rest 86399.
        if (rest < 0) {
            rest += 86400;
            --day;
        }
        OraDate out;
        out.date = QDate::fromJulianDay(day);
        out.seconds = int(rest);
        // Results outside years 1 to 9999, or an invalid QDate, raise ORA-01841.
        if (!out.date.isValid() || out.date.year() < 1 || out.date.year() > 9999)
            fail(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
        return out;
    }

    OraDate addDays(const OraDate &d, const Number &days)
    {
        // Converts fractional days to whole seconds, rounded: 0.5 gives 43200 and 1/24 gives 3600.
        const double secs = std::round(days.toDouble() * 86400.0);
        // Bounding the seconds keeps the int64 cast and the sum in addSeconds in range. NaN fails
        // here as well.
        if (!(std::fabs(secs) < 1e12))
            fail(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
        return addSeconds(d, int64_t(secs));
    }

    Number fromDouble(double v)
    {
        // Whole results keep the integer form so that they print as Oracle does.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
            return Number::fromInt(int64_t(v));
        return Number::fromDouble(v);
    }

    void fnAdd(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        // DATE + DATE is refused. DATE + n and n + DATE both add n days.
        if (a.type == Value::Date && b.type == Value::Date)
            fail(QStringLiteral("ORA-00975: date + date not allowed"));
        if (a.type == Value::Date)
            return c.resultDate(addDays(a.date, c.number(b)));
        if (b.type == Value::Date)
            return c.resultDate(addDays(b.date, c.number(a)));
        const Number x = c.number(a), y = c.number(b);
        int64_t r;
        // An integer sum that overflows int64 falls back to double arithmetic instead of wrapping.
        if (x.isInteger && y.isInteger && !__builtin_add_overflow(x.i, y.i, &r))
            return c.resultInt(r);
        c.resultNumber(fromDouble(x.toDouble() + y.toDouble()));
    }

    void fnSub(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        if (a.type == Value::Date && b.type == Value::Date) {
            // The difference is counted in whole seconds first. Moments 48 hours apart give the
            // integer 2, and 36 hours apart give 129600 / 86400 = 1.5.
            const int64_t secs
                = (a.date.date.toJulianDay() - b.date.date.toJulianDay()) * 86400 + a.date.seconds - b.date.seconds;
            return c.resultNumber(
                secs % 86400 == 0 ? Number::fromInt(secs / 86400) : Number::fromDouble(double(secs) / 86400.0));
        }
        if (a.type == Value::Date) {
            // DATE - n is computed as DATE + (-n). negated() keeps INT64_MIN from overflowing.
            return c.resultDate(addDays(a.date, c.number(b).negated()));
        }
        // NUMBER - DATE is refused with ORA-00932.
        if (b.type == Value::Date)
            fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
        const Number x = c.number(a), y = c.number(b);
        int64_t r;
        if (x.isInteger && y.isInteger && !__builtin_sub_overflow(x.i, y.i, &r))
            return c.resultInt(r);
        c.resultNumber(fromDouble(x.toDouble() - y.toDouble()));
    }

    void fnMul(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        const Number x = c.number(a), y = c.number(b);
        int64_t r;
        // An integer product that overflows int64 falls back to double arithmetic.
        if (x.isInteger && y.isInteger && !__builtin_mul_overflow(x.i, y.i, &r))
            return c.resultInt(r);
        c.resultNumber(fromDouble(x.toDouble() * y.toDouble()));
    }

    void fnDiv(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        const Number x = c.number(a), y = c.number(b);
        // The test goes through the double value, so both 0 and 0.0 raise ORA-01476.
        if (y.toDouble() == 0)
            fail(QStringLiteral("ORA-01476: divisor is equal to zero"));
        // An exact integer quotient stays an integer: 6 / 3 gives 2, while 7 / 2 goes through
        // doubles and gives 3.5. A divisor of -1 always takes the double path, so INT64_MIN / -1
        // is never computed in int64.
        if (x.isInteger && y.isInteger && y.i != -1 && x.i % y.i == 0)
            return c.resultInt(x.i / y.i);
        c.resultNumber(fromDouble(x.toDouble() / y.toDouble()));
    }

    OraDate truncDate(const OraDate &d, const QString &unit)
    {
        // The unit is matched case-insensitively.
        const QString u = unit.toUpper();
        const QDate &date = d.date;
        OraDate out;
        // Every unit drops the time of day, except HH and MI, which set it again below.
        out.seconds = 0;
        if (u == QLatin1String("DD") || u == QLatin1String("DDD") || u == QLatin1String("J"))
            out.date = date;
        else if (u == QLatin1String("MM") || u == QLatin1String("MON") || u == QLatin1String("MONTH")
            || u == QLatin1String("RM"))
            out.date = QDate(date.year(), date.month(), 1);
        else if (u == QLatin1String("YYYY") || u == QLatin1String("YEAR") || u == QLatin1String("YYY")
            || u == QLatin1String("YY") || u == QLatin1String("Y") || u == QLatin1String("SYYYY")
            || u == QLatin1String("RRRR") || u == QLatin1String("RR"))
            out.date = QDate(date.year(), 1, 1);
        else if (u == QLatin1String("Q"))
            out.date = QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
        else if (u == QLatin1String("D") || u == QLatin1String("DY") || u == QLatin1String("DAY"))
            out.date = date.addDays(-(date.dayOfWeek() % 7)); // back to Sunday
        else if (u == QLatin1String("IW"))
            out.date = date.addDays(1 - date.dayOfWeek()); // back to Monday
        else if (u == QLatin1String("WW"))
            out.date = date.addDays(-((date.dayOfYear() - 1) % 7));
        else if (u == QLatin1String("W"))
            out.date = date.addDays(-((date.day() - 1) % 7));
        else if (u == QLatin1String("CC") || u == QLatin1String("SCC"))
            out.date = QDate((date.year() - 1) / 100 * 100 + 1, 1, 1);
        else if (u == QLatin1String("HH") || u == QLatin1String("HH12") || u == QLatin1String("HH24")) {
            out.date = date;
            // Keeps the whole hour: 13:45:10 becomes 13:00:00.
            out.seconds = d.hour() * 3600;
        } else if (u == QLatin1String("MI")) {
            out.date = date;
            // Keeps the whole minute: 13:45:10 becomes 13:45:00.
            out.seconds = d.seconds / 60 * 60;
        } else
            fail(QStringLiteral("ORA-01899: bad precision specifier"));
        return out;
    }

    void fnTrunc(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull() || (c.count() > 1 && c.argIsNull(1)))
            return c.resultNull();
        if (v.type == Value::Date)
            return c.resultDate(truncDate(v.date, c.count() > 1 ? c.text(c.arg(1)) : QStringLiteral("DD")));
        // The place count is clamped to ±200 before the int cast, so huge or negative values
        // cannot overflow. Decimal then cuts the digits.
        const int places = c.count() > 1 ? int(std::clamp<int64_t>(c.integer(c.arg(1)), -200, 200)) : 0;
        Decimal d = Decimal::of(c.number(v));
        d.truncate(places);
        c.resultNumber(d.toNumber());
    }

    void fnRound(Call &c)
    {
        const Value v = c.arg(0);
        if (v.isNull() || (c.count() > 1 && c.argIsNull(1)))
            return c.resultNull();
        if (v.type == Value::Date) {
            // Only day-level rounding is supported. Other units raise ORA-03001 instead of being
            // guessed.
            const QString unit = c.count() > 1 ? c.text(c.arg(1)).toUpper() : QStringLiteral("DD");
            if (unit != QLatin1String("DD") && unit != QLatin1String("DDD") && unit != QLatin1String("J"))
                fail(QStringLiteral("ORA-03001: unimplemented feature: ROUND of a date to %1").arg(unit));
            OraDate d = v.date;
            // Noon or later rounds up to the next midnight: 12:00:00 goes up and 11:59:59 goes
            // down.
            const bool up = d.seconds >= 12 * 3600;
            d.seconds = 0;
            return c.resultDate(up ? addSeconds(d, 86400) : d);
        }
        const int places = c.count() > 1 ? int(std::clamp<int64_t>(c.integer(c.arg(1)), -200, 200)) : 0;
        Decimal d = Decimal::of(c.number(v));
        d.round(places);
        c.resultNumber(d.toNumber());
    }

    void fnMod(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        const Number m = c.number(a), n = c.number(b);
        // MOD(m, 0) returns m unchanged, and this is tested through the double value.
        if (n.toDouble() == 0)
            return c.resultNumber(m);
        if (m.isInteger && n.isInteger)
            return c.resultInt(n.i == -1 ? 0 : m.i % n.i);
        // fmod keeps the sign of the dividend too, and fromDouble keeps whole results as integers.
        c.resultNumber(fromDouble(std::fmod(m.toDouble(), n.toDouble())));
    }

    template <typename F> void unaryNumber(Call &c, F f)
    {
        const Value v = c.arg(0);
        if (v.isNull())
            return c.resultNull();
        c.resultNumber(f(c.number(v)));
    }

    void fnAbs(Call &c)
    {
        unaryNumber(c, [](const Number &n) {
            // INT64_MIN has no int64 negation, so it alone goes through doubles.
            if (n.isInteger && n.i != std::numeric_limits<int64_t>::min())
                return Number::fromInt(n.i < 0 ? -n.i : n.i);
            return fromDouble(std::fabs(n.toDouble()));
        });
    }

    void fnSign(Call &c)
    {
        // The sign is computed on the double value and always returned as an integer -1, 0 or 1.
        unaryNumber(c, [](const Number &n) { return Number::fromInt(sign(n.toDouble())); });
    }

    void fnCeil(Call &c)
    {
        // Integers are their own ceiling. Reals round up and come back as integers when whole and
        // small enough.
        unaryNumber(c, [](const Number &n) { return n.isInteger ? n : fromDouble(std::ceil(n.d)); });
    }

    void fnFloor(Call &c)
    {
        unaryNumber(c, [](const Number &n) { return n.isInteger ? n : fromDouble(std::floor(n.d)); });
    }

    void fnSqrt(Call &c)
    {
        unaryNumber(c, [](const Number &n) {
            // A negative argument raises ORA-01428 with the value in the message.
            if (n.toDouble() < 0)
                fail(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n.toDouble()));
            return fromDouble(std::sqrt(n.toDouble()));
        });
    }

    void fnPower(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        const double x = c.number(a).toDouble(), y = c.number(b).toDouble();
        // A negative base is allowed only with a whole exponent: POWER(-2, 3) gives -8, and
        // POWER(-8, 1/3) fails.
        if (x < 0 && y != std::trunc(y))
            fail(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(x));
        // Everything is computed in doubles. An overflow to infinity is caught by resultNumber as
        // ORA-01426.
        c.resultNumber(fromDouble(std::pow(x, y)));
    }

    void fnNvl2(Call &c)
    {
        // NVL2(x, a, b) returns a when x is not NULL, else b, passed through exactly as stored.
        // The NULL test uses readValue, so empty text in x counts as NULL.
        c.resultValue(c.raw(c.argIsNull(0) ? 2 : 1));
    }

    void greatestImpl(Call &c, bool greatest)
    {
        // Any NULL argument makes the result NULL.
        for (int k = 0; k < c.count(); ++k) {
            if (c.argIsNull(k))
                return c.resultNull();
        }
        const Value first = c.arg(0);
        Value best = first;
        for (int k = 1; k < c.count(); ++k) {
            const Value v = c.arg(k);
            // Every candidate is compared in the first argument's type, and ties keep the earlier
            // value.
            const int r = compareAs(c, first, v, best);
            if (greatest ? r > 0 : r < 0)
                best = v;
        }
        // The result takes the type of the first argument.
        switch (first.type) {
        case Value::Integer:
        case Value::Real:
            // The winner is converted into the first argument's type: GREATEST(1, '5') gives the
            // number 5, and GREATEST('1', 5) gives the text '5'.
            return c.resultNumber(c.number(best));
        case Value::Date:
            return c.resultDate(c.date(best));
        default:
            return c.resultText(c.text(best));
        }
    }

    void fnGreatest(Call &c)
    {
        greatestImpl(c, true);
    }

    void fnLeast(Call &c)
    {
        greatestImpl(c, false);
    }

    void fnAddMonths(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        const OraDate d = c.date(a);
        // Plus or minus 120000 months is ten thousand years, enough to cross the whole valid range
        // while keeping the int cast and addMonths in range.
        const int64_t months = c.integer(b);
        if (months < -120000 || months > 120000)
            fail(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
        // Stepping from the 1st of the month keeps addMonths from clamping the day. The day is
        // chosen afterwards.
        const QDate first(d.date.year(), d.date.month(), 1);
        const QDate target = first.addMonths(int(months));
        // The last day of a month maps to the last day of the target month.
        const int day = d.date.day() == d.date.daysInMonth() ? target.daysInMonth()
                                                             : std::min(d.date.day(), target.daysInMonth());
        // The time of day is kept unchanged.
        OraDate out { QDate(target.year(), target.month(), day), d.seconds };
        if (!out.date.isValid() || out.date.year() < 1 || out.date.year() > 9999)
            fail(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
        c.resultDate(out);
    }

    void fnLastDay(Call &c)
    {
        if (c.argIsNull(0))
            return c.resultNull();
        OraDate d = c.date(c.arg(0));
        // Moves to the last day of the same month and keeps the time.
        d.date = QDate(d.date.year(), d.date.month(), d.date.daysInMonth());
        c.resultDate(d);
    }

    void fnMonthsBetween(Call &c)
    {
        const Value a = c.arg(0), b = c.arg(1);
        if (a.isNull() || b.isNull())
            return c.resultNull();
        const OraDate x = c.date(a), y = c.date(b);
        // Counts whole calendar months, ignoring days.
        const int months = (x.date.year() - y.date.year()) * 12 + x.date.month() - y.date.month();
        const bool bothLast = x.date.day() == x.date.daysInMonth() && y.date.day() == y.date.daysInMonth();
        // The same day of month, or two month-ends, give a whole number: Feb 29 2024 against Jan
        // 31 2024 gives 1.
        if (x.date.day() == y.date.day() || bothLast)
            return c.resultInt(months);
        // Otherwise the day and time difference is added as a fraction of a 31-day month: Mar 15
        // against Jan 10, both at midnight, gives 2 + 5/31 ≈ 2.161.
        const double days = (x.date.day() - y.date.day()) + (x.seconds - y.seconds) / 86400.0;
        c.resultNumber(fromDouble(months + days / 31.0));
    }

    void fnExtract(Call &c)
    {
        // The source is the second argument and the field name is the first.
        const Value v = c.arg(1);
        if (v.isNull())
            return c.resultNull();
        // The field name is compared exactly as given, so only the texts YEAR, MONTH and DAY are
        // accepted.
        const QString field = c.text(c.arg(0));
        // Only a DATE, or text read in the NLS date format, can be a source.
        if (v.type != Value::Date && v.type != Value::Text)
            fail(QStringLiteral("ORA-30076: invalid extract field for extract source"));
        const OraDate d = c.date(v);
        if (field == QLatin1String("YEAR"))
            return c.resultInt(d.date.year());
        if (field == QLatin1String("MONTH"))
            return c.resultInt(d.date.month());
        if (field == QLatin1String("DAY"))
            return c.resultInt(d.date.day());
        // A DATE has no time fields for EXTRACT on Oracle.
        fail(QStringLiteral("ORA-30076: invalid extract field for extract source"));
    }

    // ---- session ----------------------------------------------------------------

    void fnUser(Call &c)
    {
        // The session's user name is returned upper-cased.
        c.resultText(c.s.userName.toUpper());
    }

    void fnSysdate(Call &c)
    {
        const QDateTime now = c.s.now();
        OraDate d;
        d.date = now.date();
        const QTime t = now.time();
        // Sub-second precision is dropped, since OraDate holds whole seconds.
        d.seconds = t.hour() * 3600 + t.minute() * 60 + t.second();
        c.resultDate(d);
    }

    void fnSetRole(Call &c)
    {
        const QString role = c.text(c.arg(0));
        const QString password = c.text(c.arg(1));
        // Without a handler installed in the session, every SET ROLE fails with ORA-01924.
        if (!c.s.onSetRole)
            fail(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));
        c.s.onSetRole(role, password);
        // On success the call returns NULL. Errors come from the handler as exceptions.
        c.resultNull();
    }

    // ---- registration -----------------------------------------------------------

    using Impl = void (*)(Call &);

    // The user data of one SQLite registration. The shared session pointer keeps the Session alive
    // for as long as SQLite keeps the function.
    struct Entry
    {
        Impl impl;
        // The least argument count accepted, checked at call time.
        int minArgs;
        std::shared_ptr<Session> session;
    };

    void trampoline(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        auto *entry = static_cast<Entry *>(sqlite3_user_data(ctx));
        // Variadic functions are registered with -1 and receive any count, so their minimum is
        // enforced here.
        if (argc < entry->minArgs) {
            sqlite3_result_error(ctx, "ORA-00909: invalid number of arguments", -1);
            return;
        }
        try {
            // Call is built inside the try block, so nothing thrown by a function escapes into
            // SQLite.
            Call call(ctx, argc, argv, *entry->session);
            entry->impl(call);
        } catch (const db::DbError &e) {
            // SQLite copies the message up to its terminating NUL, so the temporary UTF-8 buffer
            // may die right after the call.
            sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
        } catch (const std::bad_alloc &) {
            // Memory exhaustion is reported as SQLite's own out-of-memory error.
            sqlite3_result_error_nomem(ctx);
        } catch (const std::exception &e) {
            sqlite3_result_error(ctx, e.what(), -1);
        } catch (...) {
            // Anything not derived from std::exception still becomes an error result, never an
            // escaping exception.
            sqlite3_result_error(ctx, "ORA-00600: internal error in an Oracle function", -1);
        }
    }

    // The destructor SQLite calls for each registration's user data.
    void destroyEntry(void *p)
    {
        delete static_cast<Entry *>(p);
    }

    // One table row per SQL function name.
    struct Definition
    {
        const char *name;
        int minArgs;
        // Any count from minArgs to maxArgs is registered, and -1 means no upper bound.
        int maxArgs; // -1: any number
        Impl impl;
        // Chooses between SQLITE_DETERMINISTIC and SQLITE_DIRECTONLY at registration.
        bool deterministic;
    };

    // Each row gives the SQL name and the argument count range that install registers.
    const Definition kLibrary[] = {
        { "ORA_EQ", 2, 2, fnEq, true },
        { "ORA_NE", 2, 2, fnNe, true },
        { "ORA_LT", 2, 2, fnLt, true },
        { "ORA_LE", 2, 2, fnLe, true },
        { "ORA_GT", 2, 2, fnGt, true },
        { "ORA_GE", 2, 2, fnGe, true },
        { "ORA_IN", 2, -1, fnIn, true },
        { "ORA_BETWEEN", 3, 3, fnBetween, true },
        { "ORA_DECODE_MATCH", 2, -1, fnDecodeMatch, true },
        { "ORA_LIKE", 2, 3, fnLike, true },
        { "ORA_CONCAT", 1, -1, fnConcat, true },
        { "ORA_ADD", 2, 2, fnAdd, true },
        { "ORA_SUB", 2, 2, fnSub, true },
        { "ORA_MUL", 2, 2, fnMul, true },
        { "ORA_DIV", 2, 2, fnDiv, true },
        { "ORA_SUBSTR", 2, 3, fnSubstr, true },
        { "ORA_INSTR", 2, 4, fnInstr, true },
        { "ORA_LENGTH", 1, 1, fnLength, true },
        { "ORA_UPPER", 1, 1, fnUpper, true },
        { "ORA_LOWER", 1, 1, fnLower, true },
        { "ORA_INITCAP", 1, 1, fnInitcap, true },
        { "ORA_TRIM", 1, 3, fnTrim, true },
        { "ORA_LTRIM", 1, 2, fnLtrim, true },
        { "ORA_RTRIM", 1, 2, fnRtrim, true },
        { "ORA_LPAD", 2, 3, fnLpad, true },
        { "ORA_RPAD", 2, 3, fnRpad, true },
        { "ORA_REPLACE", 2, 3, fnReplace, true },
        { "ORA_TRANSLATE", 3, 3, fnTranslate, true },
        { "ORA_CHR", 1, 1, fnChr, true },
        { "ORA_ASCII", 1, 1, fnAscii, true },
        { "ORA_TO_CHAR", 1, 2, fnToChar, true },
        { "ORA_TO_DATE", 1, 2, fnToDate, true },
        { "ORA_TO_NUMBER", 1, 2, fnToNumber, true },
        { "ORA_TRUNC", 1, 2, fnTrunc, true },
        { "ORA_ROUND", 1, 2, fnRound, true },
        { "ORA_MOD", 2, 2, fnMod, true },
        { "ORA_ABS", 1, 1, fnAbs, true },
        { "ORA_SIGN", 1, 1, fnSign, true },
        { "ORA_CEIL", 1, 1, fnCeil, true },
        { "ORA_FLOOR", 1, 1, fnFloor, true },
        { "ORA_SQRT", 1, 1, fnSqrt, true },
        { "ORA_POWER", 2, 2, fnPower, true },
        { "ORA_NVL2", 3, 3, fnNvl2, true },
        { "ORA_GREATEST", 1, -1, fnGreatest, true },
        { "ORA_LEAST", 1, -1, fnLeast, true },
        { "ORA_ADD_MONTHS", 2, 2, fnAddMonths, true },
        { "ORA_LAST_DAY", 1, 1, fnLastDay, true },
        { "ORA_MONTHS_BETWEEN", 2, 2, fnMonthsBetween, true },
        { "ORA_EXTRACT", 2, 2, fnExtract, true },
        // Deterministic with no arguments means evaluated once per execution:
        // SYSDATE is one instant for the whole statement, as on Oracle.
        { "ORA_USER", 0, 0, fnUser, true },
        { "ORA_SYSDATE", 0, 0, fnSysdate, true },
        { "ORA_SET_ROLE", 2, 2, fnSetRole, false },
    };

    void registerOne(sqlite3 *db, const char *name, int nArg, int minArgs, Impl impl, bool deterministic,
        const std::shared_ptr<Session> &session)
    {
        // The Entry carries the function and its minimum, plus a share of the session.
        auto entry = std::make_unique<Entry>(Entry { impl, minArgs, session });
        // Non-deterministic functions are made direct-only, so SQLite allows them only in
        // top-level SQL, not in triggers, views or schema objects.
        const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : SQLITE_DIRECTONLY);
        // SQLite owns the entry from here on and frees it through destroyEntry,
        // also when the registration fails.
        const int rc = sqlite3_create_function_v2(
            db, name, nArg, flags, entry.release(), trampoline, nullptr, nullptr, destroyEntry);
        // A failed registration throws, and install stops at the first such function.
        if (rc != SQLITE_OK)
            fail(QStringLiteral("Cannot register the Oracle function %1: %2")
                     .arg(QLatin1String(name), QString::fromUtf8(sqlite3_errmsg(db))));
    }

} // namespace

// Binds every function in the table to this connection and this session. A missing connection or
// session is refused before anything is registered.
void install(sqlite3 *db, std::shared_ptr<Session> session)
{
    if (!db || !session)
        fail(QStringLiteral("Oracle function library: no connection or no session"));
    // Turns off double-quoted string literals in DML, so "X" is always an identifier, as in
    // Oracle.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int *>(nullptr));
    for (const Definition &d : kLibrary) {
        // Variadic functions get one registration with -1, accepting any count.
        if (d.maxArgs < 0) {
            registerOne(db, d.name, -1, d.minArgs, d.impl, d.deterministic, session);
            continue;
        }
        // Fixed-range functions get one registration per argument count, each with that count as
        // its minimum, so the trampoline's check always passes for them.
        for (int n = d.minArgs; n <= d.maxArgs; ++n)
            registerOne(db, d.name, n, n, d.impl, d.deterministic, session);
    }
}

} // namespace platform::oracle
