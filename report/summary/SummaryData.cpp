// Reading the pH summary from the database: the filter lists and flags
// written as the map's run writes them, the range's readings and anomaly rows
// read with the module's own statements, and everything counted in one pass.
//
// What is counted:
// - A reading is a row of resumo_leituras.sql: one pH reading of a half in a
//   chamber opening, after the duplicate removal of the map's totals (rows
//   equal in opening, animal, lot-sequence-side text, DIA number, pH,
//   reading result, status and side are one). A half read in two openings
//   therefore gives two readings, as it gives two in the map's totals block.
// - A half is one side of one animal: one (ID_REGISTRO_ABATE, BANDA). Its
//   result is non-conforming when any of its readings has a result other
//   than "EX" (a blank result included, which the totals block also counts
//   among the rejected): a half the map shows rejected once is never counted
//   conforming here. Its lot, chamber, day and the rest come from that
//   deciding reading (of several, the one of the latest opening).
// - The statuses are counted over readings, per reading result and status
//   text, exactly as the totals block counts them; for one day they are the
//   map's totals block.
// - The reasons are the map's anomaly tally: every row of the anomaly
//   statement split into codes, each code that names a disqualification
//   reason counted once, per day of the row's slaughter date.
#include "report/summary/SummaryData.h"

#include "data/DatabaseRoutines.h"
#include "data/GlobalLibrary.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/reporting/ReportError.h"
#include "report/AnomalySplit.h"
#include "report/ReportSql.h"
#include "report/summary/Statistics.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace report::summary {

namespace {

    // The keys of the selection lists, as the map's run writes them.
    constexpr int32_t kKeyCamara = 2;
    constexpr int32_t kKeyDestino = 3;
    constexpr int32_t kKeyLote = 4;
    constexpr int32_t kKeyIdade = 6;

    // Progress runs from 0 to kProgressEnd; the readings' rows take most of it.
    constexpr int kProgressEnd = 100;
    constexpr int kProgressFilters = 5;
    constexpr int kProgressReadingsOpen = 45;
    constexpr int kProgressReadingsDone = 80;
    constexpr int kProgressAnomaliesOpen = 90;
    constexpr int kProgressAnomaliesDone = 97;
    constexpr int kRowsPerProgress = 10000;

    const QString kExcelente = QStringLiteral("EX");

    struct Cancelled
    { };

    class Progress
    {
    public:
        explicit Progress(const SummaryProgress &callback)
            : m_callback(callback)
        { }
        void at(int done) const
        {
            if (m_callback && !m_callback(std::min(done, kProgressEnd), kProgressEnd))
                throw Cancelled {};
        }

    private:
        const SummaryProgress &m_callback;
    };

    QString trimmedOrEmpty(const platform::db::Field &f)
    {
        return f.isNull() ? QString() : f.asString().trimmed();
    }

    // One group of a breakdown while counting.
    struct Group
    {
        QString label;
        int64_t halves = 0;
        int64_t nonConforming = 0;
    };

    class GroupCounter
    {
    public:
        void add(const QString &key, const QString &label, bool nonConforming)
        {
            auto it = m_groups.find(key);
            if (it == m_groups.end())
                it = m_groups.insert(key, Group { label, 0, 0 });
            ++it->halves;
            if (nonConforming)
                ++it->nonConforming;
        }

        Breakdown breakdown(const QString &title) const
        {
            Breakdown out;
            out.title = title;
            for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
                out.rows << GroupShare { it.key(), it->label, wilson(it->nonConforming, it->halves) };
            std::sort(out.rows.begin(), out.rows.end(), [](const GroupShare &a, const GroupShare &b) {
                if (a.nonConforming.share != b.nonConforming.share)
                    return a.nonConforming.share > b.nonConforming.share;
                if (a.nonConforming.total != b.nonConforming.total)
                    return a.nonConforming.total > b.nonConforming.total;
                if (a.label != b.label)
                    return a.label < b.label;
                return a.key < b.key;
            });
            return out;
        }

    private:
        QHash<QString, Group> m_groups;
    };

    QString sexLabel(const QString &sexo)
    {
        if (sexo == QLatin1String("M"))
            return QStringLiteral("Macho");
        if (sexo == QLatin1String("F"))
            return QStringLiteral("Fêmea");
        if (sexo.isEmpty())
            return QStringLiteral("Não informado");
        return sexo;
    }

