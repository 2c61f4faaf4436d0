// Generator of the demo plant. Everything derives from one seeded generator
// of our own (the standard library's distributions differ between
// implementations), so a seed gives the same database everywhere.
//
// Planted cases, on every day of the main line (slaughter sequence numbers):
//    3  no DIA record (the report shows the ear tag number instead)
//    5  no age class
//    7  side B without PROCEDENCIA_PH_B (destination from PROCEDENCIA_PH)
//    8  neither PROCEDENCIA_PH nor _B (destination from the lot)
//    9  side B with its own PROCEDENCIA_PH_B
//   11  side A read in two openings with the same pH and result
//   12  side B read in two openings with different pH values
//   13  typification sent to rendering (GRAXARIA = 1)
//   17  anomaly list longer than 40 characters
//   19  one anomaly code recorded twice
//   23  an anomaly code that names no disqualification reason
//   29  a blank anomaly code (blank anomaly text)
//   31  no conformity destination at all (empty "Conforme Para")
//   37  classification result not set
//   41  second half not weighed (PESO2 null)
//   47  sex not recorded
// Animals without anomalies give null anomaly texts.
//
// Shape of the pH readings: most halves read 5.5 to 5.8 (a normal spread
// around 5.64), and about one animal in ten is a dark cutter reading above
// 6.0. That tail is not the same everywhere: a fifth of the lots (farms)
// carry four times the share of the three in ten that carry least, on the
// main line chamber 104 runs warm (1.7 times the share) and chamber 101 cold
// (0.6 times), and a few days stand out of the plant's control limits: every
// eleventh day with 1.5 times the usual share (stress in transport), every
// twenty-third with 0.6 times it. Lots and chambers are balanced within each
// day, so that only those days move the day's share. These choices come from
// a hash of the seed, the lot and the date, apart from the main generator.
#include "platform/hostdb/DemoData.h"

#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/Sqlite_p.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace platform::hostdb {

using detail::Statement;

namespace {

    // xoshiro256** seeded through splitmix64.
    class Random
    {
    public:
        explicit Random(uint64_t seed)
        {
            for (uint64_t &word : m_s) {
                seed += 0x9E3779B97F4A7C15ull;
                uint64_t z = seed;
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                word = z ^ (z >> 31);
            }
        }
        uint64_t next()
        {
            const uint64_t result = rotl(m_s[1] * 5, 7) * 9;
            const uint64_t t = m_s[1] << 17;
            m_s[2] ^= m_s[0];
            m_s[3] ^= m_s[1];
            m_s[1] ^= m_s[2];
            m_s[0] ^= m_s[3];
            m_s[2] ^= t;
            m_s[3] = rotl(m_s[3], 45);
            return result;
        }
        double uniform() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
        int between(int low, int high) { return low + int(next() % uint64_t(high - low + 1)); } // inclusive
        bool chance(double p) { return uniform() < p; }
        double normal(double mean, double sd)
        {
            // Box-Muller; 1 - u keeps the logarithm finite.
            const double u = 1.0 - uniform(), v = uniform();
            return mean + sd * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
        }
        template <typename T> const T &pick(const std::vector<T> &items)
        {
            return items[size_t(next() % items.size())];
        }

    private:
        static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
        uint64_t m_s[4];
    };

    // Binds a key, or NULL for 0 (no key is 0 in the demo plant). Plain integers
    // instead of std::optional keep GCC's flow analysis quiet.
    void bindKey(Statement &s, int pos, int64_t key)
    {
        if (key)
            s.bind(pos, key);
        else
            s.bindNull(pos);
    }

    // A uniform value in [0, 1) fixed by the seed and two numbers, apart from
    // the main generator (splitmix64 of their mix).
    double hashUniform(uint64_t seed, uint64_t a, uint64_t b)
    {
        uint64_t z = seed ^ (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xD1B54A32D192ED03ull);
        for (int round = 0; round < 2; ++round) {
            z += 0x9E3779B97F4A7C15ull;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
        }
        return double(z >> 11) * 0x1.0p-53;
    }

    // Share of dark cutters of an animal whose factors are all 1.
    constexpr double kDarkCutterShare = 0.10;
    // Chambers in the order of the day's openings (101 to 106 on the main
    // line): 101 cold, 104 warm; their mean is 1, each gets a sixth of the day.
    constexpr double kChamberDarkFactor[] = { 0.6, 1.0, 1.0, 1.7, 0.9, 0.8 };
    // Salt of the lots' hash.
    constexpr uint64_t kLotSalt = 1;

    // Every eleventh day half as much again (stress in transport), every
    // twenty-third 0.6 times, shifted by the seed; so every month has a few
    // of each. Other days are ordinary: with a plant's thousands of halves a
    // day the p-chart's limits lie within a tenth of the share, and any
    // day-to-day drift of our own would leave them.
    double dayDarkFactor(uint64_t seed, const QDate &date)
    {
        const uint64_t day = uint64_t(date.toJulianDay());
        if ((day + seed) % 11 == 0)
            return 1.5;
        if ((day + 3 * seed) % 23 == 0)
            return 0.6;
        return 1.0;
    }

