// Loading of the statement texts built into the report library.
#include "report/ReportSql.h"

#include "platform/compat/QtCompat.h"

#include <QFile>
#include <mutex>
#include <stdexcept>

// The resources live in a static library: naming their initialiser here makes
// every program that loads a statement link them in. Outside any namespace, as
// Q_INIT_RESOURCE requires.
static void registerStatementResources()
{
    Q_INIT_RESOURCE(sql);
}

namespace report {

QString sqlText(const QString &fileName)
{
    static std::once_flag registered;
    std::call_once(registered, registerStatementResources);

    QFile file(QStringLiteral(":/sql/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Texto SQL do relatório não encontrado: :/sql/%1").arg(fileName).toStdString());
    return platform::compat::fromUtf8(file.readAll());
}

} // namespace report
