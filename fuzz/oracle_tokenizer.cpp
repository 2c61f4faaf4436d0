// Fuzz target: the Oracle statement tokenizer and its value helpers. The
// tokens must cover the text end to end, in order, without overlap.
#include "platform/oracle/Tokenizer.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace platform::oracle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<Token> tokens = tokenize(sql);
    qsizetype at = 0;
    for (const Token &t : tokens) {
        if (t.offset != at || t.length <= 0)
            std::abort();
        at += t.length;
        switch (t.kind) {
        case TokenKind::String:
            (void)stringValue(sql, t);
            break;
        case TokenKind::Identifier:
        case TokenKind::QuotedIdentifier:
            (void)identifierName(sql, t);
            break;
        case TokenKind::Parameter:
            (void)parameterName(sql, t);
            break;
        default:
            break;
        }
        const TextPosition p = positionOf(sql, t.offset);
        if (p.line < 1 || p.column < 1)
            std::abort();
    }
    if (at != sql.size())
        std::abort();
    return 0;
}
