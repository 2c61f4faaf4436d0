// The host's stored packages as SQLite functions under their flattened names
// (NEXOR.PKG_NEXOR.SET_EMPRESA -> NEXOR__PKG_NEXOR__SET_EMPRESA). They run
// with the definer's rights, like Oracle packages: their own reads pass the
// role gate. Text results that would be empty are NULL, as on Oracle.
#include "platform/hostdb/HostSession.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::hostdb {

namespace {

    using Body = void (*)(HostSession &, sqlite3_context *, int, sqlite3_value **);

    // The destinations' codes and priorities, read once and read again only
    // after the database has changed: CONCATENA_DESTINO runs once per animal
    // and would otherwise look each destination up again.
    class DestinationCatalogue
    {
    public:
        // hasPriority is false when PRIORIDADE is NULL; priority is then 0 and is not used for
        // ordering.
        struct Entry
        {
            std::string sigla;
            bool hasPriority;
            double priority;
        };

        // Null for a key the catalogue does not have; valid until refresh().
        const Entry *find(double id) const
        {
            const auto it = m_entries.find(id);
            return it == m_entries.end() ? nullptr : &it->second;
        }

        // SQLITE_FCNTL_DATA_VERSION changes when other connections commit, and
        // sqlite3_total_changes64 counts this connection's own writes. A reload happens only when
        // the catalogue is not yet loaded or either value has moved.
        void refresh(HostSession &s)
        {
            sqlite3 *db = s.db();
            unsigned int version = 0;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
            const sqlite3_int64 changes = sqlite3_total_changes64(db);
            if (m_loaded && version == m_version && changes == m_changes)
                return;
            detail::Statement &q = s.cached("SELECT ID_DESTINO_ABATE, SIGLA, PRIORIDADE FROM NEXOR_PEC__DESTINO_ABATE");
            q.reset();
            // The map is cleared before reloading so that deleted destinations disappear. Entry
            // pointers from earlier find() calls are invalid from this point.
            m_entries.clear();
            {
                HostSession::Trusted trusted(s);
                sqlite3_stmt *stmt = q.handle();
                while (q.step()) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
                    // Keys are the destination ids read as doubles. The code text is copied with
                    // its byte length; a NULL code becomes an empty string.
                    m_entries[sqlite3_column_double(stmt, 0)]
                        = Entry { text ? std::string(text, size_t(sqlite3_column_bytes(stmt, 1))) : std::string(),
                              sqlite3_column_type(stmt, 2) != SQLITE_NULL, sqlite3_column_double(stmt, 2) };
                }
                q.reset();
            }
            m_loaded = true;
            m_version = version;
            m_changes = changes;
        }