    QString resultLabel(const QString &result)
    {
        if (result == kExcelente)
            return QStringLiteral("EX - Conforme");
        if (result.isEmpty())
            return QStringLiteral("Sem resultado");
        return result + QStringLiteral(" - Não conforme");
    }

    void writeFilters(const SummaryRequest &request)
    {
        data::LimpaClausulaIn(kKeyCamara);
        for (const int32_t camara : request.camaras)
            data::InsereClausulaIn(kKeyCamara, data::TaggedValue::integer(camara));
        data::LimpaClausulaIn(kKeyLote);
        for (const int32_t lote : request.lotes)
            data::InsereClausulaIn(kKeyLote, data::TaggedValue::integer(lote));
        data::LimpaClausulaIn(kKeyDestino);
        for (const QString &destino : request.destinos)
            data::InsereClausulaIn(kKeyDestino, data::TaggedValue::unicodeString(destino));
        data::LimpaClausulaIn(kKeyIdade);
        for (const int32_t idade : request.idades)
            data::InsereClausulaIn(kKeyIdade, data::TaggedValue::integer(idade));
    }

    void bindRange(platform::db::Query &q, const SummaryRequest &request)
    {
        q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(request.idLinhaProducao);
        q.param(QStringLiteral("DATA_INICIAL")).setDate(platform::db::toDays(request.from));
        q.param(QStringLiteral("DATA_FINAL")).setDate(platform::db::toDays(request.to));
        q.param(QStringLiteral("SITUACAO")).setInt32(request.situacao);
        q.param(QStringLiteral("FILTRARPROCEDENCIA")).setInt32(request.destinos.isEmpty() ? 0 : 1);
        q.param(QStringLiteral("FILTRARLOTE")).setInt32(request.lotes.isEmpty() ? 0 : 1);
        q.param(QStringLiteral("FILTRARCAMARA")).setInt32(request.camaras.isEmpty() ? 0 : 1);
        q.param(QStringLiteral("FILTRARIDADE")).setInt32(request.idades.isEmpty() ? 0 : 1);
    }

    QString lineDescription(double idLinhaProducao)
    {
        platform::db::Query linha(data::dbConnection());
        linha.setSql(sqlText(QStringLiteral("cabecalho_linha.sql")));
        linha.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(idLinhaProducao);
        linha.open();
        if (linha.recordCount() == 0)
            return {};
        linha.first();
        return trimmedOrEmpty(linha.fieldByName(QStringLiteral("DESCRICAO_LINHA")));
    }

    // The day's place in the range, or -1 outside it.
    int dayIndex(const platform::db::Field &dataAbate, const QDate &from, int dayCount)
    {
        if (dataAbate.isNull())
            return -1;
        const QDate day = platform::db::dateFromDays(dataAbate.asDateTime());
        if (!day.isValid())
            return -1;
        const qint64 index = from.daysTo(day);
        return index >= 0 && index < dayCount ? int(index) : -1;
    }

    // The half a reading decides: see the file's head.
    struct Half
    {
        int row = 0;
        double opening = 0;
        bool nonConforming = false;
    };

