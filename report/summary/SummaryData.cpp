// Reading the pH summary from the database: the filter lists and flags
// written as the map's run writes them, the range's readings, the animals'
// statuses and the anomaly rows read with the module's own statements, day by
// day, and everything counted in one pass.
//
// What is counted:
// - A reading is a row of resumo_leituras.sql: one pH reading of a half in a
//   chamber opening. Rows equal in opening, animal, side, pH and reading
//   result are one: the map's totals remove duplicates over those columns
//   and three more (the lot-sequence-side text, the DIA number and the status
//   text), which follow from the animal and the side alone. A half read in
//   two openings therefore gives two readings, as it gives two in the map's
//   totals block.
// - A half is one side of one animal: one (ID_REGISTRO_ABATE, BANDA). It is
//   non-conforming when any of its readings has a result other than "EX" (a
//   blank result included, which the totals block also counts among the
//   rejected): a half the map shows rejected once is never counted
//   conforming here. Its lot, chamber, day and the rest come from that
//   deciding reading (of several, the one of the latest opening).
// - The statuses are counted over readings, per reading result and status
//   text, exactly as the totals block counts them; for one day they are the
//   map's totals block. The status text is the animal's (resumo_situacoes.sql
//   computes it once per animal, with the totals' own expression).
// - The reasons are the map's anomaly tally: every row of the anomaly
//   statement split into codes, each code that names a disqualification
//   reason counted once, on the day of the row's slaughter date.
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
#include <cstring>
#include <limits>
#include <unordered_map>

namespace report::summary {

namespace {

    // The keys of the selection lists, as the map's run writes them.
    constexpr int32_t kKeyCamara = 2;
    constexpr int32_t kKeyDestino = 3;
    constexpr int32_t kKeyLote = 4;
    constexpr int32_t kKeyIdade = 6;

    // Progress runs from 0 to kProgressEnd: the lists and catalogues first,
    // then each day of the range (statuses, readings, anomaly rows), then
    // the figures.
    constexpr int kProgressEnd = 1000;
    constexpr int kProgressFirstDay = 20;
    constexpr int kProgressLastDay = 980;

    const QString kExcelente = QStringLiteral("EX");
    constexpr int64_t kNullKey = std::numeric_limits<int64_t>::min();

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
            if (m_callback && !m_callback(std::clamp(done, 0, kProgressEnd), kProgressEnd))
                throw Cancelled {};
        }

