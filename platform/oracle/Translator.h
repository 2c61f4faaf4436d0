// Oracle statement text -> SQLite statement text with Oracle's meaning, for
// the embedded stand-in of the host database. Translations are cached by
// statement text, so a statement reopened is not translated again.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <list>

namespace platform::oracle {

class Translator
{
public:
    // `capacity`: how many distinct statement texts the cache keeps; the
    // least recently used goes first. The lookup dialogs build a new text per
    // search, so the cache is bounded.
    explicit Translator(int capacity = 512);
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;

    // Throws platform::db::DbError naming the construct it cannot translate
    // and where it stands (line, column); the message never quotes the
    // statement. Named parameters (:NAME) are kept as written. Safe to call
    // from several threads.
    QString translate(const QString &oracleSql);

    // Uncached translation.
    static QString translateText(const QString &oracleSql);

    // The storage name of a schema object: ("NEXOR_PEC", "LOTE_ABATE") ->
    // "NEXOR_PEC__LOTE_ABATE", as the translator writes table and function names.
    static QString storageName(const QStringList &nameParts);

    struct Stats
    {
        qint64 hits = 0;
        qint64 misses = 0;
        int entries = 0;
    };
    Stats stats() const;
    void clear();

private:
    struct Entry
    {
        QString sql;
        std::list<QString>::iterator order;
    };

    const int m_capacity;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_cache;
    std::list<QString> m_order; // most recently used first
    Stats m_stats;
};

} // namespace platform::oracle