    void readReadings(SummaryData &out, const SummaryRequest &request, const Progress &progress)
    {
        platform::db::Query q(data::dbConnection());
        q.setSql(sqlText(QStringLiteral("resumo_leituras.sql")));
        bindRange(q, request);
        q.open();
        progress.at(kProgressReadingsOpen);

        using platform::db::Field;
        Field &opening = q.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"));
        Field &registro = q.fieldByName(QStringLiteral("ID_REGISTRO_ABATE"));
        Field &banda = q.fieldByName(QStringLiteral("BANDA"));
        Field &valorPh = q.fieldByName(QStringLiteral("VALOR_PH"));
        Field &status1 = q.fieldByName(QStringLiteral("STATUS1"));
        Field &status2 = q.fieldByName(QStringLiteral("STATUS2"));

        const int rows = q.recordCount();
        std::vector<double> values;
        values.reserve(size_t(rows));
        std::vector<bool> valueConforming;
        valueConforming.reserve(size_t(rows));
        QHash<QString, int64_t> results;
        // Statuses by (result, status text), the totals block's groups.
        QHash<QString, NamedCount> statuses;
        std::unordered_map<uint64_t, Half> halves;
        halves.reserve(size_t(rows));
        std::unordered_set<int64_t> animals;

        int row = 0;
        for (q.first(); !q.eof(); q.next(), ++row) {
            if (row % kRowsPerProgress == 0 && row > 0)
                progress.at(kProgressReadingsOpen
                    + int(int64_t(kProgressReadingsDone - kProgressReadingsOpen) * row / std::max(rows, 1)));
            ++out.readings;
            const QString result = trimmedOrEmpty(status1);
            const bool conforming = result == kExcelente;
            ++results[result];
            if (!valorPh.isNull()) {
                values.push_back(valorPh.asFloat());
                valueConforming.push_back(conforming);
            }

            const QString status = status2.isNull() ? QString() : status2.asString();
            const QString statusKey = result + QChar(0x1f) + status;
            auto st = statuses.find(statusKey);
            if (st == statuses.end()) {
                NamedCount named;
                named.code = status;
                named.label = status.trimmed().isEmpty() ? QStringLiteral("Sem status") : status.trimmed();
                named.result = result;
                named.situacao = conforming ? QStringLiteral("Número de Carcaças Aprovadas:")
                                            : QStringLiteral("Número de Carcaças Reprovadas:");
                st = statuses.insert(statusKey, named);
            }
            ++st->count;

            const int64_t animal = registro.asInteger();
            animals.insert(animal);
            // Sides are 1 and 2 (the statement keeps no other).
            const uint64_t halfKey = (uint64_t(animal) << 2) | uint64_t(banda.asInteger() & 3);
            const double openingId = opening.asFloat();
            auto [it, added] = halves.try_emplace(halfKey, Half { row, openingId, !conforming });
            if (!added) {
                Half &h = it->second;
                const bool better = (!conforming && !h.nonConforming)
                    || (!conforming == h.nonConforming && openingId > h.opening);
                if (better) {
                    h.row = row;
                    h.opening = openingId;
                }
                h.nonConforming = h.nonConforming || !conforming;
            }
        }
        progress.at(kProgressReadingsDone);

        out.animals = int64_t(animals.size());
        out.halves = int64_t(halves.size());

        // Head figures of the pH values.
        if (!values.empty()) {
            double sum = 0;
            for (const double v : values)
                sum += v;
            out.mean = sum / double(values.size());
            double low = values.front(), high = values.front();
            for (const double v : values) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
            out.histogram = emptyBins(low, high);
            const int64_t first = binIndex(low);
            for (size_t i = 0; i < values.size(); ++i) {
                HistogramBin &bin = out.histogram[size_t(binIndex(values[i]) - first)];
                if (valueConforming[i])
                    ++bin.conforming;
                else
                    ++bin.nonConforming;
            }
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            out.median = percentile(sorted, 0.5);
            out.p10 = percentile(sorted, 0.1);
            out.p90 = percentile(sorted, 0.9);
        }

        for (auto it = results.cbegin(); it != results.cend(); ++it) {
            NamedCount named;
            named.code = it.key();
            named.label = resultLabel(it.key());
            named.count = it.value();
            named.share = out.readings ? double(it.value()) / double(out.readings) : NoValue;
            out.readingResults << named;
        }
        std::sort(out.readingResults.begin(), out.readingResults.end(), [](const NamedCount &a, const NamedCount &b) {
            return a.count != b.count ? a.count > b.count : a.code < b.code;
        });

        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            out.statusTotal += it->count;
            out.statuses << it.value();
        }
        for (NamedCount &named : out.statuses)
            named.share = double(named.count) / double(out.statusTotal);
        std::sort(out.statuses.begin(), out.statuses.end(), [](const NamedCount &a, const NamedCount &b) {
            const bool approvedA = a.result == kExcelente, approvedB = b.result == kExcelente;
            if (approvedA != approvedB)
                return approvedA;
            if (a.count != b.count)
                return a.count > b.count;
            if (a.label != b.label)
                return a.label < b.label;
            return a.result < b.result;
        });

        // The halves: breakdowns and days, each half from its deciding reading.
        const int dayCount = int(out.days.size());
        const bool severalDays = dayCount > 1;
        Field &dataAbate = q.fieldByName(QStringLiteral("DATA_ABATE"));
        Field &idLote = q.fieldByName(QStringLiteral("ID_LOTE_ABATE"));
        Field &lote = q.fieldByName(QStringLiteral("LOTE"));
        Field &camara = q.fieldByName(QStringLiteral("CODIGO_CAMARA"));
        Field &descricaoCamara = q.fieldByName(QStringLiteral("DESCRICAO_CAMARA"));
        Field &idIdade = q.fieldByName(QStringLiteral("ID_IDADE"));
        Field &idade = q.fieldByName(QStringLiteral("IDADE"));
        Field &sexo = q.fieldByName(QStringLiteral("SEXO"));
        Field &acabamento = q.fieldByName(QStringLiteral("ACABAMENTO"));
        Field &procedencia = q.fieldByName(QStringLiteral("PROCEDENCIA"));
        Field &descricaoProcedencia = q.fieldByName(QStringLiteral("DESCRICAO_PROCEDENCIA"));