    private:
        const SummaryProgress &m_callback;
    };

    QString trimmedOrEmpty(const platform::db::Field &f)
    {
        return f.isNull() ? QString() : f.asString().trimmed();
    }

    int64_t keyOf(const platform::db::Field &f)
    {
        return f.isNull() ? kNullKey : f.asInteger();
    }

    QString keyText(int64_t key)
    {
        return key == kNullKey ? QString() : QString::number(key);
    }

    // The groups of one breakdown while counting, by a key of the readings'
    // rows; the printed label is made once per group.
    template <typename Key> class GroupCounter
    {
    public:
        struct Group
        {
            QString key;
            QString label;
            int64_t halves = 0;
            int64_t nonConforming = 0;
        };

        // The group of `key`, made by `describe` (key text, label) the first time.
        template <typename Describe> Group &at(const Key &key, Describe describe)
        {
            auto it = m_groups.find(key);
            if (it == m_groups.end()) {
                Group g;
                describe(g.key, g.label);
                it = m_groups.insert(key, g);
            }
            return *it;
        }

        Breakdown breakdown(const QString &title) const
        {
            Breakdown out;
            out.title = title;
            for (const Group &g : m_groups)
                out.rows << GroupShare { g.key, g.label, wilson(g.nonConforming, g.halves) };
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
        QHash<Key, Group> m_groups;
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

    // Binds the parameters a statement has: the status statement takes only
    // the line, the days and the situation.
    void bindDay(platform::db::Query &q, const SummaryRequest &request, const QDate &day)
    {
        auto set = [&q](const char *name, int32_t value) {
            if (platform::db::Param *p = q.findParam(QLatin1String(name)))
                p->setInt32(value);
        };
        q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(request.idLinhaProducao);
        q.param(QStringLiteral("DATA_INICIAL")).setDate(platform::db::toDays(day));
        q.param(QStringLiteral("DATA_FINAL")).setDate(platform::db::toDays(day));
        set("SITUACAO", request.situacao);
        set("FILTRARPROCEDENCIA", request.destinos.isEmpty() ? 0 : 1);
        set("FILTRARLOTE", request.lotes.isEmpty() ? 0 : 1);
        set("FILTRARCAMARA", request.camaras.isEmpty() ? 0 : 1);
        set("FILTRARIDADE", request.idades.isEmpty() ? 0 : 1);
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

    // Names of chambers, age classes, finishes, destinations and reasons.
    struct Catalogues
    {
        QHash<qint64, QString> chambers; // by code; the first chamber of a code names it
        QHash<qint64, QString> ages;
        QHash<qint64, QString> finishes;
        QHash<qint64, std::pair<QString, QString>> destinations; // SIGLA, DESCRICAO
        struct Reason
        {
            QString code;
            QString description;
        };
        std::vector<Reason> reasons; // by code
        std::unordered_map<int64_t, size_t> reasonByCode;
    };

    Catalogues readCatalogues()
    {
        Catalogues c;
        platform::db::Query q(data::dbConnection());
        q.setSql(sqlText(QStringLiteral("resumo_catalogos.sql")));
        q.open();
        platform::db::Field &tipo = q.fieldByName(QStringLiteral("TIPO"));
        platform::db::Field &numero = q.fieldByName(QStringLiteral("NUMERO"));
        platform::db::Field &sigla = q.fieldByName(QStringLiteral("SIGLA"));
        platform::db::Field &descricao = q.fieldByName(QStringLiteral("DESCRICAO"));
        for (q.first(); !q.eof(); q.next()) {
            if (numero.isNull())
                continue;
            const QString kind = tipo.asString();
            const QString text = trimmedOrEmpty(descricao);
            const qint64 key = numero.asInteger();
            if (kind == QLatin1String("C")) {
                if (!c.chambers.contains(key))
                    c.chambers.insert(key, text);
            } else if (kind == QLatin1String("I")) {
                c.ages.insert(key, text);
            } else if (kind == QLatin1String("Q")) {
                c.finishes.insert(key, text);
            } else if (kind == QLatin1String("D")) {
                c.destinations.insert(key, { trimmedOrEmpty(sigla), text });
            } else if (kind == QLatin1String("M")) {
                // The legend compares the code text with the reason's numeric
                // code: only whole codes can be named by a text.
                const double value = numero.asFloat();
                if (value != std::floor(value))
                    continue;
                c.reasonByCode.emplace(int64_t(value), c.reasons.size());
                c.reasons.push_back({ numero.asString(), descricao.isNull() ? QString() : descricao.asString() });
            }
        }
        return c;
    }

    // One reading of a half as the totals' duplicate rule sees it (the
    // animal and the side are the half's).
    struct ReadingKey
    {
        double opening;
        double ph; // NaN when null; compared by bits, so that two nulls are equal
        int result;
        bool operator==(const ReadingKey &o) const
        {
            return opening == o.opening && result == o.result && std::memcmp(&ph, &o.ph, sizeof ph) == 0;
        }
    };

    // A half and the reading that decides it (see the head of the file).
    struct Half
    {
        // The readings counted for this half: nearly always one, so the
        // first is kept in place and only repeated ones take memory.
        ReadingKey first {};
        std::vector<ReadingKey> more;
        // Whether `reading` is new to this half, which then keeps it.
        bool add(const ReadingKey &reading, bool added)
        {
            if (added) {
                first = reading;
                return true;
            }
            if (first == reading || std::find(more.begin(), more.end(), reading) != more.end())
                return false;
            more.push_back(reading);
            return true;
        }

        double opening = 0;
        bool nonConforming = false;
        int day = -1;
        int64_t lot = 0;
        int64_t lotNumber = 0;
        int64_t chamber = kNullKey;
        int64_t age = kNullKey;
        QString sex;
        int64_t finish = kNullKey;
        int64_t destination = kNullKey;
    };

    class Counter
    {
    public:
        Counter(SummaryData &out, const SummaryRequest &request, const Catalogues &catalogues, const Progress &progress)
            : m_out(out)
            , m_request(request)
            , m_catalogues(catalogues)
            , m_progress(progress)
            , m_statuses(data::dbConnection())
            , m_readings(data::dbConnection())
            , m_anomalies(data::dbConnection())
        {
            m_statuses.setSql(sqlText(QStringLiteral("resumo_situacoes.sql")));
            m_readings.setSql(sqlText(QStringLiteral("resumo_leituras.sql")));
            m_anomalies.setSql(sqlText(QStringLiteral("resumo_anomalias.sql")));
            m_reasonDaily.assign(catalogues.reasons.size(), std::vector<int64_t>(out.days.size(), 0));
        }

        void readDay(int day)
        {
            const QDate date = m_out.days[size_t(day)].day;
            const int span = (kProgressLastDay - kProgressFirstDay) / std::max<int>(int(m_out.days.size()), 1);
            const int start = kProgressFirstDay + span * day;
            readStatuses(date);
            m_progress.at(start + span * 4 / 10);
            readReadings(date, day);
            m_progress.at(start + span * 7 / 10);
            readAnomalies(date, day);
            m_progress.at(start + span);
        }

        void finish();

    private:
        int resultIndex(const QString &result)
        {
            auto it = m_resultIndex.constFind(result);
            if (it != m_resultIndex.constEnd())
                return it.value();
            const int index = int(m_results.size());
            m_results.push_back(result);
            m_resultCounts.push_back(0);
            m_resultIndex.insert(result, index);
            return index;
        }

        // A null status and an empty one are apart, as the totals' grouping
        // keeps them on a database that tells them apart.
        int statusIndex(const QString &status, bool isNull)
        {
            const QString key = isNull ? QStringLiteral("N") : QStringLiteral("V") + status;
            auto it = m_statusIndex.constFind(key);
            if (it != m_statusIndex.constEnd())
                return it.value();
            const int index = int(m_statusTexts.size());
            m_statusTexts.push_back(isNull ? QString() : status);
            m_statusIndex.insert(key, index);
            return index;
        }

        void readStatuses(const QDate &date)
        {
            m_statuses.close();
            bindDay(m_statuses, m_request, date);
            m_statuses.open();
            platform::db::Field &registro = m_statuses.fieldByName(QStringLiteral("ID_REGISTRO_ABATE"));
            platform::db::Field &status = m_statuses.fieldByName(QStringLiteral("STATUS2"));
            // A day's readings are of animals of that day's status rows: the
            // statuses of earlier days are not needed again.
            m_animalStatus.clear();
            m_animalStatus.reserve(size_t(m_statuses.recordCount()));
            for (m_statuses.first(); !m_statuses.eof(); m_statuses.next())
                m_animalStatus[registro.asInteger()] = statusIndex(status.asString(), status.isNull());
            m_statuses.close();
        }

        void readReadings(const QDate &date, int day);
        void readAnomalies(const QDate &date, int day);

        SummaryData &m_out;
        const SummaryRequest &m_request;
        const Catalogues &m_catalogues;
        const Progress &m_progress;
        platform::db::Query m_statuses;
        platform::db::Query m_readings;
        platform::db::Query m_anomalies;

        std::vector<QString> m_results; // reading results as read
        std::vector<int64_t> m_resultCounts;
        QHash<QString, int> m_resultIndex;
        std::vector<QString> m_statusTexts; // as read, "" for a null status
        QHash<QString, int> m_statusIndex;
        std::unordered_map<int64_t, int> m_animalStatus;
        std::unordered_map<uint64_t, int64_t> m_statusCounts; // (result, status) -> readings

        std::unordered_map<uint64_t, Half> m_halves; // by (animal, side)
        std::vector<double> m_values; // pH of the readings that have one
        std::vector<bool> m_valueConforming;

        std::vector<std::vector<int64_t>> m_reasonDaily;
        QHash<QString, int> m_itemReason; // a code text's reason, -1 for none
    };

    void Counter::readReadings(const QDate &date, int day)
    {
        platform::db::Query &q = m_readings;
        q.close();
        bindDay(q, m_request, date);
        q.open();

        using platform::db::Field;
        Field &opening = q.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"));
        Field &registro = q.fieldByName(QStringLiteral("ID_REGISTRO_ABATE"));
        Field &banda = q.fieldByName(QStringLiteral("BANDA"));
        Field &valorPh = q.fieldByName(QStringLiteral("VALOR_PH"));
        Field &status1 = q.fieldByName(QStringLiteral("STATUS1"));
        Field &idLote = q.fieldByName(QStringLiteral("ID_LOTE_ABATE"));
        Field &lote = q.fieldByName(QStringLiteral("LOTE"));
        Field &camara = q.fieldByName(QStringLiteral("CODIGO_CAMARA"));
        Field &idIdade = q.fieldByName(QStringLiteral("ID_IDADE"));
        Field &sexo = q.fieldByName(QStringLiteral("SEXO"));
        Field &qualidade = q.fieldByName(QStringLiteral("ID_QUALIDADE"));
        Field &destino = q.fieldByName(QStringLiteral("ID_DESTINO_ABATE"));
        m_halves.reserve(m_halves.size() + size_t(q.recordCount()));

        for (q.first(); !q.eof(); q.next()) {
            const QString result = trimmedOrEmpty(status1);
            const int resultIdx = resultIndex(result);
            const bool conforming = result == kExcelente;
            const int64_t animal = registro.asInteger();
            const int64_t side = banda.asInteger();
            const double openingId = opening.asFloat();
            const bool hasPh = !valorPh.isNull();
            const double ph = hasPh ? valorPh.asFloat() : NoValue;
            // Sides are 1 and 2 (the statement keeps no other).
            const uint64_t halfKey = (uint64_t(animal) << 2) | uint64_t(side & 3);
            auto [it, added] = m_halves.try_emplace(halfKey);
            Half &h = it->second;
            if (!h.add(ReadingKey { openingId, ph, resultIdx }, added))
                continue;

            ++m_out.readings;
            ++m_resultCounts[size_t(resultIdx)];
            if (hasPh) {
                m_values.push_back(ph);
                m_valueConforming.push_back(conforming);
            }
            const auto status = m_animalStatus.find(animal);
            const int statusIdx = status != m_animalStatus.end() ? status->second : statusIndex(QString(), true);
            ++m_statusCounts[(uint64_t(resultIdx) << 32) | uint32_t(statusIdx)];

            const bool decides = added || (!conforming && !h.nonConforming)
                || (!conforming == h.nonConforming && openingId > h.opening);
            h.nonConforming = h.nonConforming || !conforming;
            if (decides) {
                h.opening = openingId;
                h.day = day;
                h.lot = idLote.asInteger();
                h.lotNumber = lote.asInteger();
                h.chamber = keyOf(camara);
                h.age = keyOf(idIdade);
                h.sex = trimmedOrEmpty(sexo);
                h.finish = keyOf(qualidade);
                h.destination = keyOf(destino);
            }
        }
        q.close();
    }

    void Counter::readAnomalies(const QDate &date, int day)
    {
        platform::db::Query &q = m_anomalies;
        q.close();
        bindDay(q, m_request, date);
        q.open();
        platform::db::Field &anomalias = q.fieldByName(QStringLiteral("ANOMALIAS"));
        for (q.first(); !q.eof(); q.next()) {
            if (anomalias.isNull())
                continue;
            for (const QString &item : splitAnomalias(anomalias.asString())) {
                auto known = m_itemReason.constFind(item);
                int reason = -1;
                if (known != m_itemReason.constEnd()) {
                    reason = known.value();
                } else {
                    bool ok = false;
                    const double value = item.trimmed().toDouble(&ok);
                    if (ok && value == std::floor(value) && std::abs(value) < 1e15) {
                        const auto found = m_catalogues.reasonByCode.find(int64_t(value));
                        if (found != m_catalogues.reasonByCode.end())
                            reason = int(found->second);
                    }
                    m_itemReason.insert(item, reason);
                }
                if (reason >= 0)
                    ++m_reasonDaily[size_t(reason)][size_t(day)];
            }
        }
        q.close();
    }

    void Counter::finish()
    {
        SummaryData &out = m_out;
        std::vector<uint64_t> animals;
        animals.reserve(m_halves.size());
        for (const auto &entry : m_halves)
            animals.push_back(entry.first >> 2);
        std::sort(animals.begin(), animals.end());
        out.animals = int64_t(std::unique(animals.begin(), animals.end()) - animals.begin());
        out.halves = int64_t(m_halves.size());

        // Head figures and histogram of the pH values.
        if (!m_values.empty()) {
            double sum = 0;
            for (const double v : m_values)
                sum += v;
            out.mean = sum / double(m_values.size());
            std::vector<double> sorted = m_values;
            std::sort(sorted.begin(), sorted.end());
            out.median = percentile(sorted, 0.5);
            out.p10 = percentile(sorted, 0.1);
            out.p90 = percentile(sorted, 0.9);
            out.histogram = emptyBins(sorted.front(), sorted.back());
            const int64_t first = binIndex(sorted.front());
            for (size_t i = 0; i < m_values.size(); ++i) {
                HistogramBin &bin = out.histogram[size_t(binIndex(m_values[i]) - first)];
                if (m_valueConforming[i])
                    ++bin.conforming;
                else
                    ++bin.nonConforming;
            }
        }

        for (size_t i = 0; i < m_results.size(); ++i) {
            if (m_resultCounts[i] == 0)
                continue;
            NamedCount named;
            named.code = m_results[i];
            named.label = resultLabel(m_results[i]);
            named.count = m_resultCounts[i];
            named.share = double(m_resultCounts[i]) / double(out.readings);
            out.readingResults << named;
        }
        std::sort(out.readingResults.begin(), out.readingResults.end(), [](const NamedCount &a, const NamedCount &b) {
            return a.count != b.count ? a.count > b.count : a.code < b.code;
        });

        for (const auto &[key, count] : m_statusCounts) {
            const QString &result = m_results[size_t(key >> 32)];
            const QString &status = m_statusTexts[size_t(key & 0xffffffffu)];
            NamedCount named;
            named.code = status;
            named.label = status.trimmed().isEmpty() ? QStringLiteral("Sem status") : status.trimmed();
            named.count = count;
            named.result = result;
            named.situacao = result == kExcelente ? QStringLiteral("Número de Carcaças Aprovadas:")
                                                  : QStringLiteral("Número de Carcaças Reprovadas:");
            out.statusTotal += count;
            out.statuses << named;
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

        // The halves: breakdowns and days.
        const bool severalDays = out.days.size() > 1;
        const Catalogues &cat = m_catalogues;
        GroupCounter<qint64> byLot, byChamber, byAge, byFinish;
        GroupCounter<QString> bySex, byDestination;
        std::vector<int64_t> dayHalves(out.days.size(), 0), dayNonConforming(out.days.size(), 0);
        int64_t nonConformingHalves = 0;
        auto count = [](auto &group, bool nc) {
            ++group.halves;
            if (nc)
                ++group.nonConforming;
        };
        for (const auto &entry : m_halves) {
            const Half &h = entry.second;
            const bool nc = h.nonConforming;
            if (nc)
                ++nonConformingHalves;
            if (h.day >= 0) {
                ++dayHalves[size_t(h.day)];
                if (nc)
                    ++dayNonConforming[size_t(h.day)];
            }
            count(byLot.at(h.lot,
                      [&](QString &key, QString &label) {
                          key = QString::number(h.lot);
                          label = QStringLiteral("Lote %1").arg(h.lotNumber, 2, 10, QLatin1Char('0'));
                          // Lot numbers start again every day.
                          if (severalDays && h.day >= 0)
                              label += QStringLiteral(" - ")
                                  + out.days[size_t(h.day)].day.toString(QStringLiteral("dd/MM"));
                      }),
                nc);
            count(byChamber.at(h.chamber,
                      [&](QString &key, QString &label) {
                          key = keyText(h.chamber);
                          label = cat.chambers.value(h.chamber);
                          if (label.isEmpty())
                              label = QStringLiteral("Câmara %1").arg(key);
                      }),
                nc);
            count(byAge.at(h.age,
                      [&](QString &key, QString &label) {
                          key = keyText(h.age);
                          label = cat.ages.value(h.age);
                          if (label.isEmpty())
                              label = h.age == kNullKey ? QStringLiteral("Sem classe de idade")
                                                        : QStringLiteral("Classe %1").arg(key);
                      }),
                nc);
            count(bySex.at(h.sex,
                      [&](QString &key, QString &label) {
                          key = h.sex;
                          label = sexLabel(h.sex);
                      }),
                nc);
            count(byFinish.at(h.finish,
                      [&](QString &key, QString &label) {
                          key = keyText(h.finish);
                          label = cat.finishes.value(h.finish);
                          if (label.isEmpty())
                              label = QStringLiteral("Sem acabamento");
                      }),
                nc);
            // Destinations are grouped by code, as the destination filter names them.
            const auto destination = cat.destinations.value(h.destination);
            count(byDestination.at(destination.first,
                      [&](QString &key, QString &label) {
                          key = destination.first;
                          label = destination.second.isEmpty() ? destination.first
                                                                : destination.first + QStringLiteral(" - ")
                                  + destination.second;
                      }),
                nc);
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
        for (size_t d = 0; d < out.days.size(); ++d) {
            DayPoint &point = out.days[d];
            point.nonConforming = wilson(dayNonConforming[d], dayHalves[d]);
            point.centre = centre;
            const ControlLimits limits = pChartLimits(centre, dayHalves[d]);
            point.lowerLimit = limits.lower;
            point.upperLimit = limits.upper;
            point.outOfControl = dayHalves[d] > 0
                && (point.nonConforming.share > limits.upper || point.nonConforming.share < limits.lower);
        }

        for (size_t i = 0; i < cat.reasons.size(); ++i) {
            ReasonCount reason;
            for (const int64_t n : m_reasonDaily[i])
                reason.count += n;
            if (reason.count == 0)
                continue;
            reason.code = cat.reasons[i].code;
            reason.description = cat.reasons[i].description;
            reason.daily = m_reasonDaily[i];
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
        const Catalogues catalogues = readCatalogues();
        step.at(kProgressFirstDay);
        // Day by day: each step is short, so a window can show progress and
        // stop between them; no reading belongs to two days (an opening has
        // one slaughter date).
        Counter counter(out, request, catalogues, step);
        for (int d = 0; d < int(out.days.size()); ++d)
            counter.readDay(d);
        counter.finish();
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
