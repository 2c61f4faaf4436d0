// The file operations that differ between POSIX and Windows, run on each:
// a private file created new, the owner-only check and its reasons, the
// one-step replace, and the environment as the system holds it.
#include "platform/compat/Environment.h"
#include "platform/compat/Files.h"
#include "tests/support/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(CompatFiles, APrivateFileIsCreatedNewAndOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("senhas ç.settings"));
    QFile file(path);
    QString error;
    ASSERT_TRUE(platform::compat::createNew(file, kOwnerOnly, error)) << qPrintable(error);
    file.write("PASSWORD=x\n");
    file.close();
    EXPECT_EQ(contents(path), QByteArray("PASSWORD=x\n"));
    QString reason;
    EXPECT_TRUE(platform::compat::accessibleOnlyByOwner(path, reason)) << qPrintable(reason);

    // Never an existing file: it may be someone else's.
    QFile again(path);
    EXPECT_FALSE(platform::compat::createNew(again, kOwnerOnly, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(path), QByteArray("PASSWORD=x\n")) << "the existing file is untouched";
}

TEST(CompatFiles, AFileOthersCanReadIsNamedAsSuch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aberto.settings"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(testsupport::makeReadableByEveryone(path));
    QString reason;
    EXPECT_FALSE(platform::compat::accessibleOnlyByOwner(path, reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("pode ser lido por outros usuários"))) << qPrintable(reason);
    ASSERT_TRUE(testsupport::makeOwnerOnly(path));
    EXPECT_TRUE(platform::compat::accessibleOnlyByOwner(path, reason)) << qPrintable(reason);

    EXPECT_FALSE(platform::compat::accessibleOnlyByOwner(dir.filePath(QStringLiteral("falta.settings")), reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("não foi possível verificar"))) << qPrintable(reason);
}

TEST(CompatFiles, ReplaceMovesOverAnExistingFileInOneStep)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral(".novo"));
    const QString to = dir.filePath(QStringLiteral("relatório.pdf"));
    for (const auto &[path, text] : { std::pair { from, QByteArray("novo") }, std::pair { to, QByteArray("velho") } }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    EXPECT_EQ(platform::compat::replaceFile(from, to), QString());
    EXPECT_EQ(contents(to), QByteArray("novo"));
    EXPECT_FALSE(QFile::exists(from));
    // A missing source is the system's reason, and the target stays.
    EXPECT_FALSE(platform::compat::replaceFile(from, to).isEmpty());
    EXPECT_EQ(contents(to), QByteArray("novo"));
}

TEST(CompatEnvironment, ReadsWhatTheSystemHoldsNow)
{
    const char *name = "PHMAP_COMPAT_TEST_VARIABLE";
#ifdef _WIN32
    // As a host written in another language sets it: through the system, not the C run time.
    ASSERT_TRUE(SetEnvironmentVariableW(L"PHMAP_COMPAT_TEST_VARIABLE", L"Câmara 1"));
#else
    ASSERT_EQ(setenv(name, "Câmara 1", 1), 0);
#endif
    EXPECT_EQ(platform::compat::environmentVariable(name).value_or(QStringLiteral("<unset>")), QStringLiteral("Câmara 1"));
#ifdef _WIN32
    ASSERT_TRUE(SetEnvironmentVariableW(L"PHMAP_COMPAT_TEST_VARIABLE", nullptr));
#else
    ASSERT_EQ(unsetenv(name), 0);
#endif
    EXPECT_FALSE(platform::compat::environmentVariable(name).has_value());
}

} // namespace
