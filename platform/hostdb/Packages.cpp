// The host's stored packages as SQLite functions under their flattened names
// (NEXOR.PKG_NEXOR.SET_EMPRESA -> NEXOR__PKG_NEXOR__SET_EMPRESA). They run
// with the definer's rights, like Oracle packages: their own reads pass the
// role gate. Text results that would be empty are NULL, as on Oracle.
#include "platform/hostdb/HostSession.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::hostdb {

namespace {

    using Body = void (*)(HostSession &, sqlite3_context *, int, sqlite3_value **);

    struct Registration
    {
        std::shared_ptr<HostSession> session;
        Body body;
    };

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
        auto reg = std::make_unique<Registration>(Registration { session, body });
        // On failure SQLite calls the destructor itself, so ownership passes here.
        const int rc = sqlite3_create_function_v2(
            session->db(), name, argc, SQLITE_UTF8, reg.release(), &dispatch, nullptr, nullptr, &destroyRegistration);
        if (rc != SQLITE_OK)
            detail::throwSqlite(session->db(), QString::fromLatin1(name));
    }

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
        if (value == std::floor(value) && std::fabs(value) < 9.0e15)
            sqlite3_result_int64(ctx, int64_t(value));
        else
            sqlite3_result_double(ctx, value);
    }

    // The side argument of the packages: 'A', 'B', or either side ('AB' or none).
    QString sideArgument(sqlite3_value *value)
    {
        if (!value || sqlite3_value_type(value) == SQLITE_NULL)
            return {};
        const QString side = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)));
        if (side == QLatin1String("A") || side == QLatin1String("B"))
            return side;
        if (side == QLatin1String("AB") || side.isEmpty())
            return {};
        throw db::DbError(QStringLiteral("ORA-20002: Banda inválida: '%1'.").arg(side));
    }

    // Reads every row's first column as text through a cached statement.
    QStringList readColumn(HostSession &s, detail::Statement &query)
    {
        QStringList values;
        HostSession::Trusted trusted(s);
        while (query.step())
            if (!query.isNull(0))
                values << query.columnText(0);
        query.reset();
        return values;
    }

    // Ascending anomaly codes: numeric codes by value, before any other text.
    bool codeLess(const QString &a, const QString &b)
    {
        const QString ta = a.trimmed(), tb = b.trimmed();
        bool na = false, nb = false;
        const double va = ta.toDouble(&na), vb = tb.toDouble(&nb);
        if (na != nb)
            return na;
        if (na && va != vb)
            return va < vb;
        return a < b;
    }

    // --- NEXOR.PKG_NEXOR -------------------------------------------------------

    void setEmpresa(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **argv)
    {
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
        if (argc < 1 || argc > 2)
            throw db::DbError(
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'CONCATENA_DESTINO'"));
        const QString side = sideArgument(argc > 1 ? argv[1] : nullptr);
        // Called once per report line: no ORDER BY or GROUP BY here, which would
        // build a temporary b-tree per call; the few rows are ordered below.
        detail::Statement &q = s.cached("SELECT D.ID_DESTINO_ABATE, D.SIGLA, D.PRIORIDADE"
                                        " FROM NEXOR_PEC__REGISTRO_ABATE_DESTINO RD"
                                        " JOIN NEXOR_PEC__DESTINO_ABATE D ON D.ID_DESTINO_ABATE = RD.ID_DESTINO_ABATE"
                                        " WHERE RD.ID_REGISTRO_ABATE = ?1 AND (?2 IS NULL OR RD.BANDA = ?2)");
        q.reset();
        q.bindValue(1, argv[0]).bind(2, side);
        struct Destination
        {
            double id;
            QString sigla;
            bool hasPriority;
            double priority;
        };
        std::vector<Destination> found;
        {
            HostSession::Trusted trusted(s);
            while (q.step()) {
                const double id = q.columnDouble(0);
                // Either side may list a destination: each one is named once.
                if (std::none_of(found.begin(), found.end(), [&](const Destination &d) { return d.id == id; }))
                    found.push_back({ id, q.columnText(1), !q.isNull(2), q.columnDouble(2) });
            }
            q.reset();
        }
        // By priority (none last, as Oracle sorts NULLs), then code, then key.
        std::sort(found.begin(), found.end(), [](const Destination &a, const Destination &b) {
            if (a.hasPriority != b.hasPriority)
                return a.hasPriority;
            if (a.hasPriority && a.priority != b.priority)
                return a.priority < b.priority;
            if (a.sigla != b.sigla)
                return a.sigla < b.sigla;
            return a.id < b.id;
        });
        QStringList siglas;
        for (const Destination &d : found)
            if (!d.sigla.isEmpty())
                siglas << d.sigla;
        resultText(ctx, siglas.join(QStringLiteral(", ")));
    }

    // --- NEXOR_PEC.PKG_HISTORICO_ANOMALIA --------------------------------------

    void concatenaAnomalias(HostSession &s, sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        // Arguments 3 and 4 (always 0 in the report) select nothing here.
        const QString side = sideArgument(argv[4]);
        detail::Statement &q = s.cached("SELECT CODIGO_ANOMALIA FROM NEXOR_PEC__HISTORICO_ANOMALIA"
                                        " WHERE ID_REGISTRO_ABATE = ?1 AND PONTO_CONTROLE = ?2"
                                        " AND (?3 IS NULL OR BANDA IS NULL OR BANDA = ?3)");
        q.reset();
        q.bindValue(1, argv[0]).bindValue(2, argv[1]).bind(3, side);
        QStringList codes = readColumn(s, q);
        std::stable_sort(codes.begin(), codes.end(), codeLess);
        resultText(ctx, codes.join(QLatin1Char(',')));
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