        GroupCounter byLot, byChamber, byAge, bySex, byFinish, byDestination;
        std::vector<int64_t> dayHalves(size_t(dayCount), 0), dayNonConforming(size_t(dayCount), 0);
        int64_t nonConformingHalves = 0;
        // Rows in order, so that the output does not depend on the hash's order.
        std::vector<const Half *> ordered;
        ordered.reserve(halves.size());
        for (const auto &entry : halves)
            ordered.push_back(&entry.second);
        std::sort(ordered.begin(), ordered.end(), [](const Half *a, const Half *b) { return a->row < b->row; });
        for (const Half *h : ordered) {
            q.moveTo(h->row);
            const bool nc = h->nonConforming;
            if (nc)
                ++nonConformingHalves;
            const int day = dayIndex(dataAbate, request.from, dayCount);
            if (day >= 0) {
                ++dayHalves[size_t(day)];
                if (nc)
                    ++dayNonConforming[size_t(day)];
            }

            QString lotLabel = QStringLiteral("Lote %1").arg(lote.asInteger(), 2, 10, QLatin1Char('0'));
            if (severalDays && !dataAbate.isNull())
                lotLabel += QStringLiteral(" - ")
                    + platform::db::dateFromDays(dataAbate.asDateTime()).toString(QStringLiteral("dd/MM"));
            byLot.add(QString::number(idLote.asInteger()), lotLabel, nc);

            const QString chamberCode = camara.isNull() ? QString() : QString::number(camara.asInteger());
            const QString chamberName = trimmedOrEmpty(descricaoCamara);
            byChamber.add(chamberCode, chamberName.isEmpty() ? QStringLiteral("Câmara %1").arg(chamberCode) : chamberName,
                nc);

            const QString ageKey = idIdade.isNull() ? QString() : QString::number(idIdade.asInteger());
            const QString ageName = trimmedOrEmpty(idade);
            byAge.add(ageKey, ageName.isEmpty() ? QStringLiteral("Sem classe de idade") : ageName, nc);

            const QString sex = trimmedOrEmpty(sexo);
            bySex.add(sex, sexLabel(sex), nc);

            const QString finish = trimmedOrEmpty(acabamento);
            byFinish.add(finish, finish.isEmpty() ? QStringLiteral("Sem acabamento") : finish, nc);

            const QString sigla = trimmedOrEmpty(procedencia);
            const QString destination = trimmedOrEmpty(descricaoProcedencia);
            byDestination.add(sigla, destination.isEmpty() ? sigla : sigla + QStringLiteral(" - ") + destination, nc);
        }

        out.nonConforming = wilson(nonConformingHalves, out.halves);
        out.byLot = byLot.breakdown(QStringLiteral("Lote"));
        out.byChamber = byChamber.breakdown(QStringLiteral("Câmara"));
        out.byAge = byAge.breakdown(QStringLiteral("Classe de idade"));
        out.bySex = bySex.breakdown(QStringLiteral("Sexo"));
        out.byFinish = byFinish.breakdown(QStringLiteral("Acabamento"));
        out.byDestination = byDestination.breakdown(QStringLiteral("Habilitação"));

