// SetFlagField and SetFlagKey on the fields of a real query (an embedded
// database in a temporary file).
#include "forms/CF_Global_Form7.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

using forms::TCF_Global_Form7;
using platform::db::Connection;
using platform::db::DbError;
using platform::db::ProviderFlag;
using platform::db::Query;

namespace {

// The flags are kept as plain unsigned values so that the expected sets in the tables below can be
// combined with | and compared with what providerFlags() returns.
constexpr unsigned U = unsigned(ProviderFlag::InUpdate);
constexpr unsigned W = unsigned(ProviderFlag::InWhere);
constexpr unsigned K = unsigned(ProviderFlag::InKey);

// An open query over ID, LOTE, NOME, PESO whose fields start with distinct
// flag sets, so that a test can see which were touched.
class FlagsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("flags.db"));
        QFile file(path); // an empty file is an empty database; opening never creates one
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        // The query runs on the "sqlite" connection over the empty file. It creates one table and
        // inserts one row, then reopens as a SELECT so that the query has exactly four fields to
        // flag.
        connection = std::make_unique<Connection>(QStringLiteral("sqlite"));
        connection->setDatabase(path);
        connection->open();
        query = std::make_unique<Query>(*connection);
        query->setSql(QStringLiteral("CREATE TABLE LOTES (ID INTEGER, LOTE INTEGER, NOME TEXT, PESO REAL)"));
        query->execute();
        query->setSql(QStringLiteral("INSERT INTO LOTES VALUES (1, 10, 'A', 2.5)"));
        query->execute();
        query->setSql(QStringLiteral("SELECT ID, LOTE, NOME, PESO FROM LOTES"));
        query->open();
        // An ASSERT inside SetUp ends this test before its body runs, so no case runs against a
        // query with a different field count.
        ASSERT_EQ(query->fieldCount(), 4);

        // Every field also starts as required. The tests can then see which calls clear it:
        // SetFlagField does, SetFlagKey does not.
        for (const auto &[name, flags] : initial) {
            query->fieldByName(name).setProviderFlags(flags);
            query->fieldByName(name).setRequired(true);
        }
    }

    // Snapshots every field's flags by name. Comparing two such maps checks all four fields in one
    // step, including the ones that should stay as they were.
    std::map<QString, unsigned> flags() const
    {
        std::map<QString, unsigned> out;
        for (int i = 0; i < query->fieldCount(); ++i)
            out[query->field(i).name()] = query->field(i).providerFlags();
        return out;
    }

    const std::map<QString, unsigned> initial = {
        { "ID", U | W }, // the layer's default
        { "LOTE", 0 },
        { "NOME", U | W | K },
        { "PESO", W },
    };
    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Query> query;
    TCF_Global_Form7 form;
};

} // namespace

// These cases give the rule. The listed keys get exactly U|W|K, whatever they held before; LOTE
// goes from 0 to U|W|K. Every other field keeps its flags but loses W; NOME goes from U|W|K to
// U|K. Names are matched exactly, and unknown names are skipped. An empty list is the exception:
// it leaves even W in place.
TEST_F(FlagsFixture, SetFlagKeyMarksTheKeysAndTakesInWhereFromTheRest)
{
    const struct
    {
        const char *why;
        QStringList keys;
        std::map<QString, unsigned> expected;
    } cases[] = {
        { "two keys", { "ID", "LOTE" },
            { { "ID", U | W | K }, { "LOTE", U | W | K }, { "NOME", U | K }, { "PESO", 0 } } },
        { "case differs: no key matches", { "id" }, { { "ID", U }, { "LOTE", 0 }, { "NOME", U | K }, { "PESO", 0 } } },
        { "a name the query lacks is no error", { "XYZ", "PESO" },
            { { "ID", U }, { "LOTE", 0 }, { "NOME", U | K }, { "PESO", U | W | K } } },
        { "empty list changes nothing", {}, { { "ID", U | W }, { "LOTE", 0 }, { "NOME", U | W | K }, { "PESO", W } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // All cases share one query, so each case restores the starting flags first. Required is
        // not restored, because the check below shows SetFlagKey never clears it.
        for (const auto &[name, f] : initial)
            query->fieldByName(name).setProviderFlags(f);
        form.SetFlagKey(*query, c.keys);
        EXPECT_EQ(flags(), c.expected);
        for (int i = 0; i < query->fieldCount(); ++i)
            EXPECT_TRUE(query->field(i).required()); // only the flags change
    }
}

TEST_F(FlagsFixture, SetFlagFieldSetsExactlyTheFlagsAndMakesTheFieldsOptional)
{
    // The given set replaces the old flags rather than being added to them: NOME drops from U|W|K
    // to U. Only the listed fields lose required.
    form.SetFlagField(*query, { "NOME", "PESO" }, U);
    EXPECT_EQ(flags(), (std::map<QString, unsigned> { { "ID", U | W }, { "LOTE", 0 }, { "NOME", U }, { "PESO", U } }));
    EXPECT_FALSE(query->fieldByName("NOME").required());
    EXPECT_FALSE(query->fieldByName("PESO").required());
    EXPECT_TRUE(query->fieldByName("ID").required());

    form.SetFlagField(*query, { "ID" }, 0); // the empty set is a set too
    EXPECT_EQ(query->fieldByName("ID").providerFlags(), 0u);
}

TEST_F(FlagsFixture, SetFlagFieldStopsAtANameTheQueryLacks)
{
    // The names are applied in order and the first unknown one throws DbError. NOME, before the
    // bad name, is already changed and optional. PESO, after it, keeps W and stays required.
    EXPECT_THROW(form.SetFlagField(*query, { "NOME", "NAO_EXISTE", "PESO" }, K), DbError);
    EXPECT_EQ(query->fieldByName("NOME").providerFlags(), K); // before the bad name: changed
    EXPECT_FALSE(query->fieldByName("NOME").required());
    EXPECT_EQ(query->fieldByName("PESO").providerFlags(), W); // after it: untouched
    EXPECT_TRUE(query->fieldByName("PESO").required());
}