    double round2(double v)
    {
        return std::round(v * 100.0) / 100.0;
    }
    double round3(double v)
    {
        return std::round(v * 1000.0) / 1000.0;
    }

    QString dateText(const QDate &d, int hour = 0, int minute = 0)
    {
        return d.toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(" %1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    }

    // A 24-bit Windows bitmap file: a banner in the company's colours.
    QByteArray bitmapFile(int width, int height, uint8_t r, uint8_t g, uint8_t b)
    {
        const int rowSize = (width * 3 + 3) & ~3;
        const int imageSize = rowSize * height;
        QByteArray data(54 + imageSize, '\0');
        auto put16 = [&](int at, uint16_t v) {
            data[at] = char(v & 0xff);
            data[at + 1] = char(v >> 8);
        };
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                data[at + i] = char((v >> (8 * i)) & 0xff);
        };
        data[0] = 'B';
        data[1] = 'M';
        put32(2, uint32_t(data.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, uint32_t(width));
        put32(22, uint32_t(height));
        put16(26, 1);
        put16(28, 24);
        put32(34, uint32_t(imageSize));
        put32(38, 2835); // 72 dpi
        put32(42, 2835);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int at = 54 + y * rowSize + x * 3;
                const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
                const bool stripe
                    = (y > height / 3 && y < height / 3 + 4) || (x > 10 && x < 40 && y > 12 && y < height - 12);
                const double shade = 0.55 + 0.45 * double(x) / width;
                uint8_t pr = uint8_t(r * shade), pg = uint8_t(g * shade), pb = uint8_t(b * shade);
                if (stripe)
                    pr = pg = pb = 255;
                if (border)
                    pr = pg = pb = 40;
                data[at] = char(pb);
                data[at + 1] = char(pg);
                data[at + 2] = char(pr);
            }
        }
        return data;
    }

    // The logo as some installations store it: a count (1), a type (0x0100) and
    // the size of what follows, all little-endian, then the bitmap file.
    QByteArray withLogoHeader(const QByteArray &bitmap)
    {
        QByteArray header(8, '\0');
        header[0] = 1;
        header[3] = 1;
        const uint32_t size = uint32_t(bitmap.size());
        for (int i = 0; i < 4; ++i)
            header[4 + i] = char((size >> (8 * i)) & 0xff);
        return header + bitmap;
    }

    const char *const kFirstNames[]
        = { "João", "José", "Antônio", "Francisco", "Carlos", "Paulo", "Pedro", "Lucas", "Luiz", "Marcos", "Luís",
              "Gabriel", "Rafael", "Daniel", "Marcelo", "Bruno", "Eduardo", "Felipe", "Raimundo", "Rodrigo", "Maria",
              "Ana", "Francisca", "Antônia", "Adriana", "Juliana", "Márcia", "Fernanda", "Patrícia", "Aline" };
    const char *const kLastNames[]
        = { "Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira", "Lima", "Gomes",
              "Costa", "Ribeiro", "Martins", "Carvalho", "Almeida", "Lopes", "Soares", "Fernandes", "Vieira", "Barbosa",
              "Rocha", "Dias", "Nascimento", "Andrade", "Moreira", "Nunes", "Marques", "Machado", "Mendes", "Freitas" };
    const char *const kFarmNames[] = { "Santa Fé", "Boa Vista", "São José", "Esperança", "Três Irmãos", "Bela Vista",
        "Santa Rita", "Primavera", "Água Limpa", "Sete Quedas", "Pantanal", "Campo Verde", "Santa Clara", "Ouro Branco",
        "Rio Verde", "Estrela", "Bom Jardim", "Cachoeira", "Palmeiras", "Recanto" };
    const char *const kTowns[] = { "Campo Grande", "Aquidauana", "Corumbá", "Coxim", "Dourados", "Naviraí",
        "Ribas do Rio Pardo", "Três Lagoas", "Nova Andradina", "Rio Brilhante" };

    // Destination ids of the catalogue below.
    enum Destination { UE = 1, HIL = 2, CHI = 3, EUA = 4, RUS = 5, MI = 6, DSC = 7, CHL = 8 };

    struct Day
    {
        QDate date;
        QString text; // 'YYYY-MM-DD 00:00:00'
    };

    class Generator
    {
    public:
        Generator(sqlite3 *db, const DemoOptions &options, const QString &userName)
            : m_db(db)
            , m_options(options)
            , m_userName(userName)
            , m_rnd(options.seed)
        { }

        DemoSummary run();

    private:
        void catalogues();
        void people();
        void slaughterDay(const Day &day, int company, int line, int animals, const std::vector<int> &chambers,
            int extraOpeningChamber);
        int64_t opening(const Day &day, int chamber, int line, int hour, int minute, int employee);
        void reading(int64_t opening, int64_t animal, int side, double ph, const QString &result, const Day &day);
        void anomaly(int64_t animal, const char *point, const char *side, const QString &code, const Day &day);

        sqlite3 *m_db;
        DemoOptions m_options;
        QString m_userName;
        Random m_rnd;
        DemoSummary m_summary;