    private:
        bool m_loaded = false;
        unsigned int m_version = 0;
        sqlite3_int64 m_changes = 0;
        std::unordered_map<double, Entry> m_entries;
    };

    // There is one registration per SQL function, owned by SQLite and deleted through
    // destroyRegistration when the function is replaced or the connection closes. Its shared_ptr
    // keeps the session alive for that long.
    struct Registration
    {
        std::shared_ptr<HostSession> session;
        Body body;
        DestinationCatalogue destinations; // used by CONCATENA_DESTINO only
    };

    // Every C++ exception is turned into an SQL error here, so none crosses SQLite's C frames.
    // After close(), each call fails with ORA-03114.
    void dispatch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        auto *reg = static_cast<Registration *>(sqlite3_user_data(ctx));
        try {
            if (reg->session->isClosed())
                throw db::DbError(QStringLiteral("ORA-03114: not connected to ORACLE"));
            reg->body(*reg->session, ctx, argc, argv);
        } catch (const db::DbError &e) {
            const QByteArray text = e.message().toUtf8();
            sqlite3_result_error(ctx, text.constData(), int(text.size()));
        } catch (const std::exception &e) {
            sqlite3_result_error(ctx, e.what(), -1);
        }
    }

    void destroyRegistration(void *p)
    {
        delete static_cast<Registration *>(p);
    }

    void registerFunction(const std::shared_ptr<HostSession> &session, const char *name, int argc, Body body)
    {
        auto reg = std::make_unique<Registration>(Registration { session, body, {} });
        // On failure SQLite calls the destructor itself, so ownership passes here.
        const int rc = sqlite3_create_function_v2(
            session->db(), name, argc, SQLITE_UTF8, reg.release(), &dispatch, nullptr, nullptr, &destroyRegistration);
        if (rc != SQLITE_OK)
            detail::throwSqlite(session->db(), QString::fromLatin1(name));
    }

    // An empty text becomes NULL, as Oracle treats an empty string as NULL.
    void resultText(sqlite3_context *ctx, const QString &text)
    {
        if (text.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    void resultNumber(sqlite3_context *ctx, double value)
    {
        // Whole values below 9e15 in magnitude are returned as integers, so 12.0 comes back as 12,
        // while 12.5 stays a double. The bound stays within the range where doubles hold integers
        // exactly.
        if (value == std::floor(value) && std::fabs(value) < 9.0e15)
            sqlite3_result_int64(ctx, int64_t(value));
        else
            sqlite3_result_double(ctx, value);
    }

    // The side argument of the packages: 'A', 'B', or either side ('AB' or
    // none), read as bytes: these functions run once per report line.
    char sideArgument(sqlite3_value *value)
    {
        // The result 0 means either side. The comparison is case-sensitive, so 'a' or 'C' raises
        // ORA-20002.
        if (!value || sqlite3_value_type(value) == SQLITE_NULL)
            return 0;
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const std::string_view side(text ? text : "", size_t(sqlite3_value_bytes(value)));
        if (side == "A" || side == "B")
            return side.front();
        if (side == "AB" || side.empty())
            return 0;
        throw db::DbError(QStringLiteral("ORA-20002: Banda inválida: '%1'.")
                              .arg(QString::fromUtf8(side.data(), qsizetype(side.size()))));
    }

    void bindSide(detail::Statement &q, int pos, char side)
    {
        // SQLITE_TRANSIENT makes SQLite copy the byte, because side is a local. A NULL makes the
        // "?2 IS NULL" test in the queries match both sides.
        if (side)
            sqlite3_bind_text(q.handle(), pos, &side, 1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(q.handle(), pos);
    }

    // The view points into SQLite's buffer and stays valid only until the next step or reset of
    // that statement.
    std::string_view columnBytes(sqlite3_stmt *stmt, int col)
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        return text ? std::string_view(text, size_t(sqlite3_column_bytes(stmt, col))) : std::string_view();
    }

    void resultBytes(sqlite3_context *ctx, const std::string &text)
    {
        if (text.empty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }

    // Reads every row's first column as text through a cached statement.
    QStringList readColumn(HostSession &s, detail::Statement &query)
    {
        // NULL values are skipped. The reset ends the read, so the cached statement can be bound
        // again on the next call.
        QStringList values;
        HostSession::Trusted trusted(s);
        while (query.step())
            if (!query.isNull(0))
                values << query.columnText(0);
        query.reset();
        return values;
    }

    // An anomaly code with its numeric value, parsed once: the codes are
    // ordered numeric ones by value, before any other text.
    struct Code
    {
        std::string text;
        bool numeric;
        double value;
    };

    // The text is trimmed before the number is parsed, so " 12" is numeric 12 while "A1" is not.
    // The original text is kept unchanged for output.
    Code parsedCode(std::string_view text)
    {
        bool ok = false;
        const double value = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toDouble(&ok);
        return { std::string(text), ok, ok ? value : 0.0 };
    }

    // Numeric codes come before text, ordered by value, with ties broken by the text. For example
    // "10", "2" and "A" sort as 2, 10, A, where byte order would give 10, 2, A.
    bool codeLess(const Code &a, const Code &b)
    {
        if (a.numeric != b.numeric)
            return a.numeric;
        if (a.numeric && a.value != b.value)
            return a.value < b.value;
        return a.text < b.text;
    }

    // --- NEXOR.PKG_NEXOR -------------------------------------------------------

    void setEmpresa(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        // A NULL code is rejected here, unlike 0, which setCompany accepts as "no company".
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            throw db::DbError(QStringLiteral("ORA-20001: Empresa não informada."));
        s.setCompany(sqlite3_value_double(argv[0]));
        sqlite3_result_null(ctx);
    }

    void getEmpresa(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **)
    {
        resultNumber(ctx, s.company());
    }

    void setNlsParameters(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **)
    {
        s.setNlsParameters();
        sqlite3_result_null(ctx);
    }

    void permissaoEmpresa(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        // A NULL company yields 0. Otherwise the result is 1 when a row pairs the session's
        // upper-case user name with that company.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        detail::Statement &q
            = s.cached("SELECT 1 FROM NEXOR__USUARIO_EMPRESA WHERE USUARIO = ? AND CODIGO_EMPRESA = ?");
        q.reset();
        q.bind(1, s.userName()).bindValue(2, argv[0]);
        sqlite3_result_int(ctx, readColumn(s, q).isEmpty() ? 0 : 1);
    }

    // --- NEXOR_PEC.PKG_DESTINO_ABATE ------------------------------------------

    void concatenaDestino(HostSession &s, sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        // The function is registered with a variable argument count (-1), so the count is checked
        // here.
        if (argc < 1 || argc > 2)
            throw db::DbError(
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'CONCATENA_DESTINO'"));
        const char side = sideArgument(argc > 1 ? argv[1] : nullptr);
        // Called once per report line: no ORDER BY, GROUP BY or join here,
        // which would build a temporary b-tree or look a destination up per
        // row; the rows come from the key's index alone and the few
        // destinations are ordered below, as bytes.
        detail::Statement &q = s.cached("SELECT ID_DESTINO_ABATE FROM NEXOR_PEC__REGISTRO_ABATE_DESTINO"
                                        " WHERE ID_REGISTRO_ABATE = ?1 AND (?2 IS NULL OR BANDA = ?2)");
        // The catalogue lives in this function's registration, so each session keeps its own.
        DestinationCatalogue &catalogue = static_cast<Registration *>(sqlite3_user_data(ctx))->destinations;
        q.reset();
        q.bindValue(1, argv[0]);
        bindSide(q, 2, side);
        struct Destination
        {
            double id;
            const DestinationCatalogue::Entry *entry;
        };
        std::vector<Destination> found;
        found.reserve(8);
        {
            HostSession::Trusted trusted(s);
            sqlite3_stmt *stmt = q.handle();
            bool checked = false;
            while (q.step()) {
                // Only once a row has been read is the read transaction open
                // that shows whether another connection changed the database.
                if (!checked) {
                    // With no matching rows, the catalogue is never consulted and the result is
                    // NULL.
                    catalogue.refresh(s);
                    checked = true;
                }
                const double id = sqlite3_column_double(stmt, 0);
                // Either side may list a destination: each one is named once.
                if (std::any_of(found.begin(), found.end(), [&](const Destination &d) { return d.id == id; }))
                    continue;
                if (const DestinationCatalogue::Entry *entry = catalogue.find(id))
                    found.push_back({ id, entry });
            }
            q.reset();
        }
        // By priority (none last, as Oracle sorts NULLs), then code, then key.
        std::sort(found.begin(), found.end(), [](const Destination &a, const Destination &b) {
            const DestinationCatalogue::Entry &x = *a.entry, &y = *b.entry;
            if (x.hasPriority != y.hasPriority)
                return x.hasPriority;
            if (x.hasPriority && x.priority != y.priority)
                return x.priority < y.priority;
            if (x.sigla != y.sigla)
                return x.sigla < y.sigla;
            return a.id < b.id;
        });
        std::string siglas;
        for (const Destination &d : found) {
            // Destinations with an empty code take part in the ordering but add no text. The codes
            // are joined with ", ", for example "CX, EU".
            if (d.entry->sigla.empty())
                continue;
            if (!siglas.empty())
                siglas += ", ";
            siglas += d.entry->sigla;
        }
        resultBytes(ctx, siglas);
    }

    // --- NEXOR_PEC.PKG_HISTORICO_ANOMALIA --------------------------------------

    void concatenaAnomalias(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        // Arguments 3 and 4 (always 0 in the report) select nothing here.
        const char side = sideArgument(argv[4]);
        detail::Statement &q = s.cached("SELECT CODIGO_ANOMALIA FROM NEXOR_PEC__HISTORICO_ANOMALIA"
                                        " WHERE ID_REGISTRO_ABATE = ?1 AND PONTO_CONTROLE = ?2"
                                        " AND (?3 IS NULL OR BANDA IS NULL OR BANDA = ?3)");
        q.reset();
        q.bindValue(1, argv[0]).bindValue(2, argv[1]);
        bindSide(q, 3, side);
        std::vector<Code> codes;
        {
            HostSession::Trusted trusted(s);
            sqlite3_stmt *stmt = q.handle();
            while (q.step())
                if (sqlite3_column_type(stmt, 0) != SQLITE_NULL)
                    codes.push_back(parsedCode(columnBytes(stmt, 0)));
            q.reset();
        }
        // stable_sort keeps equal codes in row order. Duplicates are kept, and the codes are
        // joined with "," and no space.
        std::stable_sort(codes.begin(), codes.end(), codeLess);
        std::string text;
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i > 0)
                text += ',';
            text += codes[i].text;
        }
        resultBytes(ctx, text);
    }

    // --- NEXOR_PEC.PKG_LOTE_ABATE ----------------------------------------------

    void nomePecuaristaLote(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        detail::Statement &q
            = s.cached("SELECT E.NOME FROM NEXOR_PEC__LOTE_ABATE L"
                       " JOIN NEXOR_PEC__ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                       " JOIN NEXOR_VEN__ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PECUARISTA"
                       " WHERE L.ID_LOTE_ABATE = ?");
        q.reset();
        q.bindValue(1, argv[0]);
        const QStringList names = readColumn(s, q);
        // Only the first name is used. With no row, value(0) is an empty QString, which resultText
        // returns as NULL.
        resultText(ctx, names.value(0));
    }

    void propriedadeRuralLote(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        detail::Statement &q
            = s.cached("SELECT P.NOME FROM NEXOR_PEC__LOTE_ABATE L"
                       " JOIN NEXOR_PEC__ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                       " JOIN NEXOR_PEC__PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
                       " WHERE L.ID_LOTE_ABATE = ?");
        q.reset();
        q.bindValue(1, argv[0]);
        const QStringList names = readColumn(s, q);
        resultText(ctx, names.value(0));
    }

} // namespace

// The second number is the SQL argument count SQLite enforces before dispatch; -1 lets
// CONCATENA_DESTINO accept one or two arguments.
void installPackages(const std::shared_ptr<HostSession> &session)
{
    registerFunction(session, "NEXOR__PKG_NEXOR__SET_EMPRESA", 1, &setEmpresa);
    registerFunction(session, "NEXOR__PKG_NEXOR__GET_EMPRESA", 0, &getEmpresa);
    registerFunction(session, "NEXOR__SET_NLS_PARAMETERS", 0, &setNlsParameters);
    registerFunction(session, "NEXOR__PERMISSAO_EMPRESA", 1, &permissaoEmpresa);
    registerFunction(session, "NEXOR_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO", -1, &concatenaDestino);
    registerFunction(
        session, "NEXOR_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL", 5, &concatenaAnomalias);
    registerFunction(session, "NEXOR_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE", 1, &nomePecuaristaLote);
    registerFunction(session, "NEXOR_PEC__PKG_LOTE_ABATE__PROPRIEDADE_RURAL_LOTE", 1, &propriedadeRuralLote);
}

} // namespace platform::hostdb