        // The p-chart: the range's share is the centre; each day's limits
        // follow its own number of halves.
        const double centre = out.nonConforming.share;
        for (int d = 0; d < dayCount; ++d) {
            DayPoint &point = out.days[size_t(d)];
            point.nonConforming = wilson(dayNonConforming[size_t(d)], dayHalves[size_t(d)]);
            point.centre = centre;
            const ControlLimits limits = pChartLimits(centre, dayHalves[size_t(d)]);
            point.lowerLimit = limits.lower;
            point.upperLimit = limits.upper;
            point.outOfControl = dayHalves[size_t(d)] > 0
                && (point.nonConforming.share > limits.upper || point.nonConforming.share < limits.lower);
        }
    }

    void readReasons(SummaryData &out, const SummaryRequest &request, const Progress &progress)
    {
        // The legend names a code when its text, as a number, is a reason's code.
        struct Reason
        {
            QString code;
            QString description;
        };
        std::vector<Reason> reasons;
        std::unordered_map<int64_t, size_t> reasonByCode;
        {
            platform::db::Query motivos(data::dbConnection());
            motivos.setSql(sqlText(QStringLiteral("resumo_motivos.sql")));
            motivos.open();
            platform::db::Field &codigo = motivos.fieldByName(QStringLiteral("CODIGO"));
            platform::db::Field &descricao = motivos.fieldByName(QStringLiteral("DESCRICAO"));
            for (motivos.first(); !motivos.eof(); motivos.next()) {
                if (codigo.isNull())
                    continue;
                const double value = codigo.asFloat();
                if (value != std::floor(value))
                    continue; // no code text reads as a fraction's number here
                reasonByCode.emplace(int64_t(value), reasons.size());
                reasons.push_back({ codigo.asString(), descricao.isNull() ? QString() : descricao.asString() });
            }
        }

        const int dayCount = int(out.days.size());
        std::vector<std::vector<int64_t>> daily(reasons.size(), std::vector<int64_t>(size_t(dayCount), 0));
        std::vector<int64_t> totals(reasons.size(), 0);
        QHash<QString, int> itemReason; // the code text's reason, -1 for none

        platform::db::Query q(data::dbConnection());
        q.setSql(sqlText(QStringLiteral("resumo_anomalias.sql")));
        bindRange(q, request);
        q.open();
        progress.at(kProgressAnomaliesOpen);
        platform::db::Field &anomalias = q.fieldByName(QStringLiteral("ANOMALIAS"));
        platform::db::Field &dataAbate = q.fieldByName(QStringLiteral("DATA_ABATE"));
        for (q.first(); !q.eof(); q.next()) {
            if (anomalias.isNull())
                continue;
            const int day = dayIndex(dataAbate, request.from, dayCount);
            for (const QString &item : splitAnomalias(anomalias.asString())) {
                auto known = itemReason.constFind(item);
                int reason = -1;
                if (known != itemReason.constEnd()) {
                    reason = known.value();
                } else {
                    bool ok = false;
                    const double value = item.trimmed().toDouble(&ok);
                    if (ok && value == std::floor(value) && std::abs(value) < 1e15) {
                        const auto found = reasonByCode.find(int64_t(value));
                        if (found != reasonByCode.end())
                            reason = int(found->second);
                    }
                    itemReason.insert(item, reason);
                }
                if (reason < 0)
                    continue;
                ++totals[size_t(reason)];
                if (day >= 0)
                    ++daily[size_t(reason)][size_t(day)];
            }
        }
        progress.at(kProgressAnomaliesDone);

        for (size_t i = 0; i < reasons.size(); ++i) {
            if (totals[i] == 0)
                continue;
            ReasonCount reason;
            reason.code = reasons[i].code;
            reason.description = reasons[i].description;
            reason.count = totals[i];
            reason.daily = std::move(daily[i]);
            out.reasons << reason;
        }
        std::stable_sort(out.reasons.begin(), out.reasons.end(),
            [](const ReasonCount &a, const ReasonCount &b) { return a.count > b.count; });
    }

} // namespace

SummaryData loadSummary(const SummaryRequest &request, const SummaryProgress &progress, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (!request.from.isValid() || !request.to.isValid())
        throw platform::reporting::ReportError(QStringLiteral("Informe a data inicial e a data final do período."));
    if (request.from > request.to)
        throw platform::reporting::ReportError(QStringLiteral("A data inicial deve ser anterior ou igual à data final."));

    SummaryData out;
    out.request = request;
    const Progress step(progress);
    try {
        step.at(0);
        for (QDate d = request.from; d <= request.to; d = d.addDays(1)) {
            DayPoint point;
            point.day = d;
            out.days.push_back(point);
        }
        writeFilters(request);
        out.lineDescription = lineDescription(request.idLinhaProducao);
        step.at(kProgressFilters);
        readReadings(out, request, step);
        readReasons(out, request, step);
        step.at(kProgressEnd);
    } catch (const Cancelled &) {
        if (cancelled)
            *cancelled = true;
        SummaryData empty;
        empty.request = request;
        return empty;
    }
    return out;
}

} // namespace report::summary