        int64_t m_nextLot = 1, m_nextOrder = 1, m_nextAnimal = 1, m_nextDia = 1, m_nextWeighing = 1, m_nextOpening = 1,
                m_nextReading = 1, m_nextAnomaly = 1;
        std::vector<int> m_farmers; // entity ids
        std::vector<std::pair<int, int>> m_farms; // property id, owner entity id

        std::optional<Statement> m_insLot, m_insOrder, m_insAnimal, m_insDia, m_insWeighing, m_insOpening, m_insReading,
            m_insAnomaly, m_insConformity;
    };

    void Generator::catalogues()
    {
        const QByteArray mainLogo = withLogoHeader(bitmapFile(180, 64, 20, 60, 160));
        const QByteArray branchLogo = bitmapFile(160, 60, 30, 130, 60);
        Statement company(m_db,
            QStringLiteral(
                "INSERT INTO NEXOR_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, SIF, CIDADE, UF, "
                "LOGOTIPO) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        company.bind(1, kDemoCompanyMain)
            .bind(2, "Frigorífico Boa Esperança S/A")
            .bind(3, "Boa Esperança - Matriz")
            .bind(4, 1234)
            .bind(5, "Campo Grande")
            .bind(6, "MS")
            .bindBlob(7, mainLogo)
            .run();
        company.reset();
        company.bind(1, kDemoCompanyBranch)
            .bind(2, "Frigorífico Boa Esperança S/A - Filial Naviraí")
            .bind(3, "Boa Esperança - Naviraí")
            .bind(4, 4321)
            .bind(5, "Naviraí")
            .bind(6, "MS")
            .bindBlob(7, branchLogo)
            .run();
        company.reset();
        company.bind(1, kDemoCompanyNoLogo)
            .bind(2, "Boa Esperança Couros Ltda")
            .bind(3, "Curtume Boa Esperança")
            .bindNull(4)
            .bind(5, "Três Lagoas")
            .bind(6, "MS")
            .bindNull(7)
            .run();
        m_summary.companies = 3;
        grantCompany(m_db, m_userName, kDemoCompanyMain);
        grantCompany(m_db, m_userName, kDemoCompanyBranch);

        detail::exec(m_db,
            "INSERT INTO NEXOR_PEC__PARAMETROS (CODIGO_EMPRESA, UTILIZA_DESCLASSIFICACAO_BANDA, "
            "DATA_EMISSAO_RELATORIO) "
            "VALUES (1, 1, 1), (2, 0, 0);"
            // Line 1 names its own inspection number and place; line 4 falls
            // back to the company's number and town; line 6 mixes the two.
            "INSERT INTO NEXOR_PCP__LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
            "TIPO_PROCESSO, "
            "SIF, LOCAL_PRODUCAO) VALUES "
            "(1, 1, 'Abate Bovinos', 1, 'M', 1234, 'Campo Grande - MS'),"
            "(2, 1, 'Desossa', 1, 'D', 1234, 'Campo Grande - MS'),"
            "(3, 1, 'Abate Bovinos (linha antiga)', 0, 'M', 1234, NULL),"
            "(4, 2, 'Abate Bovinos Naviraí', 1, 'M', NULL, NULL),"
            "(5, 3, 'Abate Curtume', 1, 'M', NULL, NULL),"
            "(6, 1, 'Abate Bubalinos', 1, 'M', 1234, NULL);"
            "INSERT INTO NEXOR_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, ATIVO, TIPO_CAMARA, CAPACIDADE) "
            "VALUES "
            "(1, 101, 'Câmara Fria 01', 1, 'C', 1600), (2, 102, 'Câmara Fria 02', 1, 'C', 1600),"
            "(3, 103, 'Câmara Fria 03', 1, 'C', 1600), (4, 104, 'Câmara Fria 04', 1, 'C', 1600),"
            "(5, 105, 'Câmara Fria 05', 1, 'C', 1600), (6, 106, 'Câmara Fria 06', 1, 'C', 1600),"
            "(7, 107, 'Câmara Fria 07 (desativada)', 0, 'C', 1200), (8, 108, 'Túnel de Congelamento', 1, 'T', 400),"
            "(9, 201, 'Câmara Fria Naviraí 01', 1, 'C', 800), (10, 202, 'Câmara Fria Naviraí 02', 1, 'C', 800),"
            "(11, 109, 'Câmara de Sequestro', 1, 'S', 100);"
            "INSERT INTO NEXOR_MAT__ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, DESCRICAO) VALUES "
            "(1, 1, 'Câmaras Frias - Matriz'), (2, 1, 'Expedição - Matriz'), (3, 2, 'Câmaras Frias - Naviraí');"
            "INSERT INTO NEXOR_MAT__ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, CODIGO_ALMOXARIFADO, ID_CAMARA, "
            "DESCRICAO) VALUES (1, 1, 1, 'CF01'), (2, 1, 2, 'CF02'), (3, 1, 3, 'CF03'), (4, 1, 4, 'CF04'),"
            "(5, 1, 5, 'CF05'), (6, 1, 6, 'CF06'), (7, 1, 7, 'CF07'), (8, 1, 8, 'TUNEL'), (9, 3, 9, 'NV01'),"
            "(10, 3, 10, 'NV02'), (11, 1, 11, 'SEQ');"
            // Priorities tie (UE, HIL) and one is missing (CHL) on purpose.
            "INSERT INTO NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, "
            "PRIORIDADE, "
            "CLASSIFICACAO_RASTREABILIDADE) VALUES "
            "(1, 'UE', 'União Europeia', 'P', 1, 1, 'SISBOV'),"
            "(2, 'HIL', 'Cota Hilton', 'P', 1, 1, 'SISBOV'),"
            "(3, 'CHI', 'China', 'P', 1, 2, 'RASTREADO'),"
            "(4, 'EUA', 'Estados Unidos', 'P', 1, 3, 'RASTREADO'),"
            "(5, 'RUS', 'Rússia', 'P', 0, 4, 'RASTREADO'),"
            "(6, 'MI', 'Mercado Interno', 'P', 1, 9, 'NAO RASTREADO'),"
            "(7, 'DSC', 'Descarte', 'D', 1, NULL, 'NAO RASTREADO'),"
            "(8, 'CHL', 'Chile', 'P', 1, NULL, 'RASTREADO');"
            "INSERT INTO NEXOR_PEC__IDADE (ID_IDADE, DESCRICAO) VALUES (1, 'Dente de leite'), (2, 'Até 2 dentes'),"
            "(3, 'Até 4 dentes'), (4, 'Até 6 dentes'), (5, 'Acima de 6 dentes');"
            "INSERT INTO NEXOR_PEC__QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA, DESCRICAO) VALUES (1, '1 - Magra'),"
            "(2, '2 - Escassa'), (3, '3 - Mediana'), (4, '4 - Uniforme'), (5, '5 - Excessiva');"
            "INSERT INTO NEXOR_PEC__TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO, DESCRICAO, GRAXARIA, "
            "MOTIVO_DESCLASSIFICACAO) "
            "VALUES (1, 'Macho jovem', 0, NULL), (2, 'Macho', 0, NULL), (3, 'Fêmea jovem', 0, NULL), (4, 'Fêmea', 0, "
            "NULL),"
            "(5, 'Condenado', 1, 'Condenação total - destinado à graxaria'),"
            "(6, 'Aproveitamento condicional', 0, 'Aproveitamento condicional');"
            "INSERT INTO NEXOR_PEC__MOTIVO_DESCLASSIFICACAO (CODIGO, DESCRICAO) VALUES "
            "(1, 'Contusão grau 1'), (2, 'Contusão grau 2'), (3, 'Contusão grau 3'), (4, 'pH acima de 5,99'),"
            "(5, 'Hematoma'), (6, 'Abscesso'), (7, 'Fratura'), (8, 'Contaminação gastrointestinal'),"
            "(9, 'Contaminação biliar'), (10, 'Falha de sangria'), (11, 'Cisticercose'),"
            "(12, 'Tuberculose - lesão localizada'), (13, 'Miíase'), (14, 'Lesão vacinal'), (15, 'Gordura amarela'),"
            "(16, 'Cobertura de gordura irregular'), (17, 'Falha de toalete'), (18, 'Temperatura acima de 7 °C'),"
            "(19, 'Idade acima do limite do mercado'),"
            "(20, 'Ausência de rastreabilidade individual do animal no SISBOV');");
        m_summary.productionLines = 6;
    }

    void Generator::people()
    {
        Statement entity(m_db,
            QStringLiteral(
                "INSERT INTO NEXOR_VEN__ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (?, ?, ?, ?)"));
        // Draws happen in separate statements: the operands of one expression
        // may be evaluated in any order, which would break determinism.
        auto personName = [&] {
            const QString first = QString::fromUtf8(kFirstNames[m_rnd.between(0, int(std::size(kFirstNames)) - 1)]);
            const QString middle = QString::fromUtf8(kLastNames[m_rnd.between(0, int(std::size(kLastNames)) - 1)]);
            const QString last = QString::fromUtf8(kLastNames[m_rnd.between(0, int(std::size(kLastNames)) - 1)]);
            return first + QLatin1Char(' ') + middle + QLatin1Char(' ') + last;
        };
        auto cpf = [&] {
            return QStringLiteral("%1.%2.%3-%4")
                .arg(m_rnd.between(100, 999))
                .arg(m_rnd.between(100, 999))
                .arg(m_rnd.between(100, 999))
                .arg(m_rnd.between(10, 99));
        };
        for (int id = 1; id <= 6; ++id) { // pH inspectors opening the chambers
            entity.bind(1, id).bind(2, personName()).bind(3, "F").bind(4, cpf()).run();
            entity.reset();
        }
        Statement farm(m_db,
            QStringLiteral(
                "INSERT INTO NEXOR_PEC__PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, NOME, MUNICIPIO, UF) "
                "VALUES (?, ?, ?, ?, 'MS')"));
        int farmId = 1;
        for (int id = 101; id <= 160; ++id) { // cattle owners, one or two farms each
            entity.bind(1, id).bind(2, personName()).bind(3, "P").bind(4, cpf()).run();
            entity.reset();
            m_farmers.push_back(id);
            const int farms = m_rnd.chance(0.3) ? 2 : 1;
            for (int k = 0; k < farms; ++k, ++farmId) {
                const QString name = QStringLiteral("Fazenda ")
                    + QString::fromUtf8(kFarmNames[m_rnd.between(0, int(std::size(kFarmNames)) - 1)]);
                const QString town = QString::fromUtf8(kTowns[m_rnd.between(0, int(std::size(kTowns)) - 1)]);
                farm.bind(1, farmId).bind(2, id).bind(3, name).bind(4, town).run();
                farm.reset();
                m_farms.emplace_back(farmId, id);
            }
        }
    }

    int64_t Generator::opening(const Day &day, int chamber, int line, int hour, int minute, int employee)
    {
        const int64_t id = m_nextOpening++;
        Statement &s = *m_insOpening;
        s.bind(1, id)
            .bind(2, chamber)
            .bind(3, line)
            .bind(4, day.text)
            .bind(5, dateText(day.date.addDays(1), hour, minute));
        bindKey(s, 6, employee);
        s.run();
        s.reset();
        return id;
    }

    void Generator::reading(int64_t opening, int64_t animal, int side, double ph, const QString &result, const Day &day)
    {
        Statement &s = *m_insReading;
        s.bind(1, m_nextReading++).bind(2, opening).bind(3, animal).bind(4, side).bind(5, round2(ph)).bind(6, result);
        s.bind(7, dateText(day.date.addDays(1), 7 + side, 0));
        s.run();
        s.reset();
        ++m_summary.readings;
    }

    void Generator::anomaly(int64_t animal, const char *point, const char *side, const QString &code, const Day &day)
    {
        Statement &s = *m_insAnomaly;
        s.bind(1, m_nextAnomaly++).bind(2, animal).bind(3, point).bind(4, side).bind(5, code).bind(6, day.text);
        s.run();
        s.reset();
        ++m_summary.anomalies;
    }

    void Generator::slaughterDay(
        const Day &day, int company, int line, int animals, const std::vector<int> &chambers, int extraOpeningChamber)
    {
        const bool mainLine = line == kDemoMainLine;
        // Openings of the next morning, one per chamber; the last has no
        // employee recorded. The main line also opens chamber 1 again in the
        // afternoon (second readings) and its inactive chamber and tunnel.
        std::vector<int64_t> openings;
        for (size_t i = 0; i < chambers.size(); ++i)
            openings.push_back(opening(day, chambers[i], line, 6 + int(i) / 3, int(i) % 3 * 20,
                i + 1 == chambers.size() ? 0 : 1 + int(i) % 6));
        const int64_t afternoon = opening(day, chambers.front(), line, 14, 0, 2);
        int64_t inactive = 0, tunnel = 0;
        if (extraOpeningChamber) {
            inactive = opening(day, 7, line, 8, 0, 3);
            tunnel = opening(day, 8, line, 8, 30, 4);
        }

        // Lots of 20 to 80 animals, at most 99 a day (lot numbers print as two digits).
        struct Lot
        {
            int64_t id;
            int destination;
            int size;
            double darkFactor; // the lot's share of dark cutters against the day's
        };
        std::vector<Lot> lots;
        std::vector<int> lotOfAnimal;
        int remaining = animals;
        int sequence = 1;
        while (remaining > 0) {
            const int size = (sequence == 99) ? remaining : std::min(remaining, m_rnd.between(20, 80));
            const double d = m_rnd.uniform();
            const int destination = d < 0.35 ? UE : d < 0.45 ? HIL : d < 0.70 ? CHI : d < 0.80 ? EUA : MI;
            const auto &farm = m_rnd.pick(m_farms);
            const int64_t order = m_nextOrder++;
            m_insOrder->bind(1, order)
                .bind(2, company)
                .bind(3, 50000 + order)
                .bind(4, dateText(day.date.addDays(-m_rnd.between(1, 12))))
                .bind(5, farm.second)
                .bind(6, farm.first)
                .run();
            m_insOrder->reset();
            const int64_t lot = m_nextLot++;
            m_insLot->bind(1, lot)
                .bind(2, sequence)
                .bind(3, day.text)
                .bind(4, order)
                .bind(5, destination)
                .bind(6, size)
                .run();
            m_insLot->reset();
            lots.push_back({ lot, destination, size, 1.0 });
            for (int k = 0; k < size; ++k)
                lotOfAnimal.push_back(int(lots.size()) - 1);
            remaining -= size;
            ++sequence;
            ++m_summary.lots;
        }

        // Lots: a fifth carry twice the share, three in ten half of it. With
        // the chambers' factors they are scaled so that the day's animals
        // average 1: lots fill the chambers in slaughter order, and a day
        // whose bad lots happened to land in the warm chamber would otherwise
        // stand out without a cause of its own.
        auto chamberFactor = [&](int seq) {
            const size_t index = size_t((seq - 1) * int(openings.size()) / animals);
            return mainLine ? kChamberDarkFactor[index % std::size(kChamberDarkFactor)] : 1.0;
        };
        for (Lot &lot : lots) {
            const double u = hashUniform(m_options.seed, uint64_t(lot.id), kLotSalt);
            lot.darkFactor = u < 0.3 ? 0.5 : u < 0.8 ? 1.0 : 2.0;
        }
        double mix = 0;
        for (int seq = 1; seq <= animals; ++seq)
            mix += lots[size_t(lotOfAnimal[size_t(seq - 1)])].darkFactor * chamberFactor(seq);
        const double dayFactor = dayDarkFactor(m_options.seed, day.date) * double(animals) / mix;

        for (int seq = 1; seq <= animals; ++seq) {
            const Lot &lot = lots[size_t(lotOfAnimal[size_t(seq - 1)])];
            const size_t openingIndex = size_t((seq - 1) * int(openings.size()) / animals);
            const bool planted = mainLine;
            const int64_t id = m_nextAnimal++;
            ++m_summary.animals;

            // pH: most around 5.65, a tail of dark cutters above 6.0.
            const double darkShare = kDarkCutterShare * lot.darkFactor * chamberFactor(seq) * dayFactor;
            const bool darkCutter = m_rnd.chance(std::min(darkShare, 0.9));
            const double base = darkCutter ? m_rnd.normal(6.20, 0.22) : m_rnd.normal(5.64, 0.11);
            double ph[3] = { 0, std::clamp(base, 5.30, 7.10), std::clamp(base + m_rnd.normal(0, 0.04), 5.30, 7.10) };
            ph[1] = round2(ph[1]);
            ph[2] = round2(ph[2]);
            QString result[3];
            for (int side = 1; side <= 2; ++side)
                result[side] = m_rnd.chance(0.003) ? QString()
                    : ph[side] < 6.0               ? QStringLiteral("EX")
                                                   : QStringLiteral("NC");

            // DIA record (traceability) for nearly all.
            int64_t dia = 0;
            if (!(planted && seq == 3) && !m_rnd.chance(0.02)) {
                dia = m_nextDia++;
                m_insDia->bind(1, dia)
                    .bind(2, QStringLiteral("1055000%1").arg(m_rnd.next() % 100000000ull, 8, 10, QLatin1Char('0')))
                    .bind(3, dateText(day.date.addDays(-m_rnd.between(30, 400))))
                    .run();
                m_insDia->reset();
            }
            const bool male = m_rnd.chance(0.62);
            int age = m_rnd.between(1, 5);
            if ((planted && seq == 5) || m_rnd.chance(0.005))
                age = 0;
            const bool young = age && age <= 2;
            int typification = male ? (young ? 1 : 2) : (young ? 3 : 4);
            if ((planted && seq == 13) || m_rnd.chance(0.003))
                typification = 5;
            else if (m_rnd.chance(0.004))
                typification = 6;

            // Destinations after pH: usually that of the first half; side B only
            // where it differs.
            int procedencia = ph[1] < 5.8 ? lot.destination : ph[1] < 6.0 ? CHI : MI;
            int procedenciaB = 0;
            if (m_rnd.chance(0.15))
                procedencia = 0;
            if ((ph[2] >= 6.0) != (ph[1] >= 6.0) && m_rnd.chance(0.8))
                procedenciaB = ph[2] < 6.0 ? CHI : MI;
            if (planted && seq == 7) {
                procedencia = CHI;
                procedenciaB = 0;
            } else if (planted && seq == 8) {
                procedencia = 0;
                procedenciaB = 0;
            } else if (planted && seq == 9) {
                procedencia = lot.destination == MI ? CHI : lot.destination;
                procedenciaB = MI;
            }

            // Weighing; both halves of one carcass weigh nearly the same.
            const int64_t weighing = m_nextWeighing++;
            const double half = std::clamp(m_rnd.normal(132.0, 14.0), 85.0, 210.0);
            const double weight1 = round3(half + m_rnd.normal(0, 1.5));
            const double weight2 = round3(half + m_rnd.normal(0, 1.5));
            int quality = std::clamp(int(std::lround(m_rnd.normal(3.0, 0.8))), 1, 5);
            int qualityB = m_rnd.chance(0.85) ? quality : std::clamp(quality + (m_rnd.chance(0.5) ? 1 : -1), 1, 5);
            const bool noQuality = m_rnd.chance(0.01);
            Statement &w = *m_insWeighing;
            w.bind(1, weighing).bind(2, lot.id).bind(3, weight1);
            if (planted && seq == 41)
                w.bindNull(4);
            else
                w.bind(4, weight2);
            if (noQuality)
                w.bindNull(5).bindNull(6);
            else
                w.bind(5, quality).bind(6, qualityB);
            w.bind(7, dateText(day.date, 8 + seq * 10 / std::max(animals, 1), seq % 60));
            w.run();
            w.reset();

            // Anomalies at the pH control point ('PH'), by side or for the whole
            // animal (side null), and some at other points the report ignores.
            bool anomalyA = false, anomalyB = false;
            auto addAnomaly = [&](const char *side, const QString &code) {
                anomaly(id, "PH", side, code, day);
                if (!side || *side == 'A')
                    anomalyA = true;
                if (!side || *side == 'B')
                    anomalyB = true;
            };
            // The planted anomaly texts stay exactly as planted.
            const bool plantedAnomalies = planted && (seq == 17 || seq == 19 || seq == 23 || seq == 29);
            for (int side = 1; side <= 2 && !plantedAnomalies; ++side)
                if (ph[side] >= 6.0)
                    addAnomaly(side == 1 ? "A" : "B", QStringLiteral("4"));
            if (m_rnd.chance(0.09) && !plantedAnomalies) {
                const int count = m_rnd.between(1, 3);
                for (int k = 0; k < count; ++k) {
                    const double where = m_rnd.uniform();
                    addAnomaly(where < 0.4 ? "A" : where < 0.8 ? "B" : nullptr, QString::number(m_rnd.between(1, 20)));
                }
            }
            if (m_rnd.chance(0.05)) {
                const char *point = m_rnd.chance(0.5) ? "CARC" : "VISC";
                anomaly(id, point, nullptr, QString::number(m_rnd.between(1, 20)), day);
            }
            if (planted) {
                switch (seq) {
                case 17:
                    for (int code = 1; code <= 18; ++code)
                        addAnomaly(nullptr, QString::number(code));
                    break;
                case 19:
                    addAnomaly("A", QStringLiteral("5"));
                    addAnomaly("A", QStringLiteral("5"));
                    break;
                case 23:
                    addAnomaly("B", QStringLiteral("999"));
                    addAnomaly("B", QStringLiteral("3"));
                    break;
                case 29:
                    addAnomaly("B", QStringLiteral(" "));
                    break;
                default:
                    break;
                }
            }

            // Conformity destinations per half, from pH, traceability and anomalies.
            const bool condemned = typification == 5;
            const bool noConformity = (planted && seq == 31) || m_rnd.chance(0.005);
            if (!condemned && !noConformity) {
                for (int side = 1; side <= 2; ++side) {
                    const bool anomalous = side == 1 ? anomalyA : anomalyB;
                    std::vector<int> conforms;
                    if (ph[side] < 6.0) {
                        if (dia && ph[side] < 5.8 && !anomalous)
                            conforms = { UE, HIL, CHI, EUA, CHL, MI };
                        else if (dia)
                            conforms = { CHI, EUA, CHL, MI };
                        else
                            conforms = { EUA, MI };
                    } else {
                        conforms = { MI };
                    }
                    for (int destination : conforms) {
                        m_insConformity->bind(1, id).bind(2, side == 1 ? "A" : "B").bind(3, destination).run();
                        m_insConformity->reset();
                    }
                }
            }

            QString animalResult;
            if (!(planted && seq == 37) && !m_rnd.chance(0.005))
                animalResult = (ph[1] < 6.0 && ph[2] < 6.0 && !condemned) ? QStringLiteral("EX") : QStringLiteral("NC");

            Statement &a = *m_insAnimal;
            a.bind(1, id).bind(2, lot.id).bind(3, seq);
            bindKey(a, 4, dia);
            a.bind(5, QStringLiteral("%1").arg(m_rnd.next() % 100000000ull, 8, 10, QLatin1Char('0')));
            bindKey(a, 6, age);
            if (planted && seq == 47)
                a.bindNull(7);
            else
                a.bind(7, male ? "M" : "F");
            if (noQuality)
                a.bindNull(8).bindNull(9);
            else
                a.bind(8, quality).bind(9, qualityB);
            a.bind(10, weighing).bind(11, typification).bind(12, company).bind(13, animalResult);
            bindKey(a, 14, procedencia);
            bindKey(a, 15, procedenciaB);
            a.bind(16, day.text);
            a.run();
            a.reset();

            // pH readings: both halves in the same chamber, chambers filled in
            // slaughter order; a few halves end up in the inactive chamber or the
            // tunnel, which the report leaves out.
            int64_t where = openings[openingIndex];
            if (extraOpeningChamber && seq % 97 == 53)
                where = inactive;
            else if (extraOpeningChamber && seq % 89 == 57)
                where = tunnel;
            for (int side = 1; side <= 2; ++side)
                reading(where, id, side, ph[side], result[side], day);
            if (planted && seq == 11)
                reading(afternoon, id, 1, ph[1], result[1], day);
            if (planted && seq == 12) {
                const double again = round2(ph[2] + 0.12);
                reading(afternoon, id, 2, again, again < 6.0 ? QStringLiteral("EX") : QStringLiteral("NC"), day);
            }
            if (!(planted && seq <= 50) && m_rnd.chance(0.003)) { // occasional re-read
                const int side = m_rnd.between(1, 2);
                reading(afternoon, id, side, ph[side] + m_rnd.normal(0, 0.05), result[side], day);
            }
        }
    }

    DemoSummary Generator::run()
    {
        validate(m_options);
        const QDate first
            = m_options.firstDate.isValid() ? m_options.firstDate : QDate::currentDate().addDays(1 - m_options.days);
        m_summary.firstDate = first;
        m_summary.lastDate = first.addDays(m_options.days - 1);

        detail::Transaction transaction(m_db);
        catalogues();
        people();

        m_insOrder.emplace(m_db,
            QStringLiteral("INSERT INTO NEXOR_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, NUMERO, "
                           "DATA_COMPRA, ID_ENTIDADE_PECUARISTA, ID_PROPRIEDADE_RURAL) VALUES (?, ?, ?, ?, ?, ?)"));
        m_insLot.emplace(m_db,
            QStringLiteral("INSERT INTO NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO, "
                           "ID_DESTINO_ABATE, QUANTIDADE_ANIMAIS) VALUES (?, ?, ?, ?, ?, ?)"));
        m_insDia.emplace(
            m_db, QStringLiteral("INSERT INTO NEXOR_PEC__DIA (ID_DIA, NUMERO_DIA, DATA_EMISSAO) VALUES (?, ?, ?)"));
        m_insWeighing.emplace(m_db,
            QStringLiteral("INSERT INTO NEXOR_PEC__CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_LOTE_ABATE, PESO1, PESO2, "
                           "ID_QUALIDADE_CARCACA, ID_QUALIDADE_CARCACA_B, DATA_PESAGEM) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        m_insAnimal.emplace(m_db,
            QStringLiteral(
                "INSERT INTO NEXOR_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIA_ABATE, ID_DIA, "
                "NUMERO_BRINCO, ID_IDADE, SEXO, ID_QUALIDADE, ID_QUALIDADE_B, ID_CARCACA_PESAGEM, ID_TIPIFICACAO, "
                "CODIGO_EMPRESA, RESULTADO_CLASSIFICACAO, PROCEDENCIA_PH, PROCEDENCIA_PH_B, DATA_ABATE) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        m_insOpening.emplace(m_db,
            QStringLiteral(
                "INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, "
                "ID_LINHA_PRODUCAO, DATA_ABATE, DATA_ABERTURA, ID_ENTIDADE_FUNCIONARIO) VALUES (?, ?, ?, ?, ?, ?)"));
        m_insReading.emplace(m_db,
            QStringLiteral("INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, "
                           "ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO, "
                           "DATA_LEITURA) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        m_insAnomaly.emplace(m_db,
            QStringLiteral("INSERT INTO NEXOR_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                           "PONTO_CONTROLE, BANDA, CODIGO_ANOMALIA, DATA_REGISTRO) VALUES (?, ?, ?, ?, ?, ?)"));
        m_insConformity.emplace(m_db,
            QStringLiteral("INSERT INTO NEXOR_PEC__REGISTRO_ABATE_DESTINO (ID_REGISTRO_ABATE, BANDA, ID_DESTINO_ABATE) "
                           "VALUES (?, ?, ?)"));

        const int branchAnimals = std::max(8, m_options.animalsPerDay / 10);
        for (int d = 0; d < m_options.days; ++d) {
            const Day day { first.addDays(d), dateText(first.addDays(d)) };
            slaughterDay(day, kDemoCompanyMain, kDemoMainLine, m_options.animalsPerDay, { 1, 2, 3, 4, 5, 6 }, true);
            slaughterDay(day, kDemoCompanyBranch, 4, branchAnimals, { 9, 10 }, false);
        }

        // Statements must be finalized before the commit ends the transaction.
        m_insOrder.reset();
        m_insLot.reset();
        m_insDia.reset();
        m_insWeighing.reset();
        m_insAnimal.reset();
        m_insOpening.reset();
        m_insReading.reset();
        m_insAnomaly.reset();
        m_insConformity.reset();
        transaction.commit();
        // No ANALYZE: with statistics of a plant of one or two days SQLite
        // judged the day's openings no better than the whole table and built
        // an automatic index on the animals in every run (or scanned a
        // catalogue around the readings), so the report grew faster than its
        // lines. Without them the planner goes by the indexes alone and takes
        // the same plan on every plant: from the openings of the line and day,
        // everything else by key.
        return m_summary;
    }

} // namespace

void validate(const DemoOptions &options)
{
    if (options.animalsPerDay < 1 || options.animalsPerDay > 9999)
        throw db::DbError(QStringLiteral("O número de animais por dia deve estar entre 1 e 9999."));
    if (options.days < 1 || options.days > 3660)
        throw db::DbError(QStringLiteral("O número de dias deve estar entre 1 e 3660."));
    if (options.firstDate.isValid() && options.firstDate.year() < 1900)
        throw db::DbError(QStringLiteral("A primeira data deve ser de 1900 ou depois."));
}

DemoSummary generateDemoData(sqlite3 *db, const DemoOptions &options, const QString &userName)
{
    return Generator(db, options, userName).run();
}

DemoSummary createDemoDatabase(const QString &path, const DemoOptions &options, const DatabaseAccount &account)
{
    validate(options);
    createDatabase(path, account);
    try {
        detail::Database database(path, SQLITE_OPEN_READWRITE);
        return generateDemoData(database.handle(), options, account.userName);
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

} // namespace platform::hostdb
